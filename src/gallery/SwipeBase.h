#pragma once
// What the gallery's swipe controls have in common: their switches, the display transform
// through whose inverse input is read, the real-time stamp of the glide, the delayed set-up
// and the debug overlay.
#include <string>
#include <vector>

#include "gallery/SwipeCore.h"
#include "gallery/Units.h"
#include "engine/ui/Gui.h"
#include "engine/input/Input.h"
#include "engine/core/Registry.h"

namespace gallery {

class SwipeBase : public rt::Script {
public:
    bool controlEnabled = true;
    bool skipAutoSetup = false;
    bool allowInput = true;
    bool clickEdgeToSwitch = true;
    rt::Rect leftEdgeRectForClickSwitch;
    rt::Rect rightEdgeRectForClickSwitch;
    rt::Mat4 matrix;
    bool touched = false;
    float realtimeStamp = 0;
    rt::Vec3 pos;
    rt::Vec2 tPos;
    bool debug = false;

    void Awake() override;
    void Start() override;
    void OnGUI() override;

    virtual void Setup() = 0;
    void SetEdgeRects(rt::Rect leftRect, rt::Rect rightRect);
    // The drag history's mean, and a fill of it.
    float GetAvgValue(const std::vector<float>& arr) const { return HistoryMean(arr); }
    void FillArrayWithValue(std::vector<float>& arr, float val) const { FillHistory(arr, val); }

protected:
    // The start-up routine: its warnings, the game-time wait, then `Setup`.
    rt::Routine StartUp();
    virtual void WriteStartWarnings();
    // The rectangle the debug overlay outlines, or nullptr for none.
    virtual const rt::Rect* DebugArea() const = 0;

    // Sets `pos` and `tPos` from a screen position.
    void ToPlane(rt::Vec2 screen);
    // Real seconds since the stamp, and the stamp moved to now.
    float TakeRealStep();
    // An all-zero transform becomes the identity.
    void RepairMatrix();

    rt::Input* input_ = nullptr;
    rt::Gui* gui_ = nullptr;

private:
    std::string labelText_, partText_;
};

// The fields every swipe control reads from a scene.
template <class T> void DescribeSwipeSwitches(rt::ClassInfo<T>& c) {
    c.Field("controlEnabled", &SwipeBase::controlEnabled);
    c.Field("skipAutoSetup", &SwipeBase::skipAutoSetup);
    c.Field("allowInput", &SwipeBase::allowInput);
    c.Field("debug", &SwipeBase::debug);
    c.Op("Setup", &SwipeBase::Setup);
}

}  // namespace gallery

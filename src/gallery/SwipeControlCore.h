#pragma once
// The one-axis swipe machine: drags of the pointer (and, where a set reads them, of fingers)
// move `smoothValue` one value per `partWidth` plane units; a release with momentum settles
// `currentValue` on the whole value the motion points at; between drags `smoothValue` glides
// to `currentValue` on real time. The script sets configure it (history length, finger path)
// and the 3D control replaces the press test.
#include <array>
#include <string>
#include <vector>

#include "gallery/SwipeBase.h"

namespace gallery {

class SwipeControlCore : public SwipeBase {
public:
    struct Options {
        int historyLength = 5;
        bool fingerPath = true;  // touches are read as well as the pointer
        bool rectInput = true;   // drags begin in `mouseRect`; taps on the edge rectangles step
    };
    static constexpr int kFingerTableSize = 5;

    float partWidth = 0;
    float partFactor = 1;
    int startValue = 0;
    int currentValue = 0;
    int maxValue = 0;
    rt::Rect mouseRect;
    std::array<int, kFingerTableSize> fingerStartArea{};
    int mouseStartArea = 0;
    float smoothValue = 0;
    float smoothStartPos = 0;
    float smoothDragOffset = 0.2f;
    std::vector<float> prevSmoothValue;
    float xVelocity = 0;
    float maxSpeed = 20;
    rt::Vec2 mStartPos;

    void Update() override;

    void Setup() override;
    void SetMouseRect(rt::Rect myRect) { mouseRect = myRect; }
    void CalculateEdgeRectsFromMouseRect() { CalculateEdgeRectsFromMouseRect(mouseRect); }
    void CalculateEdgeRectsFromMouseRect(rt::Rect myRect);

protected:
    explicit SwipeControlCore(Options options);
    // Whether a press at `tPos` (screen position `screen`) starts a drag.
    virtual bool PressStartsDrag(rt::Vec2 screen);
    void WriteStartWarnings() override;
    const rt::Rect* DebugArea() const override { return options_.rectInput ? &mouseRect : nullptr; }

private:
    void PointerPath(const rt::Input& input);
    void FingerPath(const rt::Input& input);
    void BeginDrag();
    void FollowDrag();
    void Release();
    void StepOnTap();

    Options options_;
    std::string line_, part_;
};

// The scene fields of a one-axis control with an input rectangle.
template <class T> void DescribeSwipeControl(rt::ClassInfo<T>& c) {
    DescribeSwipeSwitches(c);
    c.Field("clickEdgeToSwitch", &SwipeBase::clickEdgeToSwitch);
    c.Field("partWidth", &SwipeControlCore::partWidth);
    c.Field("startValue", &SwipeControlCore::startValue);
    c.Field("currentValue", &SwipeControlCore::currentValue);
    c.Field("maxValue", &SwipeControlCore::maxValue);
    c.Field("mouseRect", &SwipeControlCore::mouseRect);
    c.Field("leftEdgeRectForClickSwitch", &SwipeBase::leftEdgeRectForClickSwitch);
    c.Field("rightEdgeRectForClickSwitch", &SwipeBase::rightEdgeRectForClickSwitch);
    c.Field("smoothValue", &SwipeControlCore::smoothValue);
    c.Field("maxSpeed", &SwipeControlCore::maxSpeed);
    c.Op("CalculateEdgeRectsFromMouseRect",
         static_cast<void (SwipeControlCore::*)()>(&SwipeControlCore::CalculateEdgeRectsFromMouseRect));
}

}  // namespace gallery

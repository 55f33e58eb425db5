#pragma once
// The two-axis swipe machine: finger drags inside `activeArea` move both components of
// `smoothValue`, each axis with its own drag width, highest value, release decision and glide.
// The finger must move 15 plane units before the value follows; a short touch flips
// `selected`. The script sets configure the finger table, the tap distance and the "hit!" line.
#include <vector>

#include "gallery/SwipeBase.h"

namespace gallery {

class SwipeControlXYCore : public SwipeBase {
public:
    struct Options {
        int fingerTableSize = 20;
        float tapMaxSqUnits = 100.0f;  // a release closer than this (squared) to the touch-down flips
        bool logHit = false;
    };
    static constexpr int kFingerStartPosCount = 20;
    // The finger must leave this squared distance (15 units) before the value follows.
    static constexpr float kDeadZoneSqUnits = 225.0f;

    rt::Vec2 pxDistBetweenValues{200, 50};
    rt::Vec2 partFactor{1, 1};
    rt::Vec2 startValue;
    rt::Vec2 currentValue;
    rt::Vec2 maxValue{10, 10};
    rt::Rect activeArea;
    std::vector<int> fingerStartArea;
    std::vector<rt::Vec2> fingerStartPos;
    rt::Vec2 smoothValue;
    rt::Vec2 smoothStartPos;
    rt::Vec2 smoothDragOffset{0.2f, 0.2f};
    std::vector<float> prevSmoothValueX;
    std::vector<float> prevSmoothValueY;
    float xVelocity = 0;
    float yVelocity = 0;
    rt::Vec2 maxSpeed{20, 20};
    bool selected = false;
    // Over-scroll margin past either end, in values.
    float bufferZone = kOverScrollValues;

    void Update() override;

    void Setup() override;
    void SetActiveArea(rt::Rect myRect) { activeArea = myRect; }
    void CalculateEdgeRectsFromActiveArea() { CalculateEdgeRectsFromActiveArea(activeArea); }
    void CalculateEdgeRectsFromActiveArea(rt::Rect myRect);

protected:
    explicit SwipeControlXYCore(Options options);
    void WriteStartWarnings() override;
    const rt::Rect* DebugArea() const override { return &activeArea; }

private:
    // One axis's share of the fields.
    struct Axis {
        float& smooth;
        float& start;
        float factor;
        float max;
        float deadBand;
        std::vector<float>& history;
        float& velocity;
        float& current;
        float speed;
    };
    Axis AxisX();
    Axis AxisY();
    void Follow(const rt::Touch& t);
    void BeginDrag(Axis a, float plane);
    void Drag(Axis a, float plane) const;
    static void Release(Axis a);
    static void Glide(Axis a, float dt);

    Options options_;
};

template <class T> void DescribeSwipeControlXY(rt::ClassInfo<T>& c) {
    DescribeSwipeSwitches(c);
    c.Field("clickEdgeToSwitch", &SwipeBase::clickEdgeToSwitch);
    c.Field("pxDistBetweenValues", &SwipeControlXYCore::pxDistBetweenValues);
    c.Field("startValue", &SwipeControlXYCore::startValue);
    c.Field("currentValue", &SwipeControlXYCore::currentValue);
    c.Field("maxValue", &SwipeControlXYCore::maxValue);
    c.Field("activeArea", &SwipeControlXYCore::activeArea);
    c.Field("leftEdgeRectForClickSwitch", &SwipeBase::leftEdgeRectForClickSwitch);
    c.Field("rightEdgeRectForClickSwitch", &SwipeBase::rightEdgeRectForClickSwitch);
    c.Field("smoothValue", &SwipeControlXYCore::smoothValue);
    c.Field("maxSpeed", &SwipeControlXYCore::maxSpeed);
    c.Field("selected", &SwipeControlXYCore::selected);
    c.Op("CalculateEdgeRectsFromActiveArea",
         static_cast<void (SwipeControlXYCore::*)()>(&SwipeControlXYCore::CalculateEdgeRectsFromActiveArea));
}

}  // namespace gallery

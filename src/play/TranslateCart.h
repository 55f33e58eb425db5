#pragma once
// The lane cart: runs forward at `speed` until a "stunt" volume crashes it, and shifts the
// player sideways with two held buttons or by tilting the device, as the stored "Controls"
// mode says. Two lane switches move the cart between three lanes, tracked in `GetZPos`.
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/core/Registry.h"
#include "engine/store/Store.h"

class TranslateCart : public rt::Script {
    RT_COMPONENT(TranslateCart)
public:
    // Stored "Controls" modes.
    static constexpr int kModeButtons = 1;
    static constexpr int kModeTilt = 2;
    static constexpr float kSideSpeed = 5.0f;      // units per second along the player's right
    static constexpr float kTiltThreshold = 0.2f;  // |acceleration x| must be strictly above
    // Lane z positions of the cart, world units.
    static constexpr float kLeftLaneZ = -557.33f;
    static constexpr float kCentreLaneZ = -560.93f;
    static constexpr float kRightLaneZ = -564.23f;

    int speed = 10;  // units per second forward
    rt::SceneObject* player = nullptr;
    bool isRight = false;
    bool isLeft = false;
    bool isCrashed = false;
    float GetZPos = 0;  // the lane the cart is in, as its z

    void Start() override;
    void Update() override;
    void OnTriggerEnter(rt::Collider& other) override;

    void CallSwitchLaneToRight();
    void rightup();
    void leftdown();
    void leftup();
    void CallSwitchLaneToLeft();
    void CallSwitchLaneToCentre();

private:
    // -1, 0 or +1: the sideways direction this frame for the stored mode.
    int SideDirection(int mode) const;
    void MoveToLane(float z);

    rt::Input* input_ = nullptr;
    rt::Store::Handle controls_;  // "Controls"
};

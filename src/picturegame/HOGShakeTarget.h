#pragma once
// Jitters one object around its rest position with a strength that decays every frame; the
// picture game's controller starts it on a miss.
#include "engine/core/Registry.h"

namespace picturegame {

class HOGShakeTarget : public rt::Script {
    RT_COMPONENT(HOGShakeTarget)
public:
    rt::SceneObject* thisTransform = nullptr;  // private: own object, cached at scene start
    rt::Vec3 originPos;                        // private: rest position (world) of the target
    rt::Vec3 strength;                         // largest offset per axis at a shake's start
    rt::Vec3 strengthDefault;                  // private
    float decay = 0.8f;                        // applied to strength once per frame
    float shakeTime = 1;                       // seconds of shaking left
    float shakeTimeDefault = 0;                // private
    rt::SceneObject* shakeTarget = nullptr;    // the object shaken; own object when unassigned
    bool isShaking = false;

    void Start() override;
    void Update() override;
    void StartShake();
};

}  // namespace picturegame

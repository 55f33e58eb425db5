#pragma once
// Components that can be switched on and off.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace rt {

// A component that can be switched on and off (images, audio sources, animators, colliders).
class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool e) {
        if (e == enabled_) return;
        enabled_ = e;
        OnEnabledChanged();
    }
    bool isActiveAndEnabled() const { return enabled_ && object() && object()->activeInHierarchy(); }

protected:
    virtual void OnEnabledChanged() {}
    bool enabled_ = true;
};

// The scene field "enabled" of a component that can be switched on and off.
template <class T> void AddEnabledField(ClassInfo<T>& c) {
    c.FieldFn("enabled", [](T& b, const Json& j, LinkContext&) {
        bool on = true;
        auto err = ReadSwitch(j, on);
        if (err.empty()) b.SetEnabled(on);
        return err;
    });
}

}  // namespace rt

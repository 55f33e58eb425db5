#pragma once
// A marker component for on-screen controls; it carries no fields and no operations.
#include "engine/core/Registry.h"

class CommonOnScreenControl : public rt::Script {
    RT_COMPONENT(CommonOnScreenControl)
};

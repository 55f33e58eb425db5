/*
 * Gives Quality its subsystem entry and its one out-of-line member.
 */
#include "engine/services/Quality.h"

namespace rt {
RT_SUBSYSTEM(Quality, 5);
Quality::~Quality() = default;
}  // namespace rt

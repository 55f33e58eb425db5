/*
 * Registers the marker component with an empty body, exposing nothing.
 */
#include "play/CommonOnScreenControl.h"

RT_REGISTER(CommonOnScreenControl) {}

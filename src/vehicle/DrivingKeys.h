#pragma once
// The keyboard's driving axes: the arrows and W A S D steer and work the pedals, space holds
// the hand brake.
#include "engine/input/Input.h"

namespace driving_keys {

using rt::Key;
// Up or W forward (+1), Down or S back (-1).
inline const rt::Input::Axis kPedal = rt::Input::DeclareAxis({Key::Up, Key::W}, {Key::Down, Key::S});
// Right or D right (+1), Left or A left (-1).
inline const rt::Input::Axis kSteer = rt::Input::DeclareAxis({Key::Right, Key::D}, {Key::Left, Key::A});
// Space: 1 while held.
inline const rt::Input::Axis kHandBrake = rt::Input::DeclareAxis({Key::Space});

}  // namespace driving_keys

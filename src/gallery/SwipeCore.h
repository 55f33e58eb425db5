#pragma once
// The arithmetic every gallery swipe control shares: screen to plane coordinates, the drag
// with its over-scroll margin, the drag history, the release decision, the damped glide and
// the text forms of the debug output. Both script sets use these unchanged.
#include <string>
#include <vector>

#include "engine/base/Math.h"

namespace gallery {

// Glide: the time a rest position is approached in, and the set-up delay of the controls.
constexpr float kGlideSmoothSeconds = 0.3f;
constexpr float kSetupDelaySeconds = 0.2f;
// How far a drag may pull past either end, in values.
constexpr float kOverScrollValues = 0.12f;
// A pointer release closer than 5 plane units to its press is a tap.
constexpr float kPointerTapMaxSqUnits = 25.0f;

// The nearest whole number; a value exactly halfway goes to the even neighbour.
float RoundHalfEven(float v);
int RoundToInt(float v);
// Values per plane unit for a drag width; 0 for a width of 0, so that such an axis never moves.
float ValuesPerUnit(float unitsPerValue);

// Screen pixels (origin bottom left) to GUI-plane pixels (origin top left), `pos`, and through
// the inverse of the display transform to plane units, the result.
rt::Vec2 ScreenToPlane(rt::Vec2 screen, float screenHeight, const rt::Mat4& inverse, rt::Vec3& pos);
float SqrDistance(rt::Vec2 a, rt::Vec2 b);

// The value a drag gives: the start value less the plane offset in values, held within
// `margin` past 0 and past `maxValue`.
float DragValue(float smoothStartPos, float planeX, float partFactor, float maxValue, float margin);

// Drag history, newest first.
float HistoryMean(const std::vector<float>& history);
void FillHistory(std::vector<float>& history, float value);
void PushHistory(std::vector<float>& history, float value);

// The release of a drag: projects the motion one step ahead; when the projection lies more
// than `deadBand` from `current`, `current` becomes the projection rounded and held in
// 0 ... `maxValue`, and `velocity` the motion. Returns whether it did.
bool DecideRelease(float smoothValue, float historyMean, float deadBand, float maxValue, float& current,
                   float& velocity);

// The critically damped step toward `target` with a speed limit; updates `velocity`.
float DampedStep(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt);

// "(x.x, y.y)", "(x.x, y.y, z.z)" and "(x:x.xx, y:y.yy, width:w.ww, height:h.hh)".
void FormatVec2(rt::Vec2 v, std::string& out);
void FormatVec3(rt::Vec3 v, std::string& out);
void FormatRect(const rt::Rect& r, std::string& out);
// Numbers with up to seven significant digits, whole values without a decimal point.
void AppendNumber(float v, std::string& out);

bool IsZero(const rt::Rect& r);
bool IsZero(const rt::Mat4& m);
// The left and right halves of a rectangle.
void SplitHalves(const rt::Rect& r, rt::Rect& left, rt::Rect& right);

}  // namespace gallery

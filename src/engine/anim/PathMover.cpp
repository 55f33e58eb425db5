/*
 * Once a frame the system hands the game time to the movers that are active and enabled; each
 * turns it into a distance and spends it along its path. A mover keeps the index of the waypoint
 * ahead and measures from its object's present place, so a waypoint that moves is still walked to.
 */
#include "engine/anim/PathMover.h"

#include <cmath>

namespace rt {

RT_SUBSYSTEM(PathMoverSystem, 41);

RT_REGISTER(PathMover) {
    c.Field("waypoints", &PathMover::waypoints);
    c.Field("positions", &PathMover::positions);
    c.Field("speed", &PathMover::speed);
    c.Field("loop", &PathMover::loop);
    c.Field("faceDirection", &PathMover::faceDirection);
    AddEnabledField(c);
}

int PathMover::pointCount() const { return int(waypoints.empty() ? positions.size() : waypoints.size()); }

Vec3 PathMover::Point(int i) const {
    if (waypoints.empty()) return positions[size_t(i)];
    SceneObject* w = waypoints[size_t(i)];
    return w ? w->position() : object()->position();  // an unset waypoint is skipped at once
}

void PathMover::Advance(float dt) {
    float step = speed * dt;
    // Written this way round so that a NaN step is turned away too, along with zero and negative
    // speeds.
    if (!(step > 0)) return;
    SceneObject* o = object();
    const int count = pointCount();
    // Walk the whole step, passing as many waypoints as it reaches.
    while (step > 0 && count > 0) {
        if (current_ >= count) {
            if (!loop) return;
            current_ = 0;
        }
        Vec3 here = o->position();
        Vec3 to = Point(current_) - here;
        float left = to.Length();
        // A leg straight up or down has no heading, so the object keeps its own. The angle is 0
        // along +z and 90 along +x.
        if (faceDirection && (to.x != 0 || to.z != 0))
            o->SetRotation(Quat::Euler(0, std::atan2(to.x, to.z) * kRadToDeg, 0));
        if (left <= step) {
            o->SetPosition(Point(current_));
            // What is left goes into the next leg: a step of 3 with 2 to the waypoint walks 1
            // beyond it.
            step -= left;
            ++current_;
            // A path of one point, or of points all in one place, must not spin forever.
            if (left == 0 && loop && current_ >= count) return;
        } else {
            // Here left is greater than a positive step, so the division can't be by zero.
            o->SetPosition(here + to / left * step);
            step = 0;
        }
    }
}

void PathMover::OnAttach() {
    if (auto* s = engine().Get<PathMoverSystem>()) s->Add(this);
}

void PathMover::OnDetach() {
    if (auto* s = engine().Get<PathMoverSystem>()) s->Remove(this);
}

void PathMoverSystem::Animate() {
    float dt = engine().time().deltaTime;
    if (dt <= 0) return;
    for (size_t i = 0; i < movers_.size(); ++i) {
        PathMover* m = movers_[i];
        if (m->isActiveAndEnabled()) m->Advance(dt);
    }
}

}  // namespace rt

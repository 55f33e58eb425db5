#pragma once
// The waypoint path mover: while switched on, walks its object along a path laid out in the
// scene (waypoint objects, or plain positions when no objects are given) at a set speed in game
// time, turning it to face the way it walks. At the last waypoint it stops, or starts over
// when the path loops.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"

namespace rt {

class PathMover : public Behaviour {
    RT_COMPONENT(PathMover)
public:
    PathMover() { enabled_ = false; }  // a mover waits until it is switched on

    std::vector<SceneObject*> waypoints;  // the path, by scene objects (their world positions)
    std::vector<Vec3> positions;          // the path as world positions, used when no objects are set
    float speed = 1.5f;                   // world units per second of game time
    bool loop = false;                    // start over at the first waypoint after the last
    bool faceDirection = true;            // turn the object about the vertical axis to face its way

    // The waypoint walked towards now; pointCount() once the walk is over.
    int currentWaypoint() const { return current_; }
    int pointCount() const;
    bool finished() const { return current_ >= pointCount(); }
    // Starts the walk again from the first waypoint.
    void Restart() { current_ = 0; }

    // Moves the object by `dt` seconds of walking (called by the service each frame).
    void Advance(float dt);

    void OnAttach() override;
    void OnDetach() override;

private:
    Vec3 Point(int i) const;
    int current_ = 0;
};

// Advances the switched-on movers of active objects once per frame, after the scripts.
class PathMoverSystem : public Subsystem {
public:
    explicit PathMoverSystem(Engine& e) : Subsystem(e) {}
    void Animate() override;
    void Add(PathMover* m) { movers_.push_back(m); }
    void Remove(PathMover* m) { std::erase(movers_, m); }

private:
    std::vector<PathMover*> movers_;
};

}  // namespace rt

// Ray casts: Bullet's broadphase finds the candidates, an exact test in each shape's own
// frame decides the hit.
#include "engine/physics/Physics.h"

#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsDetail.h"

namespace rt {

using namespace physics_detail;

namespace {
// ---- exact ray tests in a shape's own frame (unit direction; hits from outside only) ----

bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, btScalar r, btScalar& t, btVector3& n) {
    // With d a unit vector, the distance t solves t² + 2bt + cc = 0, and the smaller root is where
    // the ray enters. From (-5,0,0) along +x against radius 1 at the origin: b = -5, cc = 24, disc
    // = 1, so t = 4 and the normal is (-1,0,0).
    btVector3 m = o - c;
    btScalar b = m.dot(d);
    btScalar cc = m.dot(m) - r * r;
    if (cc <= 0) return false;  // starts inside
    // The start is outside, so a centre behind it puts both roots behind too.
    if (b > 0) return false;
    btScalar disc = b * b - cc;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    if (t < 0) t = 0;
    n = (m + d * t) / r;
    return true;
}

// Narrows the ray to the stretch between each pair of faces: the latest entry must come before the
// earliest exit, and the axis of the latest entry gives the normal. With half extents 1, from
// (-3,0.5,0) along +x, x gives 2 and 4, y and z are parallel and within, so t = 2 with normal
// (-1,0,0).
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& h, btScalar& t, btVector3& n) {
    btScalar tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar sign = 1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these faces would divide by nearly zero. It either misses the box
        // outright or is not limited by this axis.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        btScalar inv = 1 / d[i];
        btScalar t1 = (-h[i] - o[i]) * inv, t2 = (h[i] - o[i]) * inv;
        // The low face is the entry unless the ray runs toward negative, when the swap makes it
        // the high face and its normal positive.
        btScalar s = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    // A box wholly behind the start is turned away here as well, since its entry distance is
    // negative.
    if (axis < 0 || tmin < 0) return false;  // parallel inside, or starts inside
    t = tmin;
    n = btVector3(0, 0, 0);
    n[axis] = sign;
    return true;
}

// Takes the nearest hit among the open cylinder and a sphere at each end of the segment.
bool RayCapsule(const btVector3& o, const btVector3& d, int axis, btScalar halfStraight, btScalar r, btScalar& t,
                btVector3& n) {
    // Inside: nearer the axis segment than the radius.
    btScalar along = std::clamp(btScalar(o[axis]), -halfStraight, halfStraight);
    btVector3 closest(0, 0, 0);
    closest[axis] = along;
    if ((o - closest).length2() <= r * r) return false;
    bool hit = false;
    btScalar best = BT_LARGE_FLOAT;
    // The straight part.
    btVector3 o2 = o, d2 = d;
    // Dropping the axis component leaves a ray against a circle. d2 is then no longer of unit
    // length, so the quadratic keeps its factor a, but tc is still a distance along the full ray.
    o2[axis] = 0;
    d2[axis] = 0;
    btScalar a = d2.dot(d2);
    if (a > 1e-12f) {
        btScalar b = o2.dot(d2), c = o2.dot(o2) - r * r;
        btScalar disc = b * b - a * c;
        if (disc >= 0) {
            btScalar tc = (-b - std::sqrt(disc)) / a;
            btScalar y = o[axis] + d[axis] * tc;
            // A hit on the endless cylinder beyond the straight part is not on the capsule; the
            // end spheres decide there.
            if (tc >= 0 && y >= -halfStraight && y <= halfStraight) {
                best = tc;
                n = (o2 + d2 * tc) / r;
                hit = true;
            }
        }
    }
    // The round ends.
    for (btScalar s : {-halfStraight, halfStraight}) {
        btVector3 c(0, 0, 0);
        c[axis] = s;
        btScalar ts;
        btVector3 ns;
        if (RaySphere(o, d, c, r, ts, ns) && ts < best) {
            best = ts;
            n = ns;
            hit = true;
        }
    }
    if (hit) t = best;
    return hit;
}

// Relies on the scaled sizes BuildShape stored, so o and d must come from a transform without
// scale; t is then a world distance.
bool RayShape(const ColliderRec& c, const btVector3& o, const btVector3& d, btScalar& t, btVector3& n) {
    switch (c.kind) {
        case ShapeKind::Box: return RayBox(o, d, Bt(c.halfExtents), t, n);
        case ShapeKind::Sphere: return RaySphere(o, d, btVector3(0, 0, 0), c.scaledRadius, t, n);
        case ShapeKind::Capsule: return RayCapsule(o, d, c.axis, c.halfStraight, c.scaledRadius, t, n);
    }
    return false;
}

// Does its work inside needsCollision, which returns false for each candidate so that Bullet runs
// no shape test of its own. That function is const, hence the mutable results.
struct RayCallback : btCollisionWorld::RayResultCallback {
    btVector3 from, dir;
    btScalar length;
    bool hitTriggers;
    mutable btScalar best;
    mutable ColliderRec* hit = nullptr;
    mutable btVector3 normal{0, 1, 0};

    RayCallback(const btVector3& f, const btVector3& d, btScalar len, bool triggers)
        : from(f), dir(d), length(len), hitTriggers(triggers), best(len) {}

    // The basis is a pure rotation, so its transpose is its inverse and distances in the local
    // frame equal those in the world. best starts at the ray's length, which rejects anything
    // farther.
    void Test(ColliderRec* c, const btTransform& t) const {
        btVector3 lo = t.invXform(from);
        btVector3 ld = t.getBasis().transpose() * dir;
        btScalar tt;
        btVector3 ln;
        if (RayShape(*c, lo, ld, tt, ln) && tt <= best) {
            // Makes the result independent of the order of candidates: ids 3 and 7 both at 2.0
            // give 7 either way.
            if (tt == best && hit && hit->id > c->id) return;  // equal distance: the later one
            best = tt;
            hit = c;
            normal = (t.getBasis() * ln).normalized();
        }
    }
    // Every candidate the broadphase finds along the ray comes here; the exact test is ours.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        Proxy* p = Physics::Impl::ProxyOf(obj);
        if (!p) return false;
        if (ColliderRec* c = p->collider) {
            if (c->dead || c->role == Role::Out || !c->shape) return false;
            if (c->isTrigger && !hitTriggers) return false;
            Test(c, obj->getWorldTransform());
        } else if (BodyRec* b = p->body) {
            if (b->dead || !b->compound) return false;
            for (ColliderRec* child : b->children) {
                // Leave sets childIndex to -1 for a whole body when it empties the compound, so
                // its children cannot be hit until the compound is rebuilt.
                if (child->childIndex < 0 || child->childIndex >= b->compound->getNumChildShapes()) continue;
                Test(child, obj->getWorldTransform() * b->compound->getChildTransform(child->childIndex));
            }
        }
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult&, bool) override { return 1; }
};

}  // namespace

// The hit is cleared first, so a false return leaves it at its defaults. A zero direction or a
// maxDistance that is zero, negative or NaN finds nothing.
bool Physics::Impl::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, bool hitTriggers) {
    hit = RaycastHit{};
    Vec3 d = direction.Normalized();
    if (d.SqrLength() == 0 || !(maxDistance > 0)) return false;
    // Objects moved by code since the last step must be hit where they are now.
    Sync();
    if (aabbsStale) {
        world->updateAabbs();
        aabbsStale = false;
    }
    // The ray stops at the far side of everything in the world, for precision.
    btVector3 lo, hi;
    broadphase->getBroadphaseAabb(lo, hi);
    Vec3 far{std::max(std::fabs(origin.x - float(lo.x())), std::fabs(origin.x - float(hi.x()))),
             std::max(std::fabs(origin.y - float(lo.y())), std::fabs(origin.y - float(hi.y()))),
             std::max(std::fabs(origin.z - float(lo.z())), std::fabs(origin.z - float(hi.z())))};
    // An infinite maxDistance is cut to a finite length here: farthest offsets of (3,4,0) give 5,
    // plus a margin of 1, so 6.
    float length = std::min(maxDistance, far.Length() + 1.0f);
    RayCallback cb(Bt(origin), Bt(d), length, hitTriggers);
    world->rayTest(Bt(origin), Bt(origin + d * length), cb);
    if (!cb.hit) return false;
    hit.collider = cb.hit->collider;
    hit.object = hit.collider->object();
    hit.distance = float(cb.best);
    hit.point = origin + d * hit.distance;
    hit.normal = V(cb.normal);
    return true;
}

}  // namespace rt

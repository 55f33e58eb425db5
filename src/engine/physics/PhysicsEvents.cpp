// Contacts and triggers: the pairs that touch after each step, and the enter and leave calls
// delivered to the scripts of both objects.
#include "engine/physics/Physics.h"

#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsDetail.h"

namespace rt {

using namespace physics_detail;

namespace {
inline ColliderRec* Resolve(Proxy* p, int index) {
    if (ColliderRec* c = p->collider) return c->dead || c->role == Role::Out ? nullptr : c;
    BodyRec* b = p->body;
    if (!b || b->dead) return nullptr;
    if (index >= 0 && index < int(b->children.size())) return b->children[size_t(index)];
    return b->children.size() == 1 ? b->children.front() : nullptr;
}
bool PairAllowed(const ColliderRec* a, const ColliderRec* b) {
    if (a->owner && a->owner == b->owner) return false;  // parts of one body
    if (a->isTrigger || b->isTrigger) return a->owner || b->owner;
    return (a->owner && !a->owner->kinematicApplied) || (b->owner && !b->owner->kinematicApplied);
}
Vec3 VelocityOf(const ColliderRec* c) {
    return c->owner && !c->owner->kinematicApplied ? c->owner->velocityBeforeStep : Vec3{};
}
}  // namespace

void Physics::Impl::CollectPairs() {
    // Every contact point of an allowed pair is found first by its key and place alone; the
    // points are sorted by key and the first of each key is the pair's, as a sort of the whole
    // pairs would have it (the sort's moves depend on the keys alone), so only the pairs kept
    // are filled in.
    found.clear();
    current.clear();
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        if (points == 0) continue;
        Proxy* p0 = ProxyOf(m->getBody0());
        Proxy* p1 = ProxyOf(m->getBody1());
        if (!p0 || !p1) continue;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderRec* c0 = Resolve(p0, pt.m_index0);
            ColliderRec* c1 = Resolve(p1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1 || !PairAllowed(c0, c1)) continue;
            const ColliderRec* a = c0->id < c1->id ? c0 : c1;
            const ColliderRec* b = a == c0 ? c1 : c0;
            found.push_back({(uint64_t(a->id) << 32) | b->id, i, j});
        }
    }
    std::sort(found.begin(), found.end(), [](const PointRef& x, const PointRef& y) { return x.key < y.key; });
    for (size_t k = 0; k < found.size(); ++k) {
        if (k > 0 && found[k].key == found[k - 1].key) continue;
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(found[k].manifold);
        const btManifoldPoint& pt = m->getContactPoint(found[k].point);
        Proxy* p0 = ProxyOf(m->getBody0());
        Proxy* p1 = ProxyOf(m->getBody1());
        ColliderRec* c0 = p0 ? Resolve(p0, pt.m_index0) : nullptr;  // both found above
        ColliderRec* c1 = p1 ? Resolve(p1, pt.m_index1) : nullptr;
        if (!c0 || !c1) continue;
        Pair pr;
        Vec3 normal = V(pt.m_normalWorldOnB);  // from body 1 toward body 0
        if (c0->id < c1->id) {
            pr.a = c0;
            pr.b = c1;
            pr.normal = normal;
        } else {
            pr.a = c1;
            pr.b = c0;
            pr.normal = -normal;
        }
        pr.key = found[k].key;
        pr.epochA = pr.a->epoch;
        pr.epochB = pr.b->epoch;
        pr.trigger = pr.a->isTrigger || pr.b->isTrigger;
        pr.point = V((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
        pr.relativeVelocity = VelocityOf(pr.a) - VelocityOf(pr.b);
        current.push_back(pr);
    }
}

namespace {
// The scripts of a collider's object, and of the object carrying its Rigidbody.
template <class F> void Notify(ColliderRec* c, F&& f) {
    if (c->dead || !c->collider) return;
    SceneObject* o = c->collider->object();
    BodyRec* owner = c->owner;
    CallScripts(o, f);
    if (owner && !owner->dead && owner->rb && owner->rb->object() != o && !c->dead) CallScripts(owner->rb->object(), f);
}
bool Live(const Pair& p) {
    return !p.a->dead && !p.b->dead && p.a->epoch == p.epochA && p.b->epoch == p.epochB && p.a->collider &&
           p.b->collider;
}
void Send(const Pair& p, bool enter) {
    if (!Live(p)) return;
    ColliderRec* a = p.a;
    ColliderRec* b = p.b;
    if (p.trigger) {
        Notify(a, [&](Script& s) {
            if (b->collider) enter ? s.OnTriggerEnter(*b->collider) : s.OnTriggerExit(*b->collider);
        });
        Notify(b, [&](Script& s) {
            if (a->collider) enter ? s.OnTriggerEnter(*a->collider) : s.OnTriggerExit(*a->collider);
        });
        return;
    }
    Collision ca{b->collider->object(), b->collider, p.point, p.normal, -p.relativeVelocity};
    Notify(a, [&](Script& s) { enter ? s.OnCollisionEnter(ca) : s.OnCollisionExit(ca); });
    if (b->dead || a->dead || !a->collider) return;
    Collision cb{a->collider->object(), a->collider, p.point, -p.normal, p.relativeVelocity};
    Notify(b, [&](Script& s) { enter ? s.OnCollisionEnter(cb) : s.OnCollisionExit(cb); });
}
}  // namespace

void Physics::Impl::DeliverEvents() {
    delivering = true;
    deliveryAborted = false;
    size_t i = 0, j = 0;
    // Scripts may end the scene while they run: the lists are then cleared and the walk stops.
    while (!deliveryAborted && (i < pairs.size() || j < current.size())) {
        if (j >= current.size() || (i < pairs.size() && pairs[i].key < current[j].key)) {
            Pair p = pairs[i++];
            Send(p, false);
        } else if (i >= pairs.size() || current[j].key < pairs[i].key) {
            Pair p = current[j++];
            Send(p, true);
        } else {
            Pair old = pairs[i++];
            Pair now = current[j++];
            bool same = old.trigger == now.trigger && old.epochA == now.epochA && old.epochB == now.epochB;
            if (!same) {
                Send(old, false);
                Send(now, true);
            }
        }
    }
    if (!deliveryAborted) pairs.swap(current);
    current.clear();
    delivering = false;
    deliveryAborted = false;
}

}  // namespace rt

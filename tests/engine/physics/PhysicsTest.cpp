// The physics services: bodies and colliders, trigger and contact events, ray casts, the 2D
// world, and taps on colliders.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Fixture.h"
#include "engine/core/Camera.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Ui.h"

namespace {

// Records the physics calls its object gets.
class PhysProbe : public rt::Script {
    RT_COMPONENT(PhysProbe)
public:
    // Calls are logged in the order they arrive, as "Kind:ObjectName". Tests that compare the
    // whole vector therefore check the order, the count and the absence of other kinds of event in
    // one go.
    std::vector<std::string> events;
    // A copy of the collision from the latest enter, overwritten by the next one. An exit leaves
    // it alone, so a test can read the impact data long after the contact.
    rt::Collision lastCollision;
    // The logged name is that of the object holding the collider. A collider on a child is thus
    // logged under the child's name, not under that of the body above it.
    void OnTriggerEnter(rt::Collider& other) override { events.push_back("TriggerEnter:" + other.object()->name()); }
    void OnTriggerExit(rt::Collider& other) override { events.push_back("TriggerExit:" + other.object()->name()); }
    void OnCollisionEnter(const rt::Collision& c) override {
        events.push_back("CollisionEnter:" + c.other->name());
        lastCollision = c;
    }
    void OnCollisionExit(const rt::Collision& c) override { events.push_back("CollisionExit:" + c.other->name()); }
    void OnTap() override { events.push_back("Tap"); }
    // Matches whole entries, so the name of the other object must be part of the argument. The
    // cast to int lets the result be compared with plain literals without a signedness warning.
    int Count(const std::string& e) const { return int(std::count(events.begin(), events.end(), e)); }
};
// The body is empty because the probe has no fields to set from a scene; registering it is what
// lets scene JSON name it as a "type".
RT_REGISTER(PhysProbe) {}

// Expected distances below follow from this value: Step(50) is one second, and a body falling from
// rest drops about 4.9 units in it.
constexpr float kStep = 0.02f;  // one physics step per frame

class PhysicsTest : public testing_support::EngineFixture {
protected:
    // Takes the bare, comma-separated objects and adds the envelope around them. Callers must not
    // write the outer brackets or leave a trailing comma.
    void Scene(const std::string& objects) { LoadJson(R"({"version": 1, "objects": [)" + objects + "]}"); }
    rt::Physics& physics() { return *engine().Get<rt::Physics>(); }
    rt::Physics2D& physics2D() { return *engine().Get<rt::Physics2D>(); }
    // Takes a path such as "Cart/Hull" for a child. The check is an EXPECT because gtest's ASSERT
    // macros return without a value and so cannot be used in a function that returns one.
    PhysProbe& Probe(const std::string& path) {
        auto* p = Comp<PhysProbe>(path);
        EXPECT_NE(p, nullptr) << path;
        return *p;
    }
    void Step(int n = 1) { Frames(n, kStep); }
    // Presses and releases the primary pointer over a world point, as seen by the main camera.
    void TapWorld(rt::Vec3 world) {
        rt::Camera* cam = rt::Camera::main(engine());
        // An ASSERT in a helper returns from the helper only. A test that taps without a main
        // camera is marked as failed but still runs on.
        ASSERT_NE(cam, nullptr);
        rt::Vec3 s = cam->WorldToScreenPoint(world);
        auto* in = engine().Get<rt::Input>();
        // Queued input is taken in by the frame that follows, so press and release each get their
        // own Step. The screen point is worked out once, before the press, and used for both.
        in->QueuePointerDown({s.x, s.y});
        Step();
        in->QueuePointerUp({s.x, s.y});
        Step();
    }
};

// ---- trigger and contact events -------------------------------------------------------------

TEST_F(PhysicsTest, TriggerPairEntersAndLeavesOnceOnBothObjects) {
    Scene(R"(
      {"name": "Mover", "position": [-5, 0, 0], "components": [
         {"type": "Rigidbody", "isKinematic": true},
         {"type": "BoxCollider", "isTrigger": true}, {"type": "PhysProbe"}]},
      {"name": "Zone", "components": [{"type": "BoxCollider", "size": [2, 2, 2]}, {"type": "PhysProbe"}]})");
    rt::SceneObject* mover = Obj("Mover");
    // The mover's box ends at x = -4.5 and the zone begins at -1, so these steps must stay silent.
    Step(3);
    EXPECT_TRUE(Probe("Mover").events.empty());
    // Into the zone by code, a little each frame.
    for (int i = 0; i < 10; ++i) {
        // Ten moves of 0.5 go from x = -5 to 0. With half sizes of 0.5 and 1 the boxes meet at x =
        // -1.5, which the seventh move reaches, so the last moves already happen inside the zone.
        mover->Translate({0.5f, 0, 0}, rt::Space::World);
        Step();
    }
    // One trigger is enough to make the pair a trigger pair: the zone's own collider is solid, yet
    // neither side may log a CollisionEnter.
    EXPECT_EQ(Probe("Mover").events, std::vector<std::string>{"TriggerEnter:Zone"});
    EXPECT_EQ(Probe("Zone").events, std::vector<std::string>{"TriggerEnter:Mover"});
    Step(20);  // staying inside sends nothing more
    EXPECT_EQ(Probe("Mover").events.size(), 1u);
    for (int i = 0; i < 10; ++i) {
        mover->Translate({0.5f, 0, 0}, rt::Space::World);
        Step();
    }
    // The mover is now at x = 5, well clear of the zone's edge. The extra steps would expose an
    // exit that was sent twice.
    Step(5);
    EXPECT_EQ(Probe("Mover").events, (std::vector<std::string>{"TriggerEnter:Zone", "TriggerExit:Zone"}));
    EXPECT_EQ(Probe("Zone").events, (std::vector<std::string>{"TriggerEnter:Mover", "TriggerExit:Mover"}));
}

TEST_F(PhysicsTest, TriggersDoNotPushAndStaticPairsSendNothing) {
    Scene(R"(
      {"name": "Ball", "position": [0, 3, 0], "components": [
         {"type": "Rigidbody"}, {"type": "SphereCollider"}, {"type": "PhysProbe"}]},
      {"name": "Sensor", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 1, 4]}, {"type": "PhysProbe"}]},
      {"name": "Wall", "position": [1.5, 0, 0], "components": [{"type": "BoxCollider"}, {"type": "PhysProbe"}]})");
    // In one second the ball falls from 3 to about -1.9. Had the sensor held it up, it would rest
    // at 1.0, so the -1.5 limit tells the two apart. The wall starts at x = 1 and the ball reaches
    // only 0.5, so they never touch.
    Step(50);  // the ball falls through the sensor; no response
    EXPECT_LT(Obj("Ball")->position().y, -1.5f);
    EXPECT_EQ(Probe("Sensor").Count("TriggerEnter:Ball"), 1);
    EXPECT_EQ(Probe("Sensor").Count("TriggerExit:Ball"), 1);
    // The static trigger overlapping the static wall: no rigid body, no events (as in Unity).
    EXPECT_EQ(Probe("Sensor").Count("TriggerEnter:Wall"), 0);
    EXPECT_EQ(Probe("Wall").Count("TriggerEnter:Sensor"), 0);
}

TEST_F(PhysicsTest, ContactPairBeginsAndEndsOnceOnBothObjects) {
    Scene(R"(
      {"name": "Ball", "position": [0, 2, 0], "components": [
         {"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.5}, {"type": "PhysProbe"}]},
      {"name": "Floor", "components": [{"type": "BoxCollider", "size": [10, 1, 10]}, {"type": "PhysProbe"}]})");
    // The ball drops one unit onto the floor's top at 0.5 and should rest with its centre at 0.5 +
    // 0.5 = 1.0. The fall takes about 23 steps; the others check that resting contact sends no
    // further events.
    Step(100);  // falls, lands, rests
    rt::SceneObject* ball = Obj("Ball");
    EXPECT_NEAR(ball->position().y, 1.0f, 0.05f);
    EXPECT_EQ(Probe("Ball").events, std::vector<std::string>{"CollisionEnter:Floor"});
    EXPECT_EQ(Probe("Floor").events, std::vector<std::string>{"CollisionEnter:Ball"});
    // The ball's collision: the floor's collider, normal pointing up to the ball, the speed of impact.
    const rt::Collision& c = Probe("Ball").lastCollision;
    // The collision names the collider on the other side, not the receiver's own.
    EXPECT_EQ(c.collider, Obj("Floor")->GetComponent<rt::BoxCollider>());
    EXPECT_GT(c.normal.y, 0.9f);
    // After a fall of one unit the speed is about sqrt(2 * 9.81) = 4.4. The value must be the
    // speed before the contact was solved, since afterwards it would be near zero.
    EXPECT_GT(c.relativeVelocity.Length(), 3.0f);
    EXPECT_NEAR(c.point.y, 0.5f, 0.1f);
    // The same contact seen from the other side: each receiver gets the normal that points towards
    // itself, so the floor's points down.
    EXPECT_LT(Probe("Floor").lastCollision.normal.y, -0.9f);
    // Lifted away by code, held up without gravity.
    auto* rb = ball->GetComponent<rt::Rigidbody>();
    // Both calls are needed. With gravity left on, the ball would fall about 0.2 in the ten steps
    // below and miss the 1e-3 tolerance; a leftover velocity would make it drift as well.
    rb->SetUseGravity(false);
    rb->SetVelocity({});
    ball->SetPosition({0, 5, 0});
    Step(10);
    EXPECT_NEAR(ball->position().y, 5.0f, 1e-3f);
    EXPECT_EQ(Probe("Ball").events, (std::vector<std::string>{"CollisionEnter:Floor", "CollisionExit:Floor"}));
    EXPECT_EQ(Probe("Floor").events, (std::vector<std::string>{"CollisionEnter:Ball", "CollisionExit:Ball"}));
}

TEST_F(PhysicsTest, ChildCollidersOfABodyTellTheBodysObjectToo) {
    Scene(R"(
      {"name": "Cart", "position": [0, 2, 0], "components": [{"type": "Rigidbody"}, {"type": "PhysProbe"}],
       "children": [{"name": "Hull", "position": [0, -0.25, 0],
                     "components": [{"type": "BoxCollider", "size": [1, 0.5, 1]}, {"type": "PhysProbe"}]}]},
      {"name": "Floor", "components": [{"type": "BoxCollider", "size": [10, 1, 10]}, {"type": "PhysProbe"}]})");
    Step(100);
    // The hull rests on the floor: its bottom at 0.5, the cart's origin 0.5 above it.
    EXPECT_NEAR(Obj("Cart")->position().y, 1.0f, 0.05f);
    // The cart has no collider of its own. A contact of the hull is reported to the hull's object
    // and to the object of the body, once each.
    EXPECT_EQ(Probe("Cart/Hull").events, std::vector<std::string>{"CollisionEnter:Floor"});
    EXPECT_EQ(Probe("Cart").events, std::vector<std::string>{"CollisionEnter:Floor"});
    // The floor is told of the hull, the object with the collider, and not of the cart. It gets a
    // single call although two objects on the other side were told.
    EXPECT_EQ(Probe("Floor").events, std::vector<std::string>{"CollisionEnter:Hull"});
    // The centre of mass sits at the hull's centre (put there by the service).
    EXPECT_NEAR(Comp<rt::Rigidbody>("Cart")->centerOfMass.y, -0.25f, 1e-4f);
}

TEST_F(PhysicsTest, ChildCollidersMovedUnderTheirBodyFollow) {
    Scene(R"(
      {"name": "Truck", "components": [{"type": "Rigidbody", "isKinematic": true}],
       "children": [{"name": "Arm", "position": [2, 0, 0], "components": [{"type": "SphereCollider"}]}]})");
    rt::RaycastHit hit;
    // Asked before any step has run: colliders of a freshly loaded scene can already be hit.
    ASSERT_TRUE(physics().Raycast({2, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object, Obj("Truck/Arm"));
    // Kept to compare after the move: shifting a child collider must update the existing Bullet
    // body, not replace it, or velocity and other live state kept in the body would be lost.
    btRigidBody* body = physics().impl().BodyOf(Comp<rt::Rigidbody>("Truck"));
    Obj("Truck/Arm")->SetLocalPosition({-2, 1, 0});
    Step();
    EXPECT_EQ(physics().impl().BodyOf(Comp<rt::Rigidbody>("Truck")), body);
    // The arm must be gone from its old place as well as present at the new one.
    EXPECT_FALSE(physics().Raycast({2, 10, 0}, {0, -1, 0}, hit));
    ASSERT_TRUE(physics().Raycast({-2, 10, 0}, {0, -1, 0}, hit));
    // The arm's centre is now at y = 1 with a radius of 0.5, so a ray from y = 10 meets it after
    // 10 - 1.5 = 8.5.
    EXPECT_NEAR(hit.distance, 8.5f, 1e-4f);
    // The body moved by code carries the arm along.
    Obj("Truck")->SetPosition({0, 0, 5});
    // No step in between: the ray cast itself must take in the body's move. The arm's local (-2,
    // 1, 0) under a truck at z = 5 puts it at (-2, 1, 5).
    ASSERT_TRUE(physics().Raycast({-2, 10, 5}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object, Obj("Truck/Arm"));
}

TEST_F(PhysicsTest, DestroyedOrDeactivatedObjectsEndTheirPairsSilently) {
    Scene(R"(
      {"name": "Mover", "components": [{"type": "Rigidbody", "isKinematic": true},
                                       {"type": "SphereCollider", "isTrigger": true}, {"type": "PhysProbe"}]},
      {"name": "A", "components": [{"type": "BoxCollider"}, {"type": "PhysProbe"}]},
      {"name": "B", "position": [0, 0, 10], "components": [{"type": "BoxCollider"}, {"type": "PhysProbe"}]})");
    Step(2);
    EXPECT_EQ(Probe("Mover").events, std::vector<std::string>{"TriggerEnter:A"});
    // Deactivation drops the pair without an exit, so the log must stay exactly as it was.
    Obj("A")->SetActive(false);
    Step(3);
    EXPECT_EQ(Probe("Mover").events, std::vector<std::string>{"TriggerEnter:A"});
    Obj("A")->SetActive(true);  // back inside: a new pair
    Step(2);
    EXPECT_EQ(Probe("Mover").Count("TriggerEnter:A"), 2);
    EXPECT_EQ(Probe("Mover").Count("TriggerExit:A"), 0);
    // This time A stays active and the mover leaves it, so the exit is a real one. It is the
    // single TriggerExit:A that the counts below rest on.
    Obj("Mover")->SetPosition({0, 0, 10});
    Step(2);
    EXPECT_EQ(Probe("Mover").Count("TriggerEnter:B"), 1);
    EXPECT_EQ(Probe("Mover").Count("TriggerExit:A"), 1);
    // Destroying the partner is as silent as deactivating it.
    engine().Destroy(Obj("B"));
    Step(3);
    EXPECT_EQ(Probe("Mover").Count("TriggerExit:B"), 0);
    // A disabled collider leaves the world too.
    Obj("Mover")->SetPosition({0, 0, 0});
    Step(2);
    // The three enters are the one after loading, the one after A was shown again, and this
    // return.
    EXPECT_EQ(Probe("Mover").Count("TriggerEnter:A"), 3);
    Comp<rt::BoxCollider>("A")->SetEnabled(false);
    Step(2);
    // Still the one exit from the earlier move to B: disabling the collider added none.
    EXPECT_EQ(Probe("Mover").Count("TriggerExit:A"), 1);
    rt::RaycastHit hit;
    // The mover's trigger sits at the same place, so triggers are left out of this cast. A hit
    // could only come from A's disabled box.
    EXPECT_FALSE(physics().Raycast({0, 5, 0}, {0, -1, 0}, hit, 100, false));
}

TEST_F(PhysicsTest, EventsSkipDisabledScripts) {
    Scene(R"(
      {"name": "Mover", "components": [{"type": "Rigidbody", "isKinematic": true},
                                       {"type": "BoxCollider", "isTrigger": true}, {"type": "PhysProbe", "enabled": false}]},
      {"name": "Zone", "components": [{"type": "BoxCollider"}, {"type": "PhysProbe"}]})");
    Step(2);
    // The disabled script hears nothing, yet its object's collider stays in the world, so the zone
    // on the other side still gets its enter.
    EXPECT_TRUE(Probe("Mover").events.empty());
    EXPECT_EQ(Probe("Zone").events, std::vector<std::string>{"TriggerEnter:Mover"});
}

// Changes the world from inside its event calls.
class Meddler : public rt::Script {
    RT_COMPONENT(Meddler)
public:
    // Counts the calls that reached this script, including those made after it has already changed
    // the world.
    int enters = 0;
    bool reload = false;
    // Deactivates an object, creates one, casts a ray and, if asked, loads a new scene, all while
    // the service is still handing out events. Whatever list the events are sent from must survive
    // each of these.
    void OnTriggerEnter(rt::Collider& other) override {
        ++enters;
        // Done before the other object has had its own call for this pair. The test relies on that
        // call then being skipped.
        other.object()->SetActive(false);
        rt::SceneObject* o = engine().CreateObject("Spawned");
        // Far from everything else in the scene, so that the new trigger cannot overlap the mover
        // and add to the enter count.
        o->SetPosition({100, 0, 0});
        o->AddComponent<rt::SphereCollider>()->isTrigger = true;
        rt::RaycastHit hit;
        // The result is not used. What matters is that a query can run in the middle of event
        // delivery, just after a collider has gone and another has come.
        engine().Get<rt::Physics>()->Raycast({0, 10, 0}, {0, -1, 0}, hit, 100, true);
        // Comes last because loading replaces the scene that this script and the other collider
        // belong to; nothing after it in the method uses them.
        if (reload) {
            std::string err;
            engine().LoadSceneFromJson(
                R"({"version": 1, "objects": [{"name": "After", "components": [{"type": "BoxCollider"}]}]})",
                "After.json", err);
        }
    }
};
RT_REGISTER(Meddler) { c.Field("reload", &Meddler::reload); }

TEST_F(PhysicsTest, ScriptsMayChangeTheWorldWhileEventsRun) {
    Scene(R"(
      {"name": "Mover", "components": [{"type": "Rigidbody", "isKinematic": true},
                                       {"type": "BoxCollider", "isTrigger": true, "size": [3, 3, 3]}, {"type": "Meddler"}]},
      {"name": "A", "components": [{"type": "BoxCollider"}, {"type": "PhysProbe"}]},
      {"name": "B", "position": [1, 0, 0], "components": [{"type": "SphereCollider"}, {"type": "PhysProbe"}]})");
    // The mover's box reaches 1.5 to each side, so A at the origin and B at x = 1 both overlap it
    // from the start. Two pairs begin, and deactivating the first partner must not lose the second
    // pair.
    Step(3);
    // Each enter deactivated the other object before that object's own call.
    EXPECT_EQ(Comp<Meddler>("Mover")->enters, 2);
    EXPECT_TRUE(Probe("A").events.empty());
    EXPECT_TRUE(Probe("B").events.empty());
    Scene(R"(
      {"name": "Mover", "components": [{"type": "Rigidbody", "isKinematic": true},
                                       {"type": "BoxCollider", "isTrigger": true}, {"type": "Meddler", "reload": true}]},
      {"name": "A", "components": [{"type": "BoxCollider"}]},
      {"name": "B", "components": [{"type": "BoxCollider"}]})");
    // A and B both overlap the mover, so when the first enter loads the new scene, another pair of
    // the old scene may still be waiting for its calls.
    Step(3);
    EXPECT_NE(Obj("After"), nullptr);
    rt::RaycastHit hit;
    // A, B and After share the origin, so a collider left behind by the old scene could be hit in
    // place of the new one.
    ASSERT_TRUE(physics().Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object, Obj("After"));
}

// ---- bodies -------------------------------------------------------------------------------

TEST_F(PhysicsTest, KinematicBodyIgnoresGravityWhileADynamicOneFalls) {
    Scene(R"(
      {"name": "Held", "position": [0, 10, 0], "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]},
      {"name": "Free", "position": [5, 10, 0], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]},
      {"name": "Floating", "position": [10, 10, 0], "components": [{"type": "Rigidbody", "useGravity": false}, {"type": "BoxCollider"}]})");
    Step(50);  // one second
    EXPECT_FLOAT_EQ(Obj("Held")->position().y, 10.0f);
    // The exact fall in one second is 4.905. Adding it up in 50 steps, speed first and then place,
    // gives 9.81 * 0.0004 * 1275 = 5.0, and the tolerance of 0.3 covers the difference.
    EXPECT_NEAR(Obj("Free")->position().y, 10.0f - 0.5f * 9.81f, 0.3f);
    EXPECT_NEAR(Comp<rt::Rigidbody>("Free")->velocity().y, -9.81f, 0.2f);
    EXPECT_FLOAT_EQ(Obj("Floating")->position().y, 10.0f);
    // Gravity switched off at run time, and the scene's gravity changed.
    Comp<rt::Rigidbody>("Free")->SetUseGravity(false);
    // Switching gravity off does not stop the body. At the -9.81 it has gained, it would sink
    // almost 2 units in the next ten steps.
    Comp<rt::Rigidbody>("Free")->SetVelocity({});
    float y = Obj("Free")->position().y;
    Step(10);
    EXPECT_NEAR(Obj("Free")->position().y, y, 1e-3f);
    // Changed while the body's own gravity is off. Switching it on again must pick up the scene's
    // present value, which is zero, and not the one from before.
    physics().SetGravity({0, 0, 0});
    Comp<rt::Rigidbody>("Free")->SetUseGravity(true);
    Step(10);
    EXPECT_NEAR(Obj("Free")->position().y, y, 1e-3f);
}

TEST_F(PhysicsTest, FrozenAxesHoldWhileTheOthersMove) {
    // The constraints come in two forms: a list with one flag for each of x, y and z, or a single
    // true that freezes all three.
    Scene(R"(
      {"name": "Slider", "position": [0, 5, 0], "components": [
         {"type": "Rigidbody", "freezePosition": [false, true, false], "freezeRotation": true}, {"type": "SphereCollider"}]},
      {"name": "Spinner", "position": [10, 5, 0], "components": [
         {"type": "Rigidbody", "useGravity": false, "freezeRotation": [true, false, true]}, {"type": "BoxCollider"}]})");
    auto* slider = Comp<rt::Rigidbody>("Slider");
    EXPECT_TRUE(slider->constraints.freezePositionY);
    EXPECT_TRUE(slider->constraints.freezeRotationZ);
    // VelocityChange ignores mass, so x gets 2 units per second and covers 2 units in the 50
    // steps. The 3 along y must be dropped by the frozen axis.
    slider->AddForce({2, 3, 0}, rt::ForceMode::VelocityChange);
    Step(50);
    EXPECT_FLOAT_EQ(Obj("Slider")->position().y, 5.0f);  // neither gravity nor the push move it up or down
    EXPECT_NEAR(Obj("Slider")->position().x, 2.0f, 0.05f);
    auto* spinner = Comp<rt::Rigidbody>("Spinner");
    spinner->AddTorque({5, 5, 5}, rt::ForceMode::VelocityChange);
    // Read before any step: the frozen axis takes no spin from the push at all, rather than losing
    // it later in the step.
    EXPECT_FLOAT_EQ(spinner->angularVelocity().x, 0.0f);
    EXPECT_FLOAT_EQ(spinner->angularVelocity().y, 5.0f);
    Step(10);
    rt::Vec3 up = Obj("Spinner")->up();
    EXPECT_NEAR(up.y, 1.0f, 1e-4f);  // turned about y only
    // Ten steps at 5 radians per second make one radian, about 57 degrees, so the 10-degree limit
    // only rules out a body that did not turn.
    EXPECT_GT(rt::Angle(Obj("Spinner")->rotation(), rt::Quat::Identity()), 10.0f);
    // Constraints changed at run time.
    rt::RigidbodyConstraints none;
    // A default set of constraints freezes nothing. In the half second that follows the slider
    // falls about 1.2, from 5 to roughly 3.8.
    slider->SetConstraints(none);
    Step(25);
    EXPECT_LT(Obj("Slider")->position().y, 4.0f);
}

TEST_F(PhysicsTest, KinematicBodyMovedByCodePushesWhatItMeets) {
    Scene(R"(
      {"name": "Pusher", "position": [-3, 1, 0], "components": [
         {"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider", "size": [1, 1, 3]}]},
      {"name": "Ball", "position": [0, 1, 0], "components": [{"type": "Rigidbody"}, {"type": "SphereCollider"}]},
      {"name": "Floor", "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]})");
    // Pushing a ball that may have gone to sleep matters here: the moving kinematic body has to
    // wake it.
    Step(60);  // the ball settles (and sleeps)
    for (int i = 0; i < 100; ++i) {
        Obj("Pusher")->Translate({0.06f, 0, 0}, rt::Space::World);  // 3 m/s
        Step();
    }
    // The pusher covers 100 * 0.06 = 6 units, from -3 to 3, and the ball it pushes must not slow
    // or lift it.
    EXPECT_NEAR(Obj("Pusher")->position().x, 3.0f, 1e-3f);
    EXPECT_FLOAT_EQ(Obj("Pusher")->position().y, 1.0f);
    // The pusher's front face ends at 3.5. A ball truly pushed has its centre half a unit beyond
    // that; one that was run through would be left behind.
    EXPECT_GT(Obj("Ball")->position().x, 3.5f);  // ahead of the pusher, not run through
    EXPECT_NEAR(Obj("Ball")->position().z, 0.0f, 0.2f);
    // Moving the floor away wakes what rests on it.
    Comp<rt::Rigidbody>("Ball")->Sleep();
    Obj("Floor")->SetPosition({0, -10, 0});
    Step(10);
    // Ten steps of free fall are about 0.2, from the resting height of 1.0 to just under 0.8. A
    // ball still asleep would hang at 1.0.
    EXPECT_LT(Obj("Ball")->position().y, 0.8f);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsTheirNamesSay) {
    Scene(R"(
      {"name": "Body", "components": [{"type": "Rigidbody", "mass": 2, "useGravity": false}, {"type": "SphereCollider"}]})");
    auto* rb = Comp<rt::Rigidbody>("Body");
    rb->AddForce({4, 0, 0}, rt::ForceMode::Impulse);  // 4 / 2 kg
    // Impulse and VelocityChange act on the velocity at once, so they can be read back without a
    // step.
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-4f);
    rb->AddForce({1, 0, 0}, rt::ForceMode::VelocityChange);
    EXPECT_NEAR(rb->velocity().x, 3.0f, 1e-4f);
    rb->AddForce({0, 100, 0}, rt::ForceMode::Force);  // 100 N on 2 kg for one step of 0.02 s
    // Force and Acceleration build up until the step uses them. 100 / 2 * 0.02 gives 1 along y; 50
    // * 0.02 also gives 1 along z, because acceleration leaves the mass out.
    rb->AddForce({0, 0, 50}, rt::ForceMode::Acceleration);
    Step();
    EXPECT_NEAR(rb->velocity().y, 1.0f, 1e-3f);
    EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-3f);
    EXPECT_NEAR(rb->velocity().x, 3.0f, 1e-3f);
}

TEST_F(PhysicsTest, BodyMovedByCodeMovesItsBody) {
    Scene(R"(
      {"name": "Crate", "components": [{"type": "Rigidbody", "useGravity": false}, {"type": "BoxCollider"}]},
      {"name": "Post", "position": [0, 0, 20], "components": [{"type": "BoxCollider"}]})");
    Step();
    rt::RaycastHit hit;
    ASSERT_TRUE(physics().Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object, Obj("Crate"));
    // Moved by code between steps: ray casts see it at once, and the step keeps it there.
    Obj("Crate")->SetPosition({7, 0, 0});
    // The crate has a body and the post is a bare static collider; the two follow their objects
    // separately, so both are moved and both are looked for.
    Obj("Post")->SetPosition({-7, 0, 0});
    EXPECT_FALSE(physics().Raycast({0, 10, 0}, {0, -1, 0}, hit));
    ASSERT_TRUE(physics().Raycast({7, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object, Obj("Crate"));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    ASSERT_TRUE(physics().Raycast({-7, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object, Obj("Post"));
    Step(5);
    // The step writes the body's place back to the object. If the move had not reached the body,
    // the crate would jump back to x = 0 here.
    EXPECT_NEAR(Obj("Crate")->position().x, 7.0f, 1e-4f);
    ASSERT_TRUE(physics().Raycast({7, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object, Obj("Crate"));
    // A moving body moves its object.
    Comp<rt::Rigidbody>("Crate")->SetVelocity({0, 0, 5});
    Step(10);
    // 5 units per second for ten steps of 0.02 is 1 unit.
    EXPECT_NEAR(Obj("Crate")->position().z, 1.0f, 1e-3f);
}

// Static colliders settle after their first step (the step no longer refreshes their bounds):
// moved by code they are met where they are now, and they leave the world cleanly.
TEST_F(PhysicsTest, SettledStaticCollidersFollowCodeAndLeaveCleanly) {
    Scene(R"(
      {"name": "Ball", "position": [20, 6, 0], "components": [
         {"type": "Rigidbody"}, {"type": "SphereCollider"}, {"type": "PhysProbe"}]},
      {"name": "Floor", "components": [{"type": "BoxCollider", "size": [4, 1, 4]}]},
      {"name": "Sensor", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]}]},
      {"name": "Other", "position": [-20, 0, 0], "components": [{"type": "BoxCollider"}]})");
    Step(3);
    // Both are put under the ball while it is still high up. A floor or sensor whose bounds stayed
    // at the origin would let the ball pass without noticing.
    Obj("Floor")->SetPosition({20, 0, 0});
    Obj("Sensor")->SetPosition({20, 2, 0});
    // The ball needs about 51 steps to fall the 5 units to its resting height, so 80 leave time to
    // settle.
    Step(80);
    EXPECT_NEAR(Obj("Ball")->position().y, 1.0f, 0.05f) << "resting on the floor where it was moved";
    // Only the enter is counted. At rest the ball's top is at 1.5, exactly level with the sensor's
    // lower face, so whether the pair has ended by then depends on tiny differences.
    EXPECT_EQ(Probe("Ball").Count("TriggerEnter:Sensor"), 1);
    engine().Destroy(Obj("Floor"));
    engine().Destroy(Obj("Sensor"));
    Step(40);
    // 40 steps of free fall are about 3 units, from 1.0 to roughly -2.
    EXPECT_LT(Obj("Ball")->position().y, -1.0f) << "the floor left the world";
    rt::RaycastHit hit;
    ASSERT_TRUE(physics().Raycast({-20, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object, Obj("Other"));
    // Its top is now at -9.5, so the ball must come to rest with its centre at -9.0.
    Obj("Other")->SetPosition({20, -10, 0});
    Step(80);
    EXPECT_NEAR(Obj("Ball")->position().y, -9.0f, 0.05f) << "a settled collider moved by code after others left";
}

// A static collider is looked at again only when something may have changed it: each way a
// scene changes one that has sat still is followed at the next step, exactly. "Box" carries a
// box (its centre raised by 0.5) and a sphere.
TEST_F(PhysicsTest, SettledStaticCollidersFollowEveryChangeOfPlaceAndShape) {
    // One way to change a settled collider, with what the world must hold one step later. The
    // defaults describe the untouched box: size 2, so half extents of 1, solid and in the world.
    struct Case {
        const char* name;
        std::function<void(rt::SceneObject* box, rt::BoxCollider* collider)> change;
        // This is the collider's centre, not the object's position, so the raised centre of 0.5
        // shows up in y in most of the rows.
        rt::Vec3 origin;  // the box's place in the world after the change
        rt::Vec3 halfExtents{1, 1, 1};
        bool inWorld = true;
        bool trigger = false;
    };
    const Case cases[] = {
        {"left alone", [this](rt::SceneObject*, rt::BoxCollider*) {}, {2, 0.5f, 0}},
        {"moved by code",
         [this](rt::SceneObject* b, rt::BoxCollider*) {
             b->SetLocalPosition({4, 0, 0});
         },
         {4, 0.5f, 0}},
        {"its parent moved",
         [this](rt::SceneObject*, rt::BoxCollider*) {
             // The box itself is not touched: its local place stays the same and only the parent's
             // move carries it from y = 0.5 to 3.5.
             Obj("Holder")->SetPosition({0, 3, 0});
         },
         {2, 3.5f, 0}},
        {"its parent turned half round",
         [this](rt::SceneObject*, rt::BoxCollider*) {
             // A half turn about y takes x from 2 to -2. Its components are exactly 0 and 1, so
             // the result has no rounding error and can be compared for equality.
             Obj("Holder")->SetLocalRotation({0, 1, 0, 0});
         },
         {-2, 0.5f, 0}},
        {"re-parented",
         [this](rt::SceneObject* b, rt::BoxCollider*) { b->SetParent(Obj("Other"), false); },
         {12, 0.5f, 0}},
        {"re-parented where it was, then its new parent moved",
         [this](rt::SceneObject* b, rt::BoxCollider*) {
             // Without the second argument the box keeps its world place, x = 2; with false, as in
             // the row before, it keeps its local place and lands at 10 + 2 = 12.
             b->SetParent(Obj("Other"));
             // The step lets the collider settle under its new parent, so that the following move
             // can be noticed only through the new link.
             Step();
             Obj("Other")->SetPosition({10, 0, 4});
         },
         {2, 0.5f, 4}},
        {"scaled",
         [this](rt::SceneObject* b, rt::BoxCollider*) {
             // The scale applies to the centre as well as to the size: 0.5 becomes 1 and the half
             // extents become 2.
             b->SetLocalScale({2, 2, 2});
         },
         {2, 1, 0},
         {2, 2, 2}},
        {"its parent scaled",
         [this](rt::SceneObject*, rt::BoxCollider*) {
             // The parent's x scale moves the box from 2 to 4 and widens it, while y and z keep
             // their sizes.
             Obj("Holder")->SetLocalScale({2, 1, 1});
         },
         {4, 0.5f, 0},
         {2, 1, 1}},
        {"resized",
         [this](rt::SceneObject*, rt::BoxCollider* c) {
             c->SetSize({4, 2, 2});
         },
         {2, 0.5f, 0},
         {2, 1, 1}},
        {"its centre set",
         [this](rt::SceneObject*, rt::BoxCollider* c) {
             c->SetCenter({0, 1, 0});
         },
         {2, 1, 0}},
        {"switched off",
         [this](rt::SceneObject*, rt::BoxCollider* c) { c->SetEnabled(false); },
         {2, 0.5f, 0},
         {1, 1, 1},
         false},
        {"moved while switched off, then switched on",
         [this](rt::SceneObject* b, rt::BoxCollider* c) {
             c->SetEnabled(false);
             // Gives the service a step with the collider switched off, so the move happens while
             // it is out of the world. When it returns it must take its new place, 6, and not the
             // one it left from.
             Step();
             b->SetLocalPosition({6, 0, 0});
             Step();
             c->SetEnabled(true);
         },
         {6, 0.5f, 0}},
        {"its parent moved while inactive, then shown",
         [this](rt::SceneObject*, rt::BoxCollider*) {
             // The same as the row above, but through the parent: neither the box nor its collider
             // is touched directly, by the move or by the switching.
             Obj("Holder")->SetActive(false);
             Step();
             Obj("Holder")->SetPosition({0, 0, 3});
             Step();
             Obj("Holder")->SetActive(true);
         },
         {2, 0.5f, 3}},
        {"made a trigger, then moved",
         [this](rt::SceneObject* b, rt::BoxCollider* c) {
             // Becoming a trigger must not stop a static collider from being followed. The last
             // value of the row expects it to have no contact response.
             c->SetTrigger(true);
             Step();
             b->SetLocalPosition({4, 0, 0});
         },
         {4, 0.5f, 0},
         {1, 1, 1},
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded anew for each row, so that no change carries over into the next one.
        Scene(R"(
          {"name": "Holder", "children": [{"name": "Box", "position": [2, 0, 0], "components": [
             {"type": "BoxCollider", "size": [2, 2, 2], "center": [0, 0.5, 0]}, {"type": "SphereCollider"}]}]},
          {"name": "Other", "position": [10, 0, 0]})");
        rt::SceneObject* box = Obj("Holder/Box");
        auto* collider = box->GetComponent<rt::BoxCollider>();
        auto* sphere = box->GetComponent<rt::SphereCollider>();
        // Enough steps for the collider to count as having sat still; a change made right after
        // loading would be picked up anyway and prove nothing.
        Step(5);  // settled
        c.change(box, collider);
        // Exactly one step: a change noticed a step later counts as a failure.
        Step();
        const rt::physics_detail::ColliderRec* rec = collider->record;
        // The record must exist even in the row where the collider is switched off: leaving the
        // world clears inWorld but keeps the record.
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->inWorld, c.inWorld);
        // A collider outside the world has no place to compare, so the remaining checks are left
        // out for that row.
        if (!c.inWorld) continue;
        const btVector3& origin = rec->object->getWorldTransform().getOrigin();
        // Compared exactly and not with a tolerance. The numbers in the rows, such as 0.5, 2 and
        // 3.5, have exact float values.
        EXPECT_EQ(origin.x(), c.origin.x);
        EXPECT_EQ(origin.y(), c.origin.y);
        EXPECT_EQ(origin.z(), c.origin.z);
        EXPECT_EQ(rec->halfExtents.x, c.halfExtents.x);
        EXPECT_EQ(rec->halfExtents.y, c.halfExtents.y);
        EXPECT_EQ(rec->halfExtents.z, c.halfExtents.z);
        // Bullet keeps a trigger in the world as an object without contact response: overlaps are
        // still found, but nothing is pushed.
        EXPECT_EQ(rec->object->hasContactResponse(), !c.trigger);
        // The sphere on the same object follows it too, and the world meets the box there.
        const btVector3& at = sphere->record->object->getWorldTransform().getOrigin();
        // The sphere has no centre offset, so its origin is the object's position itself, without
        // the 0.5 that raises the box.
        rt::Vec3 p = box->position();
        EXPECT_EQ(at.x(), p.x);
        EXPECT_EQ(at.y(), p.y);
        EXPECT_EQ(at.z(), p.z);
        rt::RaycastHit hit;
        // Triggers are included for the row that makes the box one. The box's top lies above the
        // sphere's in every row that gets here, so the ray meets the box first.
        ASSERT_TRUE(physics().Raycast({c.origin.x, 20, c.origin.z}, {0, -1, 0}, hit, 100, true));
        EXPECT_EQ(hit.collider, collider);
        // For the untouched box this is 20 - 0.5 - 1 = 18.5.
        EXPECT_NEAR(hit.distance, 20 - c.origin.y - c.halfExtents.y, 1e-4f);
    }
}

// A trigger carried by a body follows the body: each step finds it where its object was when
// the step began (after the body's last move).
TEST_F(PhysicsTest, TriggersCarriedByAFallingBodyFollowItsEveryStep) {
    Scene(R"(
      {"name": "Crate", "position": [0, 10, 0], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}],
       "children": [{"name": "Sensor", "position": [0, 1, 0], "components": [
          {"type": "SphereCollider", "isTrigger": true, "center": [0, 0.5, 0]}]}]})");
    rt::SceneObject* sensor = Obj("Crate/Sensor");
    const rt::physics_detail::ColliderRec* rec = Comp<rt::SphereCollider>("Crate/Sensor")->record;
    for (int i = 0; i < 20; ++i) {
        // Taken before the step on purpose: the step places the trigger first and moves the crate
        // afterwards. The first round thus expects y = 10 + 1 + 0.5 = 11.5, although the crate has
        // already fallen a little when the check runs.
        rt::Vec3 p = sensor->TransformPoint({0, 0.5f, 0});
        Step();
        const btVector3& at = rec->object->getWorldTransform().getOrigin();
        EXPECT_EQ(at.x(), p.x) << "step " << i;
        EXPECT_EQ(at.y(), p.y) << "step " << i;
        EXPECT_EQ(at.z(), p.z) << "step " << i;
    }
    // The sensor starts at 11 and falls about 0.8 in 20 steps. Without this check, a crate that
    // never moved would pass the loop as well.
    EXPECT_LT(sensor->position().y, 10.5f) << "it fell";
}

TEST_F(PhysicsTest, AddedAtRunTimeWithFieldsSetAfterwards) {
    Scene(R"({"name": "Ground", "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]})");
    rt::SceneObject* o = engine().CreateObject("Runtime");
    o->SetPosition({0, 4, 0});
    auto* box = o->AddComponent<rt::BoxCollider>();
    // A plain field, set after the component was added and without a setter. The box must still
    // enter the simulation with this size, as the resting height below shows.
    box->size = {2, 2, 2};
    auto* rb = o->AddComponent<rt::Rigidbody>();
    rb->mass = 3;
    Step(100);
    EXPECT_NEAR(o->position().y, 1.5f, 0.05f);  // a 2-unit box resting on the ground's top at 0.5
    // The mass, too, was assigned after the body's component was added. Both sides do the same
    // float division, so they can be compared exactly.
    EXPECT_EQ(static_cast<btRigidBody*>(rb->body)->getInvMass(), btScalar(1.0f / 3.0f));
    // A copy of the live object gets bodies of its own.
    rt::SceneObject* copy = engine().Instantiate(o, {5, 4, 0}, rt::Quat::Identity());
    // A copy that took over the pointer would share one body with the original, and the two
    // objects would pull each other about.
    EXPECT_NE(copy->GetComponent<rt::Rigidbody>()->body, rb->body);
    Step(100);
    EXPECT_NEAR(copy->position().x, 5.0f, 0.05f);
    EXPECT_NEAR(copy->position().y, 1.5f, 0.05f);
    // The original must not have been moved by the making or the landing of its copy.
    EXPECT_NEAR(o->position().x, 0.0f, 0.05f);
}

// ---- ray casts ------------------------------------------------------------------------------

TEST_F(PhysicsTest, RaycastHitsTheNearestColliderWithinItsDistance) {
    Scene(R"(
      {"name": "Far", "position": [0, 0, 10], "components": [{"type": "BoxCollider"}]},
      {"name": "Near", "position": [0, 0, 5], "components": [{"type": "SphereCollider", "radius": 1}]},
      {"name": "Ghost", "position": [0, 0, 2], "components": [{"type": "BoxCollider", "isTrigger": true}]})");
    rt::RaycastHit hit;
    // The ghost at z = 2 is nearest but is a trigger, so it is passed over. The near sphere's
    // surface lies at 5 - 1 = 4.
    ASSERT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.object, Obj("Near"));
    EXPECT_EQ(hit.collider, Comp<rt::SphereCollider>("Near"));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    // Triggers only when asked.
    ASSERT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, true));
    EXPECT_EQ(hit.object, Obj("Ghost"));
    EXPECT_NEAR(hit.distance, 1.5f, 1e-4f);
    // Within the distance only.
    EXPECT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, 1}, hit, 4.01f));
    // The surface is 4 away, so 4.01 reaches it and 3.99 falls short. A miss also clears the hit,
    // so the object from the earlier cast does not linger.
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, 1}, hit, 3.99f));
    EXPECT_EQ(hit.object, nullptr);
    // Past the sphere's side the box behind it.
    ASSERT_TRUE(physics().Raycast({0, 0.9f, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object, Obj("Near"));
    // Starts behind the sphere, whose far side is at z = 6, and runs just inside the box's half
    // width of 0.5. The box's face at 9.5 is 2.5 away.
    ASSERT_TRUE(physics().Raycast({0.49f, 0, 7}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object, Obj("Far"));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
    // Rays that start inside a collider do not see it.
    EXPECT_TRUE(physics().Raycast({0, 0, 5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object, Obj("Far"));
    // Scaled and turned colliders.
    Obj("Far")->SetLocalScale({4, 4, 4});
    // Scaled to a half size of 2 and turned by 45 degrees, the box points an edge at the ray, 2 *
    // sqrt(2) = 2.83 in front of its centre.
    Obj("Far")->SetEulerAngles({0, 45, 0});
    // Aimed 0.1 beside the edge, where the sloping face lies 0.1 further back: 3 + 0.1 - 2.83 =
    // 0.27. A ray straight at the edge could go to either face.
    ASSERT_TRUE(physics().Raycast({0.1f, 0, 7}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 3.1f - 2.0f * std::sqrt(2.0f), 1e-3f);
}

TEST_F(PhysicsTest, CapsuleHeightChangedAtRunTime) {
    Scene(R"(
      {"name": "Pillar", "components": [{"type": "CapsuleCollider", "radius": 0.5, "height": 2}]},
      {"name": "Rider", "position": [5, 0, 0], "components": [
         {"type": "Rigidbody", "isKinematic": true}, {"type": "CapsuleCollider", "radius": 0.5, "height": 2}]},
      {"name": "Lying", "position": [10, 0, 0], "components": [
         {"type": "CapsuleCollider", "radius": 0.5, "height": 4, "direction": 0}]})");
    rt::RaycastHit hit;
    ASSERT_TRUE(physics().Raycast({0, 10, 0}, {0, -1, 0}, hit));
    // The height includes the round ends, so a capsule of height 2 has its top at y = 1.
    EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);
    ASSERT_TRUE(physics().Raycast({5, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);
    auto* pillar = Comp<rt::CapsuleCollider>("Pillar");
    auto* rider = Comp<rt::CapsuleCollider>("Rider");
    pillar->SetHeight(4);
    rider->SetHeight(6);
    // With height 6 and its centre at 1 the rider reaches from -2 to 4. The casts from above and
    // from below then give 6 and 8, which checks height and centre together.
    rider->SetCenter({0, 1, 0});
    Step();
    ASSERT_TRUE(physics().Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);
    ASSERT_TRUE(physics().Raycast({5, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 6.0f, 1e-4f);
    ASSERT_TRUE(physics().Raycast({5, -10, 0}, {0, 1, 0}, hit));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);
    // The Bullet shape follows too.
    auto* shape = static_cast<btCapsuleShape*>(pillar->shape);
    // Bullet's half height covers only the straight part between the round ends: (4 - 2 * 0.5) / 2
    // = 1.5.
    EXPECT_NEAR(shape->getHalfHeight(), 1.5f, 1e-5f);
    // Lying along x: 4 long, 1 thick.
    ASSERT_TRUE(physics().Raycast({20, 0, 0}, {-1, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);
    ASSERT_TRUE(physics().Raycast({11.9f, 10, 0}, {0, -1, 0}, hit));
    // At x = 11.9 the ray meets the round end, whose centre is at 11.5. The surface there is 0.3
    // high, so the distance is 9.7; a flat-ended shape would give 9.5.
    EXPECT_GT(hit.distance, 9.5f);
    EXPECT_FALSE(physics().Raycast({12.1f, 10, 0}, {0, -1, 0}, hit));
}

TEST_F(PhysicsTest, WorldHeaderMapsBulletObjectsToColliders) {
    Scene(R"(
      {"name": "Car", "components": [{"type": "Rigidbody"}],
       "children": [{"name": "Body", "components": [{"type": "BoxCollider", "size": [2, 1, 4]}]}]},
      {"name": "Pad", "position": [0, 0, 10], "components": [{"type": "SphereCollider"}]})");
    auto& w = physics().impl();
    btRigidBody* car = w.BodyOf(Comp<rt::Rigidbody>("Car"));
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(car->isInWorld());
    // The number picks a child shape of the body. The answer is the object that carries that
    // collider, Car/Body, while RigidbodyOf leads to the object above it.
    EXPECT_EQ(w.ObjectOf(car, 0), Obj("Car/Body"));
    EXPECT_EQ(w.ColliderOf(car, 0), Comp<rt::BoxCollider>("Car/Body"));
    EXPECT_EQ(w.RigidbodyOf(car), Comp<rt::Rigidbody>("Car"));
    int found = 0;
    // Counts rather than stops at the first match, so a static collider added to the world twice
    // would be caught.
    for (int i = 0; i < w.world->getNumCollisionObjects(); ++i) {
        btCollisionObject* o = w.world->getCollisionObjectArray()[i];
        if (w.ObjectOf(o) == Obj("Pad")) ++found;
    }
    EXPECT_EQ(found, 1);
}

// ---- 2D -------------------------------------------------------------------------------------

TEST_F(PhysicsTest, TwoDimensionalBodiesFallSpinAndFollowCode) {
    Scene(R"(
      {"name": "Disc", "position": [0, 10, 3], "components": [{"type": "Rigidbody2D"}, {"type": "CircleCollider2D"}]},
      {"name": "Still", "position": [5, 10, 0], "components": [{"type": "Rigidbody2D", "gravityScale": 0}, {"type": "CircleCollider2D"}]},
      {"name": "Kin", "position": [10, 10, 0], "components": [{"type": "Rigidbody2D", "isKinematic": true}, {"type": "CircleCollider2D"}]})");
    auto* still = Comp<rt::Rigidbody2D>("Still");
    // The 2D spin is in degrees per second, so one second turns the body by 90 degrees about z.
    still->SetAngularVelocity(90);
    Step(50);
    EXPECT_NEAR(Obj("Disc")->position().y, 10.0f - 0.5f * 9.81f, 0.3f);
    EXPECT_FLOAT_EQ(Obj("Disc")->position().z, 3.0f);  // z stays
    EXPECT_FLOAT_EQ(Obj("Still")->position().y, 10.0f);
    EXPECT_NEAR(still->angularVelocity(), 90.0f, 1e-3f);
    EXPECT_NEAR(Obj("Still")->eulerAngles().z, 90.0f, 0.5f);
    EXPECT_FLOAT_EQ(Obj("Kin")->position().y, 10.0f);
    // Moved by code, then by its velocity.
    Obj("Kin")->SetPosition({20, 0, 0});
    Comp<rt::Rigidbody2D>("Kin")->SetVelocity({1, 0});
    Step(50);
    // Its velocity moves a kinematic body too: from the place set by code, 20, one unit per second
    // for one second leads to 21.
    EXPECT_NEAR(Obj("Kin")->position().x, 21.0f, 1e-3f);
    // 21.2 lies within the circle around 21 but outside one left at 20, so the query has to see
    // the body's present place.
    EXPECT_EQ(physics2D().OverlapPoint({21.2f, 0}), Comp<rt::CircleCollider2D>("Kin"));
}

TEST_F(PhysicsTest, OverlapPointFindsTheTopmostCircle) {
    Scene(R"(
      {"name": "Back", "position": [0, 0, 1], "components": [{"type": "CircleCollider2D", "radius": 1}]},
      {"name": "Front", "position": [0.5, 0, 0], "scale": [2, 2, 1], "components": [{"type": "CircleCollider2D", "radius": 0.5}]},
      {"name": "Off", "position": [0, 5, 0], "components": [{"type": "CircleCollider2D", "radius": 0.5, "offset": [2, 0]}]})");
    // Both circles cover the origin. The one with the smaller z wins, here 0 against 1.
    EXPECT_EQ(physics2D().OverlapPoint({0, 0}), Comp<rt::CircleCollider2D>("Front"));
    EXPECT_EQ(physics2D().OverlapPoint({-0.8f, 0}), Comp<rt::CircleCollider2D>("Back"));
    // 0.9 from the front circle's centre at 0.5: inside the scaled radius of 1, outside the plain
    // 0.5, and beyond the back circle altogether.
    EXPECT_EQ(physics2D().OverlapPoint({1.4f, 0}), Comp<rt::CircleCollider2D>("Front"));  // radius scaled to 1
    EXPECT_EQ(physics2D().OverlapPoint({3, 3}), nullptr);
    EXPECT_EQ(physics2D().OverlapPoint({2, 5}), Comp<rt::CircleCollider2D>("Off"));
    // The object stands here, but its offset puts the circle 2 units to the side.
    EXPECT_EQ(physics2D().OverlapPoint({0, 5}), nullptr);
    // No step runs between the changes and the queries from here on, so OverlapPoint must work
    // from the objects' present state.
    Obj("Front")->SetActive(false);
    EXPECT_EQ(physics2D().OverlapPoint({0, 0}), Comp<rt::CircleCollider2D>("Back"));
    Obj("Back")->SetPosition({10, 0, 1});
    EXPECT_EQ(physics2D().OverlapPoint({0, 0}), nullptr);
    EXPECT_EQ(physics2D().OverlapPoint({10, 0}), Comp<rt::CircleCollider2D>("Back"));
}

// ---- taps -----------------------------------------------------------------------------------

constexpr const char* kTapScene = R"(
  {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
  {"name": "Crate", "position": [-3, 0, 0], "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "PhysProbe"}]},
  {"name": "Coin", "position": [3, 0, 0], "components": [{"type": "CircleCollider2D", "radius": 0.5}, {"type": "PhysProbe"}]},
  {"name": "Nothing", "components": [{"type": "PhysProbe"}]})";

TEST_F(PhysicsTest, TapReachesA3DColliderAnd2DColliderAndMissesBetween) {
    Scene(kTapScene);
    // The crate's collider is a trigger, which shows that taps reach triggers, unlike a ray cast
    // with its default arguments.
    TapWorld({-3, 0, 0});
    EXPECT_EQ(Probe("Crate").events, std::vector<std::string>{"Tap"});
    EXPECT_TRUE(Probe("Coin").events.empty());
    TapWorld({3, 0, 0});
    EXPECT_EQ(Probe("Coin").events, std::vector<std::string>{"Tap"});
    // The origin is where "Nothing" stands. It has a script but no collider, so it must not be
    // tapped; the next tap passes 2 units above the crate.
    TapWorld({0, 0, 0});
    TapWorld({-3, 2, 0});
    EXPECT_EQ(Probe("Crate").Count("Tap"), 1);
    EXPECT_EQ(Probe("Coin").Count("Tap"), 1);
    EXPECT_TRUE(Probe("Nothing").events.empty());
    // A touch that begins is a press too; the pointer and the finger it mirrors count once.
    auto* in = engine().Get<rt::Input>();
    rt::Vec3 s = rt::Camera::main(engine())->WorldToScreenPoint({3, 0, 0});
    in->QueueTouch(1, rt::TouchPhase::Began, {s.x, s.y});
    Step();
    in->QueueTouch(1, rt::TouchPhase::Ended, {s.x, s.y});
    Step();
    // One more than before, not two: the touch also moves the pointer, and counting both would
    // have given 3 here.
    EXPECT_EQ(Probe("Coin").Count("Tap"), 2);
    TapWorld({3, 0, 0});
    EXPECT_EQ(Probe("Coin").Count("Tap"), 3);
}

TEST_F(PhysicsTest, TapGoesToTheNearerOf3DAnd2D) {
    Scene(R"(
      {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographic": true}]},
      {"name": "Board", "position": [0, 0, 2], "components": [{"type": "BoxCollider", "size": [4, 4, 1]}, {"type": "PhysProbe"}]},
      {"name": "Piece", "position": [0, 0, 0], "components": [{"type": "CircleCollider2D"}, {"type": "PhysProbe"}]},
      {"name": "Under", "position": [0, 0, 5], "components": [{"type": "CircleCollider2D", "radius": 3}, {"type": "PhysProbe"}]})");
    // At this point all three lie on one line of sight. The camera at z = -10 meets the piece at 0
    // before the board's face at 1.5 and the large circle at 5. Being orthographic, it shows the
    // same x at every depth, so the taps below can be placed by x alone.
    TapWorld({0, 0, 0});
    EXPECT_EQ(Probe("Piece").Count("Tap"), 1);  // in front of the board
    EXPECT_EQ(Probe("Board").Count("Tap"), 0);
    TapWorld({1.5f, 0, 0});
    EXPECT_EQ(Probe("Board").Count("Tap"), 1);  // beside the piece: the board, in front of the big circle
    // Beyond the board's half width of 2 but within the large circle's radius of 3.
    TapWorld({2.5f, 0, 0});
    EXPECT_EQ(Probe("Under").Count("Tap"), 1);
    EXPECT_EQ(Probe("Piece").Count("Tap"), 1);
}

TEST_F(PhysicsTest, TapUnderAUiImageIsTakenByTheUi) {
    // The shared scene has no trailing comma, so the added part begins with one. The cover's
    // anchors run from 0 to 1 with no extra size, which makes it fill the canvas.
    Scene(std::string(kTapScene) + R"(,
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
         {"name": "Cover", "components": [
            {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image"}]}]})");
    TapWorld({-3, 0, 0});
    TapWorld({3, 0, 0});
    EXPECT_TRUE(Probe("Crate").events.empty());
    EXPECT_TRUE(Probe("Coin").events.empty());
    // The canvas and the rect stay as they are. That the tap now gets through shows that it was
    // the image that took the earlier ones.
    Comp<rt::Image>("Canvas/Cover")->SetEnabled(false);
    TapWorld({-3, 0, 0});
    EXPECT_EQ(Probe("Crate").Count("Tap"), 1);
}

TEST_F(PhysicsTest, TapsSkipInactiveObjectsAndDisabledScripts) {
    Scene(kTapScene);
    Comp<PhysProbe>("Crate")->SetEnabled(false);
    TapWorld({-3, 0, 0});
    // The crate's collider is still under the pointer; only its script is off.
    EXPECT_TRUE(Probe("Crate").events.empty());
    Obj("Coin")->SetActive(false);
    TapWorld({3, 0, 0});
    // Shown again after the tap is over: the earlier press must not be delivered late, and the
    // next tap must work as usual.
    Obj("Coin")->SetActive(true);
    EXPECT_TRUE(Probe("Coin").events.empty());
    TapWorld({3, 0, 0});
    EXPECT_EQ(Probe("Coin").Count("Tap"), 1);
}

}  // namespace

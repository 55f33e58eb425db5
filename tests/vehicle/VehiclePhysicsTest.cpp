// The vehicle physics on the ray-cast vehicle, and the waypoint path mover of the passengers.
#include "Fixture.h"
#include "engine/anim/PathMover.h"
#include "engine/physics/Physics.h"
#include "engine/physics/VehiclePhysics.h"
#include "vehicle/VehicleInputStage.h"

namespace {

// Both halves of this file use it or an equally fixed step, so distances and speeds come out the
// same on every run and can be compared closely.
constexpr float kStep = 0.02f;

// A bus on a wide floor, driven through the input stage in Drive with the pedal held.
constexpr const char* kDriveScene = R"({"version":1,"objects":[
    {"name":"Floor","position":[0,-0.5,0],"components":[{"type":"BoxCollider","size":[400,1,2000]}]},
    {"name":"Bus","position":[0,1.2,-900],"components":[
        {"type":"Rigidbody","mass":1500},{"type":"BoxCollider","size":[2,1,4.5]},{"type":"VehiclePhysics"}]},
    {"name":"Controls","components":[{"type":"VehicleInputStage","vehicle":"Bus"}]}]})";

class VehiclePhysicsTest : public testing_support::EngineFixture {
protected:
    // Forward speed after `seconds` of full forward pedal, with or without sport mode.
    float SpeedAfter(float seconds, bool sport) {
        // Each call starts from a new engine and scene, so two calls in one test begin at the same
        // spot with the same state and differ only in `seconds` and `sport`.
        MakeEngine();
        LoadJson(kDriveScene);
        RunFor(1.0f, kStep);  // settles on its wheels
        auto* stage = Comp<VehicleInputStage>("Controls");
        // Drive is chosen before the pedal is pressed, and the pedal is never released, so
        // `seconds` measures acceleration from rest on settled wheels.
        stage->isDrivButtonClicked();
        if (sport) stage->SportButtonClicked();
        stage->RaceButtonClicked(1);
        RunFor(seconds, kStep);
        return Comp<rt::VehiclePhysics>("Bus")->forwardSpeed();
    }
};

TEST_F(VehiclePhysicsTest, StandsOnItsWheelsAtRest) {
    LoadJson(kDriveScene);
    RunFor(2.0f, kStep);
    auto* v = Comp<rt::VehiclePhysics>("Bus");
    EXPECT_TRUE(v->simulated());
    EXPECT_NEAR(v->forwardSpeed(), 0.0f, 0.05f);
    float y = Obj("Bus")->position().y;
    // The floor's top is at y = 0 and the bus box is 1 high, so a bus lying on its belly would
    // have its centre at 0.5. Staying under the spawn height of 1.2 shows that it did come down
    // onto its springs.
    EXPECT_GT(y, 0.5f);  // held up by the wheels, not lying on the floor
    EXPECT_LT(y, 1.2f);
}

TEST_F(VehiclePhysicsTest, PedalDrivesForwardAndReverseDrivesBack) {
    EXPECT_GT(SpeedAfter(2.0f, false), 5.0f);

    MakeEngine();
    LoadJson(kDriveScene);
    RunFor(1.0f, kStep);
    auto* stage = Comp<VehicleInputStage>("Controls");
    stage->ReverseButtonClicked();
    stage->RaceButtonClicked(1);
    RunFor(2.0f, kStep);
    float speed = Comp<rt::VehiclePhysics>("Bus")->forwardSpeed();
    EXPECT_LT(speed, -1.0f);
    // The reverse limit is compared as a negative speed, with 0.5 of slack for overshoot. The
    // check above it proves that the bus really moved backwards.
    EXPECT_GE(speed, -Comp<rt::VehiclePhysics>("Bus")->maxReverseSpeed - 0.5f);
}

TEST_F(VehiclePhysicsTest, SportPresetIsFelt) {
    float normalEarly = SpeedAfter(2.0f, false);
    float sportEarly = SpeedAfter(2.0f, true);
    EXPECT_GT(sportEarly, normalEarly);  // pulls harder

    // Twelve seconds is long enough for both presets to reach their limit. Even at 55 the bus
    // covers at most 660 units, and it has 1900 of floor ahead of it, from z = -900 to 1000.
    float normalTop = SpeedAfter(12.0f, false);
    float sportTop = SpeedAfter(12.0f, true);
    EXPECT_NEAR(normalTop, 40.0f, 1.0f);  // held at the normal top speed
    EXPECT_NEAR(sportTop, 55.0f, 1.0f);
}

TEST_F(VehiclePhysicsTest, DisabledVehicleBrakesToAStop) {
    LoadJson(kDriveScene);
    RunFor(1.0f, kStep);
    auto* stage = Comp<VehicleInputStage>("Controls");
    stage->isDrivButtonClicked();
    stage->RaceButtonClicked(1);
    RunFor(2.0f, kStep);
    auto* v = Comp<rt::VehiclePhysics>("Bus");
    // The stop below proves nothing unless the bus was moving first, so a slow bus ends the test
    // here.
    ASSERT_GT(v->forwardSpeed(), 5.0f);
    // The pedal is still held in the input stage, so this also shows that disabled controls win
    // over a pressed pedal.
    v->SetControlsEnabled(false);
    RunFor(4.0f, kStep);
    EXPECT_NEAR(v->forwardSpeed(), 0.0f, 0.1f);
}

TEST_F(VehiclePhysicsTest, ResetStandsItUprightAtRest) {
    LoadJson(kDriveScene);
    RunFor(0.5f, kStep);
    rt::SceneObject* bus = Obj("Bus");
    bus->SetEulerAngles({10, 45, 170});
    Comp<rt::Rigidbody>("Bus")->SetVelocity({3, 0, 3});
    // The bus may still be settling after half a second, so its height is read right before the
    // reset and the lift is measured from that value.
    float y = bus->position().y;
    auto* v = Comp<rt::VehiclePhysics>("Bus");
    v->ResetVehicle();
    // No frame runs after the reset, so these checks see what the call itself did, before physics
    // can move the bus. The heading and the vertical speed are left unchecked.
    EXPECT_FLOAT_EQ(bus->position().y, y + rt::VehiclePhysics::kResetLift);
    rt::Vec3 e = bus->eulerAngles();
    EXPECT_NEAR(e.x, 0.0f, 1e-3f);
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(v->forwardSpeed(), 0.0f);
    rt::Vec3 vel = Comp<rt::Rigidbody>("Bus")->velocity();
    EXPECT_FLOAT_EQ(vel.x, 0.0f);
    EXPECT_FLOAT_EQ(vel.z, 0.0f);
}

// ---- path mover ----

class PathMoverTest : public testing_support::EngineFixture {};

constexpr float kWalkDt = 0.1f;  // 0.25 units a frame at 2.5 units per second

TEST_F(PathMoverTest, WalksThePathOnlyWhileSwitchedOn) {
    LoadJson(R"({"version":1,"objects":[
        {"name":"Corner","position":[0,0,2]},
        {"name":"Walker","components":[{"type":"PathMover","speed":2.5,
            "waypoints":["Corner"],"positions":[[9,9,9]]}]}]})");
    auto* mover = Comp<rt::PathMover>("Walker");
    rt::SceneObject* walker = Obj("Walker");
    // The scene gives no "enabled" key, so the mover starts switched off and these frames must
    // leave the walker at the origin.
    Frames(5, kWalkDt);
    EXPECT_EQ(walker->position(), (rt::Vec3{0, 0, 0}));
    mover->SetEnabled(true);  // waypoint objects take the place of the positions
    Frame(kWalkDt);
    // One step straight along +z shows that Corner is the target; heading for (9,9,9) would have
    // changed x and y too.
    EXPECT_EQ(walker->position(), (rt::Vec3{0, 0, 0.25f}));
    mover->SetEnabled(false);
    Frames(5, kWalkDt);
    EXPECT_EQ(walker->position(), (rt::Vec3{0, 0, 0.25f}));
}

TEST_F(PathMoverTest, PassesWaypointsInOrderAndStopsAtTheLast) {
    LoadJson(R"({"version":1,"objects":[
        {"name":"Walker","components":[{"type":"PathMover","enabled":true,"speed":2.5,
            "positions":[[0,0,1],[2,0,1]]}]}]})");
    auto* mover = Comp<rt::PathMover>("Walker");
    rt::SceneObject* walker = Obj("Walker");
    Frame(kWalkDt);
    EXPECT_EQ(walker->position(), (rt::Vec3{0, 0, 0.25f}));
    EXPECT_NEAR(walker->eulerAngles().y, 0.0f, 1e-3f);  // facing its way (+z)
    // Four frames of 0.25 cover the unit to the first waypoint, and the index moves on in the same
    // frame that reaches it.
    Frames(3, kWalkDt);
    EXPECT_EQ(walker->position(), (rt::Vec3{0, 0, 1}));
    EXPECT_EQ(mover->currentWaypoint(), 1);
    Frame(kWalkDt);
    EXPECT_EQ(walker->position(), (rt::Vec3{0.25f, 0, 1}));
    EXPECT_NEAR(walker->eulerAngles().y, 90.0f, 1e-3f);
    // With the frame above this makes 13 steps, 3.25 units of walking for a leg of 2, so the
    // walker must stop exactly on the last point and not run past it.
    Frames(12, kWalkDt);
    EXPECT_EQ(walker->position(), (rt::Vec3{2, 0, 1}));
    EXPECT_TRUE(mover->finished());
}

}  // namespace

// The speed readout: the publisher stores the driven vehicle's forward speed for the chosen
// unit after each physics step, and SpeedMeter shows three times its size, truncated.
#include "Fixture.h"
#include "level/Keys.h"
#include "engine/physics/Physics.h"
#include "engine/physics/VehiclePhysics.h"
#include "vehicle/SpeedMeter.h"
#include "vehicle/SpeedPublisher.h"

namespace {

constexpr float kStep = 0.02f;

// A chassis floating free (no gravity, nothing under its wheels) keeps the speed it is given.
constexpr const char* kScene = R"({"version":1,"objects":[
    {"name":"Bus","components":[{"type":"Rigidbody","mass":1500,"useGravity":false},
                                {"type":"VehiclePhysics"}]},
    {"name":"Publisher","components":[{"type":"SpeedPublisher","vehicle":"Bus"}]},
    {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
        {"name":"Speed","components":[{"type":"UiRect"},{"type":"Text"}]},
        {"name":"Unit","components":[{"type":"UiRect"},{"type":"Text","text":"SPEED"}]}]},
    {"name":"Meter","components":[{"type":"SpeedMeter","busSpeedText":"Canvas/Speed","unitText":"Canvas/Unit"}]}]})";

class SpeedTest : public testing_support::EngineFixture {
protected:
    // unit -1: none stored (a new profile).
    void Drive(int unit, float forwardSpeed) {
        if (unit >= 0) store().SetInt(keys::kMatricsControl, unit);
        LoadJson(kScene);
        Frame(kStep);
        Comp<rt::Rigidbody>("Bus")->SetVelocity({0, 0, forwardSpeed});
        Frame(kStep);  // published after the physics step
        Frame(kStep);  // shown
    }
    const std::string& Label() { return Comp<rt::Text>("Canvas/Speed")->text; }
    const std::string& Unit() { return Comp<rt::Text>("Canvas/Unit")->text; }
};

TEST_F(SpeedTest, LabelShowsThreeTimesTheStoredSpeedInTheChosenUnit) {
    struct Case {
        int unit;
        float speed;
        float stored;
        const char* shown;
        const char* unitName;
    };
    for (const Case& c : {Case{SpeedPublisher::kUnitKmh, 10.0f, 10.0f, "30", "km/h"},
                          Case{SpeedPublisher::kUnitMph, 10.0f, 6.0f, "18", "mph"},
                          Case{SpeedPublisher::kUnitKmh, -4.0f, -4.0f, "12", "km/h"},  // reversing
                          Case{SpeedPublisher::kUnitKmh, 3.3f, 3.3f, "9", "km/h"},     // 9.9 truncated
                          Case{-1, 10.0f, 10.0f, "30", "km/h"},                        // a new profile
                          Case{0, 10.0f, 10.0f, "30", "km/h"}}) {                      // a stored 0
        SCOPED_TRACE(std::to_string(c.unit) + " " + c.shown);
        MakeEngine();
        Drive(c.unit, c.speed);
        EXPECT_FLOAT_EQ(store().GetFloat(keys::kBusSpeed), c.stored);
        EXPECT_EQ(Label(), c.shown);
        EXPECT_EQ(Unit(), c.unitName);
        EXPECT_FLOAT_EQ(Comp<SpeedMeter>("Meter")->BusSpeed, std::fabs(c.stored) * 3.0f);
    }
}

TEST_F(SpeedTest, NeedleAngleFollowsTheShownSpeed) {
    Drive(SpeedPublisher::kUnitKmh, 10.0f);
    EXPECT_FLOAT_EQ(Comp<SpeedMeter>("Meter")->finalAngle, -24.0f);  // -0.8 degrees per unit shown
}

TEST_F(SpeedTest, AnUnknownUnitStoresNothingAndTheLastSpeedStays) {
    Drive(3, 10.0f);
    EXPECT_FALSE(store().HasKey(keys::kBusSpeed));
    EXPECT_EQ(Label(), "0");
    EXPECT_EQ(Unit(), "SPEED");  // the scene's caption: no unit is shown for an unknown one

    MakeEngine();
    store().SetFloat(keys::kBusSpeed, 5.0f);  // from an earlier level
    Drive(3, 10.0f);
    EXPECT_FLOAT_EQ(store().GetFloat(keys::kBusSpeed), 5.0f);
    EXPECT_EQ(Label(), "15");
}

TEST_F(SpeedTest, PublisherFollowsTheSelectedVehicleWhenNoneIsSet) {
    store().SetInt(keys::kMatricsControl, SpeedPublisher::kUnitKmh);
    LoadJson(R"({"version":1,"objects":[
        {"name":"Bus1","components":[{"type":"Rigidbody","useGravity":false},{"type":"VehiclePhysics"}]},
        {"name":"Bus2","components":[{"type":"Rigidbody","useGravity":false},{"type":"VehiclePhysics"}]},
        {"name":"Publisher","components":[{"type":"SpeedPublisher"}]}]})");
    auto* manager = engine().Get<rt::VehicleManager>();
    manager->vehicles = {Comp<rt::VehiclePhysics>("Bus1"), Comp<rt::VehiclePhysics>("Bus2")};
    manager->SelectVehicle(1);
    Frame(kStep);
    Comp<rt::Rigidbody>("Bus1")->SetVelocity({0, 0, 2});
    Comp<rt::Rigidbody>("Bus2")->SetVelocity({0, 0, 7});
    Frame(kStep);
    EXPECT_FLOAT_EQ(store().GetFloat(keys::kBusSpeed), 7.0f);
}

}  // namespace

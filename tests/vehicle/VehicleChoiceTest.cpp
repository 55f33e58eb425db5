// The vehicle choice: the "Cars" group's vehicles are collected in scene order, all hidden and
// disabled, and the one stored as "SelectedBus" is shown, selected and followed.
#include <algorithm>
#include <cmath>

#include "Fixture.h"
#include "level/Keys.h"
#include "engine/anim/FollowCamera.h"
#include "engine/physics/VehiclePhysics.h"

namespace {

constexpr const char* kScene = R"({"version":1,"objects":[
    {"name":"Camera","components":[{"type":"FollowCamera"}]},
    {"name":"Cars","tag":"Cars","children":[
        {"name":"Car1","components":[{"type":"VehiclePhysics"}]},
        {"name":"Car2","components":[{"type":"VehiclePhysics"}]},
        {"name":"Car3","components":[{"type":"VehiclePhysics"}]},
        {"name":"Car4","components":[{"type":"VehiclePhysics"}]},
        {"name":"Car5","components":[{"type":"VehiclePhysics"}]}]},
    {"name":"Choice","components":[{"type":"VehicleChoice"}]}]})";

class VehicleChoiceTest : public testing_support::EngineFixture {
protected:
    // Which of the five cars are shown after the choice, in order.
    std::vector<bool> Shown() {
        std::vector<bool> out;
        for (int i = 1; i <= 5; ++i) out.push_back(Obj("Cars/Car" + std::to_string(i))->activeSelf());
        return out;
    }
    rt::VehicleManager& manager() { return *engine().Get<rt::VehicleManager>(); }
};

TEST_F(VehicleChoiceTest, StoredChoiceIsShownSelectedAndFollowed) {
    struct Case {
        int stored;  // 0: never stored
        int chosen;  // index of the car driven
    };
    for (const Case& c : {Case{0, 0}, Case{3, 2}, Case{5, 4}, Case{9, 0}, Case{-2, 0}}) {
        SCOPED_TRACE(c.stored);
        MakeEngine();
        if (c.stored != 0) store().SetInt(keys::kSelectedBus, c.stored);
        LoadJson(kScene);
        Frame(0.02f);
        std::vector<bool> expected(5, false);
        expected[size_t(c.chosen)] = true;
        EXPECT_EQ(Shown(), expected);
        ASSERT_EQ(manager().vehicles.size(), 5u);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(manager().vehicles[size_t(i)], Comp<rt::VehiclePhysics>("Cars/Car" + std::to_string(i + 1)));
        EXPECT_EQ(manager().selectedIndex(), c.chosen);
        rt::VehiclePhysics* driven = manager().selected();
        ASSERT_NE(driven, nullptr);
        EXPECT_TRUE(driven->controlsEnabled());
        EXPECT_EQ(Comp<rt::FollowCamera>("Camera")->target(), driven->object());
    }
}

TEST_F(VehicleChoiceTest, VehiclesNotChosenAreBrakedWithTheirControlsOff) {
    store().SetInt(keys::kSelectedBus, 2);
    LoadJson(kScene);
    Frame(0.02f);
    auto* parked = Comp<rt::VehiclePhysics>("Cars/Car1");
    EXPECT_FALSE(parked->controlsEnabled());
    EXPECT_FLOAT_EQ(parked->throttleInput(), 0.0f);
    EXPECT_FLOAT_EQ(parked->brakeInput(), 1.0f);
    parked->SetInput(0.5f, 1, 0, 0);  // ignored
    EXPECT_FLOAT_EQ(parked->throttleInput(), 0.0f);
    EXPECT_FLOAT_EQ(parked->brakeInput(), 1.0f);
}

}  // namespace

namespace {

// The driving levels as the game ships them: every bus stands on the one start spot, and the
// chosen one settles there without a jolt, however the others were placed.
class VehicleStartTest : public testing_support::EngineFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(VehicleStartTest, TheChosenBusSettlesSmoothlyAtItsStart) {
    for (int bus = 1; bus <= 4; ++bus) {
        SCOPED_TRACE("bus " + std::to_string(bus));
        MakeEngine();
        store().SetInt(keys::kSelectedBus, bus);
        LoadScene(GetParam());
        rt::SceneObject* chosen = Obj("Cars/Bus" + std::to_string(bus));
        ASSERT_NE(chosen, nullptr);
        const rt::Vec3 start = chosen->position();
        float low = start.y, high = start.y, drift = 0;
        for (int i = 0; i < 100; ++i) {  // two seconds
            Frame(0.02f);
            rt::Vec3 p = chosen->position();
            low = std::min(low, p.y);
            high = std::max(high, p.y);
            drift = std::max(drift, std::hypot(p.x - start.x, p.z - start.z));
        }
        // It rises smoothly onto its springs and stays there: no sinking, no bounce above its
        // rest height, no push along the road.
        const float rest = chosen->position().y;
        EXPECT_GT(low, start.y - 0.05f) << "sank";
        EXPECT_LT(high - rest, 0.05f) << "thrown up";
        EXPECT_LT(drift, 0.1f) << "pushed along the road";
    }
}

// A stored choice with no bus of its own (a value the garage never writes) shows and drives
// the first bus: the roster on the same group agrees with the vehicle choice.
TEST_P(VehicleStartTest, AChoiceWithNoBusShowsAndDrivesTheFirst) {
    for (int stored : {7, 0, -1, 5}) {
        SCOPED_TRACE("SelectedBus " + std::to_string(stored));
        MakeEngine();
        store().SetInt(keys::kSelectedBus, stored);
        LoadScene(GetParam());
        Frame(0.02f);
        for (int bus = 1; bus <= 4; ++bus)
            EXPECT_EQ(Obj("Cars/Bus" + std::to_string(bus))->activeSelf(), bus == 1) << "bus " << bus;
        rt::VehicleManager& manager = *engine().Get<rt::VehicleManager>();
        EXPECT_EQ(manager.selectedIndex(), 0);
        ASSERT_NE(manager.selected(), nullptr);
        EXPECT_TRUE(manager.selected()->controlsEnabled());
    }
}

INSTANTIATE_TEST_SUITE_P(DrivingLevels, VehicleStartTest, ::testing::Values("Level4", "Level7", "Level10"));

}  // namespace

// The vehicle choice: the "Cars" group's vehicles are collected in scene order, all hidden and
// disabled, and the one stored as "SelectedBus" is shown, selected and followed.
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

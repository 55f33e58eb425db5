// The parking bays: an intermediate bay switched on by its approach volume, the final bay that
// waits for the level clock, the passengers' end points, and the hand-backs by mode.
#include "Fixture.h"
#include "level/GameplayScript.h"
#include "level/Keys.h"
#include "engine/anim/Animation.h"
#include "engine/anim/PathMover.h"
#include "engine/physics/Physics.h"
#include "vehicle/FinalPositionScript.h"
#include "vehicle/ParkingPositionScript.h"
#include "vehicle/PassengerEndPosition.h"
#include "vehicle/PassengerEndPositionFinalPosition.h"
#include "vehicle/parkingon.h"

namespace {

// Fifty frames a second, so the final bay's 1.5 s wait is exactly 75 frames.
constexpr float kDt = 0.02f;
// The values stored under keys::kModeSelection. The bay's set-up logs the same number, which the
// tests look for as "0" or "1".
constexpr int kFreeMode = 0, kCareerMode = 1;

// Returns P1 to P3 joined by commas, without the surrounding brackets, so that both kinds of bay
// can paste it into their own children array.
std::string Passengers() {
    std::string out;
    for (int i = 1; i <= 3; ++i) {
        if (i > 1) out += ",";
        out += R"({"name":"P)" + std::to_string(i) +
               R"(","tag":"passengers","components":[{"type":"BoxCollider","isTrigger":true},
                 {"type":"PathMover","positions":[[0,0,50]]},{"type":"Animator"}]})";
    }
    return out;
}

// An intermediate bay: its first child is a marker, then the approach volume and the
// passengers. Bays sit far apart and away from the vehicle, so nothing overlaps by itself.
std::string Bay(const std::string& name, int x) {
    // The parking script starts disabled, and the approach volume has to enable it. The quarter
    // turn differs from the vehicle's starting rotation, so a test can tell that parking has
    // turned it.
    return R"({"name":")" + name + R"(","position":[)" + std::to_string(x) + R"(,0,40],"rotation":[0,90,0],
        "components":[{"type":"ParkingPositionScript","enabled":false,"MainCamera":"MainCamera",
            "ParkingCamera":"ParkingCamera","Buses":["Bus"],"FinalPosition":"Final"}],
        "children":[{"name":"Marker"},
                    {"name":"Approach","components":[{"type":"parkingon"}]},
                    {"name":"Characters","children":[)" +
           Passengers() + "]}]}";
}

class ParkingTest : public testing_support::EngineFixture {
protected:
    // `bays`: the names of the intermediate bays under "Bays".
    void Load(int mode, const std::vector<std::string>& bays, bool finalShown = false) {
        // The mode is stored before the scene is loaded, so it is already there when the scripts
        // start.
        store().SetInt(keys::kModeSelection, mode);
        std::string list;
        // The bays stand at x = 100, 200, 300 in list order, with commas only between them. An
        // empty list gives a valid, empty children array.
        for (size_t i = 0; i < bays.size(); ++i) list += (i ? "," : "") + Bay(bays[i], 100 * int(i + 1));
        LoadJson(R"({"version":1,"objects":[
            {"name":"GameController","components":[{"type":"GameplayScript","LevelTime":60,
                "Timebar":"Timebar","parkingPosParent":"Bays"}]},
            {"name":"Timebar","active":false},
            {"name":"MainCamera"}, {"name":"ParkingCamera","active":false},
            {"name":"Bus","tag":"Player","position":[0,1,0],"components":[
                {"type":"Rigidbody","useGravity":false},{"type":"BoxCollider"}]},
            {"name":"Bays","children":[)" +
                 list + R"(]},
            {"name":"Final","active":)" +
                 std::string(finalShown ? "true" : "false") + R"(,
             "position":[-80,0,60],"rotation":[0,180,0],
             "components":[{"type":"FinalPositionScript","MainCamera":"MainCamera",
                "ParkingCamera":"ParkingCamera","Buses":["Bus"],"Characters":"Final/Characters"}],
             "children":[{"name":"Marker"},{"name":"Characters","active":false,"children":[)" +
                 Passengers() + R"(]}]},
            {"name":"EndPoint","components":[{"type":"PassengerEndPosition"}]},
            {"name":"FinalEndPoint","components":[{"type":"PassengerEndPositionFinalPosition"}]}]})");
        // Lets the scripts start before their components are looked up and the tests call into
        // them.
        Frame(kDt);
        bus = Comp<rt::BoxCollider>("Bus");
        level = Comp<GameplayScript>("GameController");
    }
    // The vehicle drives in through a bay's approach volume and into the bay.
    void ArriveAt(const std::string& bay) {
        // The trigger handlers are called directly, so the vehicle does not move here. The order
        // matters: the approach volume enables the bay, the frame runs its set-up, and only then
        // does an entry count. Parking itself starts on the next frame, which the caller has to
        // run.
        Comp<parkingon>("Bays/" + bay + "/Approach")->OnTriggerEnter(*bus);
        Frame(kDt);  // the bay's set-up
        Comp<ParkingPositionScript>("Bays/" + bay)->OnTriggerEnter(*bus);
    }
    void PassengerArrives(const std::string& at, const std::string& passenger) {
        auto* collider = Comp<rt::BoxCollider>(passenger);
        // Any name other than "EndPoint" is taken for the final end point. The two have different
        // script types, so each needs its own lookup.
        if (at == "EndPoint")
            Comp<PassengerEndPosition>(at)->OnTriggerEnter(*collider);
        else
            Comp<PassengerEndPositionFinalPosition>(at)->OnTriggerEnter(*collider);
    }
    // The vehicle counts as held while its body is kinematic, that is, while forces do not move
    // it.
    bool Held() { return Comp<rt::Rigidbody>("Bus")->isKinematic; }
    // False both for a hidden object and for one that is gone, so tests that mean removal compare
    // Obj with nullptr instead. It reads the object's own switch and ignores hidden parents.
    bool Shown(const std::string& path) { return Obj(path) && Obj(path)->activeSelf(); }

    rt::BoxCollider* bus = nullptr;
    GameplayScript* level = nullptr;
};

// ---- intermediate bay ----

TEST_F(ParkingTest, ApproachVolumeArmsTheBay) {
    Load(kCareerMode, {"Bay1"});
    auto* bay = Comp<ParkingPositionScript>("Bays/Bay1");
    // An entry before the approach volume has been crossed must leave no trace, or the bay would
    // park the vehicle as soon as it is enabled.
    bay->OnTriggerEnter(*bus);  // switched off: not armed yet
    Frame(kDt);
    EXPECT_FALSE(bay->isInParkingPosition);
    EXPECT_FALSE(bay->isReadyTostartParking);
    // The count is static and shared by all bays. A leftover value other than zero makes the reset
    // visible.
    ParkingPositionScript::PassengerCount = 5;
    ArriveAt("Bay1");
    EXPECT_TRUE(bay->enabled());
    EXPECT_TRUE(bay->isInParkingPosition);
    EXPECT_EQ(ParkingPositionScript::PassengerCount, 0);  // reset by the set-up
    EXPECT_TRUE(log().Contains("1"));                     // the mode
}

// One frame after the entry does the whole of parking: it places and holds the vehicle, swaps the
// cameras, hides the marker and sets the three passengers walking.
TEST_F(ParkingTest, ParkingStartsOnTheFirstFrameInside) {
    Load(kCareerMode, {"Bay1"});
    ArriveAt("Bay1");
    auto* bay = Comp<ParkingPositionScript>("Bays/Bay1");
    Frame(kDt);
    EXPECT_TRUE(bay->isReadyTostartParking);
    EXPECT_FALSE(bay->isparking);
    rt::SceneObject* b = Obj("Bus");
    EXPECT_FLOAT_EQ(b->position().x, 100.0f);
    // Only x and z come from the bay. The height stays the vehicle's own 1, although the bay lies
    // at 0.
    EXPECT_FLOAT_EQ(b->position().y, 1.0f);
    EXPECT_FLOAT_EQ(b->position().z, 40.0f);
    EXPECT_NEAR(b->eulerAngles().y, 90.0f, 1e-3f);  // the bay's own rotation
    EXPECT_TRUE(Held());
    EXPECT_FALSE(Shown("MainCamera"));
    EXPECT_TRUE(Shown("ParkingCamera"));
    EXPECT_FALSE(Shown("Bays/Bay1/Marker"));
    for (int i = 1; i <= 3; ++i) {
        std::string p = "Bays/Bay1/Characters/P" + std::to_string(i);
        EXPECT_TRUE(Comp<rt::PathMover>(p)->enabled());
        EXPECT_TRUE(Comp<rt::Animator>(p)->GetBool("walk"));
    }
    // Leaving the volume once parked changes nothing.
    bay->OnTriggerExit(*bus);
    Frames(5, kDt);
    // The exit clears this flag, but the hold and the parking camera no longer depend on it.
    EXPECT_FALSE(bay->isInParkingPosition);
    EXPECT_TRUE(Held());
    EXPECT_TRUE(Shown("ParkingCamera"));
}

// The hand-back takes two steps. The end point counts and hides the passenger at once, and the bay
// notices on the next frame, frees the vehicle, restores the camera, starts the clock, shows the
// final bay and removes itself.
TEST_F(ParkingTest, FirstPassengerHandsBack) {
    Load(kCareerMode, {"Bay1"});
    ArriveAt("Bay1");
    Frame(kDt);
    // Cleared by hand, so that finding it true below can only be the work of the hand-back.
    GameplayScript::istimestart = false;
    PassengerArrives("EndPoint", "Bays/Bay1/Characters/P2");
    EXPECT_EQ(ParkingPositionScript::PassengerCount, 1);
    EXPECT_FALSE(Shown("Bays/Bay1/Characters/P2"));
    Frame(kDt);
    EXPECT_FALSE(Held());
    EXPECT_TRUE(Shown("MainCamera"));
    EXPECT_FALSE(Shown("ParkingCamera"));
    EXPECT_TRUE(Shown("Timebar"));
    EXPECT_TRUE(GameplayScript::istimestart);
    EXPECT_TRUE(Shown("Final"));
    EXPECT_EQ(Obj("Bays/Bay1"), nullptr);  // removed at the end of the frame
}

// With the bay gone, a further arrival has nothing left to hand back and may only raise the count.
TEST_F(ParkingTest, LaterPassengersOnlyCount) {
    Load(kCareerMode, {"Bay1"});
    ArriveAt("Bay1");
    Frame(kDt);
    PassengerArrives("EndPoint", "Bays/Bay1/Characters/P1");
    Frame(kDt);  // handed back; the bay is gone, its passengers with it
    // The clock and the main camera are set to the opposite of what a hand-back leaves, so a
    // second one would show.
    GameplayScript::istimestart = false;
    Obj("MainCamera")->SetActive(false);
    rt::SceneObject* other = engine().CreateObject("Walker");
    other->SetTag("passengers");
    auto* walker = other->AddComponent<rt::BoxCollider>();
    // P1 has already made the count 1, so the walker brings it to 2 and then 3.
    for (int expected : {2, 3}) {
        Comp<PassengerEndPosition>("EndPoint")->OnTriggerEnter(*walker);
        // The end point hides each arrival, so the walker is shown again before its next one.
        other->SetActive(true);
        Frame(kDt);
        EXPECT_EQ(ParkingPositionScript::PassengerCount, expected);
    }
    EXPECT_FALSE(GameplayScript::istimestart);
    EXPECT_FALSE(Shown("MainCamera"));
}

// The count goes from 0 to 2 before the bay gets a frame to look at it. A bay that waited for
// exactly 1 would never hand back and would hold the vehicle for good.
TEST_F(ParkingTest, TwoPassengersInOneStepStillHandBack) {
    Load(kCareerMode, {"Bay1"});
    ArriveAt("Bay1");
    Frame(kDt);
    PassengerArrives("EndPoint", "Bays/Bay1/Characters/P1");
    PassengerArrives("EndPoint", "Bays/Bay1/Characters/P2");
    Frame(kDt);
    EXPECT_EQ(ParkingPositionScript::PassengerCount, 2);
    EXPECT_FALSE(Held());
    EXPECT_EQ(Obj("Bays/Bay1"), nullptr);
}

// Both bays are enabled and see the same static count, so the count alone cannot decide which one
// hands back. A bay in which no vehicle has parked must ignore the arrival.
TEST_F(ParkingTest, OnlyTheParkedBayHandsBack) {
    Load(kCareerMode, {"Bay1", "Bay2"});
    Comp<parkingon>("Bays/Bay2/Approach")->OnTriggerEnter(*bus);  // Bay2 armed, never entered
    ArriveAt("Bay1");
    Frame(kDt);
    PassengerArrives("EndPoint", "Bays/Bay1/Characters/P1");
    Frame(kDt);
    EXPECT_EQ(Obj("Bays/Bay1"), nullptr);
    ASSERT_NE(Obj("Bays/Bay2"), nullptr);
    EXPECT_FALSE(Comp<ParkingPositionScript>("Bays/Bay2")->isPassengerIsInTheBus);
}

// The other bays are hidden on arrival, before the frame that starts parking: these checks run
// straight after ArriveAt.
TEST_F(ParkingTest, FreeModeArrivalHidesTheOtherBays) {
    Load(kFreeMode, {"Bay1", "Bay2", "Bay3"});
    ArriveAt("Bay2");
    EXPECT_TRUE(log().Contains("0"));
    EXPECT_FALSE(Shown("Bays/Bay1"));
    EXPECT_TRUE(Shown("Bays/Bay2"));
    EXPECT_FALSE(Shown("Bays/Bay3"));
}

// The same arrival in career mode leaves the neighbouring bay as it was.
TEST_F(ParkingTest, CareerModeArrivalKeepsTheOtherBays) {
    Load(kCareerMode, {"Bay1", "Bay2"});
    ArriveAt("Bay2");
    EXPECT_TRUE(Shown("Bays/Bay1"));
    EXPECT_TRUE(Shown("Bays/Bay2"));
}

// ---- final bay ----

TEST_F(ParkingTest, FinalBayWaitsForTheClock) {
    // The final bay is shown from the start here. By default it is hidden until an intermediate
    // bay hands back.
    Load(kCareerMode, {}, true);
    auto* bay = Comp<FinalPositionScript>("Final");
    EXPECT_TRUE(bay->isfinal);
    GameplayScript::istimestart = false;
    // The vehicle enters only once, while the clock is stopped. The bay has to remember that
    // entry, since no second one follows when the clock starts.
    bay->OnTriggerEnter(*bus);
    EXPECT_TRUE(log().Contains("final"));
    Frames(10, kDt);
    EXPECT_FALSE(bay->isReadyTostartParking);
    EXPECT_FALSE(Held());
    GameplayScript::istimestart = true;
    Frame(kDt);
    EXPECT_TRUE(bay->isReadyTostartParking);
    EXPECT_FALSE(bay->isfinal);
    EXPECT_FALSE(GameplayScript::istimestart);  // the clock stops
    EXPECT_TRUE(Held());
    EXPECT_FLOAT_EQ(Obj("Bus")->position().x, -80.0f);
    EXPECT_FLOAT_EQ(Obj("Bus")->position().z, 60.0f);
    EXPECT_NEAR(Obj("Bus")->eulerAngles().y, 180.0f, 1e-3f);
    EXPECT_TRUE(Shown("ParkingCamera"));
    EXPECT_FALSE(Shown("Final/Marker"));
}

// The delay counts from the frame that starts parking. 74 frames make 1.48 s with the passengers
// still hidden and their movers off, and the 75th reaches 1.5 s, when they appear and walk.
TEST_F(ParkingTest, FinalBayOpensTheDoorsAfterASecondAndAHalf) {
    Load(kCareerMode, {}, true);
    Comp<FinalPositionScript>("Final")->OnTriggerEnter(*bus);
    Frame(kDt);  // parking starts
    Frames(74, kDt);
    EXPECT_FALSE(Shown("Final/Characters"));
    EXPECT_FALSE(Comp<rt::PathMover>("Final/Characters/P1")->enabled());
    Frame(kDt);  // 1.5 s
    EXPECT_TRUE(Shown("Final/Characters"));
    EXPECT_TRUE(Comp<rt::PathMover>("Final/Characters/P1")->enabled());
    EXPECT_TRUE(Comp<rt::Animator>("Final/Characters/P3")->GetBool("walk"));
}

// Shares the scene and helpers of ParkingTest and adds the steps that the three outcomes below
// have in common.
class FinalHandBackTest : public ParkingTest {
protected:
    // Parks at the final bay, with these bays left, and lets the first passenger arrive.
    void ParkAndHandBack(int mode, const std::vector<std::string>& bays) {
        Load(mode, bays, true);
        // Hidden bays still count as left. Hiding them first means that one found shown later was
        // offered by the hand-back.
        for (const auto& b : bays) Obj("Bays/" + b)->SetActive(false);
        // 12 is neither zero nor the full 60, so a refilled clock can be told from one left alone.
        level->currentTime = 12;
        Comp<FinalPositionScript>("Final")->OnTriggerEnter(*bus);
        // 1.6 s outlasts the 1.5 s delay, so the passengers are out before one of them arrives.
        RunFor(1.6f, kDt);
        PassengerArrives("FinalEndPoint", "Final/Characters/P1");
        EXPECT_EQ(FinalPositionScript::PassengerCount, 1);
        Frame(kDt);
    }
};

// With no bay under "Bays", the hand-back completes the level and the stored level total becomes
// 2. The vehicle and cameras are released as in the other outcomes.
TEST_F(FinalHandBackTest, LevelCompleteWhenNoBayIsLeft) {
    ParkAndHandBack(kCareerMode, {});
    EXPECT_TRUE(GameplayScript::isGameComplete);
    EXPECT_EQ(store().GetInt(keys::kTotalLevels), 2);
    EXPECT_FALSE(Held());
    EXPECT_TRUE(Shown("MainCamera"));
    EXPECT_FALSE(Shown("ParkingCamera"));
    EXPECT_EQ(Obj("Final"), nullptr);
}

// Career mode offers one bay at a time, the first under "Bays". The clock goes from 12 back to the
// scene's LevelTime of 60 but does not run yet, and its bar stays hidden.
TEST_F(FinalHandBackTest, CareerModeRefillsTheClockAndOffersTheFirstBay) {
    ParkAndHandBack(kCareerMode, {"Bay1", "Bay2"});
    EXPECT_FALSE(GameplayScript::isGameComplete);
    EXPECT_FLOAT_EQ(level->currentTime, 60.0f);
    EXPECT_FALSE(Shown("Timebar"));
    EXPECT_FALSE(GameplayScript::istimestart);  // stays stopped
    EXPECT_TRUE(Shown("Bays/Bay1"));
    EXPECT_FALSE(Shown("Bays/Bay2"));
    EXPECT_FALSE(Held());
    EXPECT_TRUE(Shown("MainCamera"));
    EXPECT_EQ(Obj("Final"), nullptr);
}

// Free mode offers all the bays at once and sets the clock running with the 12 s it had, with no
// refill.
TEST_F(FinalHandBackTest, FreeModeRestartsTheClockAndOffersEveryBay) {
    ParkAndHandBack(kFreeMode, {"Bay1", "Bay2"});
    EXPECT_FALSE(GameplayScript::isGameComplete);
    EXPECT_TRUE(GameplayScript::istimestart);
    EXPECT_FLOAT_EQ(level->currentTime, 12.0f);
    EXPECT_TRUE(Shown("Bays/Bay1"));
    EXPECT_TRUE(Shown("Bays/Bay2"));
    EXPECT_EQ(Obj("Final"), nullptr);
}

// ---- the whole route ----

TEST_F(ParkingTest, IntermediateBayThenFinalBayCompletesTheLevel) {
    // The final bay starts hidden here, so it can only be reached through the first bay's
    // hand-back.
    Load(kCareerMode, {"Bay1"});
    ArriveAt("Bay1");
    Frame(kDt);
    PassengerArrives("EndPoint", "Bays/Bay1/Characters/P1");
    Frame(kDt);
    ASSERT_TRUE(Shown("Final"));
    // The final bay has only just been shown, so it needs a frame to set itself up before the
    // vehicle enters.
    Frame(kDt);  // the final bay's set-up
    Comp<FinalPositionScript>("Final")->OnTriggerEnter(*bus);
    RunFor(1.6f, kDt);
    PassengerArrives("FinalEndPoint", "Final/Characters/P2");
    Frame(kDt);
    // The first bay removed itself at its hand-back, so none is left and the final bay completes
    // the level even in career mode.
    EXPECT_TRUE(GameplayScript::isGameComplete);
    EXPECT_EQ(store().GetInt(keys::kTotalLevels), 2);
}

}  // namespace

// The driving controls: the steering wheel, the input stage's pedals, gears, sport mode, tilt,
// reset and the standard pedal mapping handed to the vehicle each physics step.
#include "Fixture.h"
#include "level/Keys.h"
#include "engine/anim/Animation.h"
#include "engine/input/Input.h"
#include "engine/physics/VehiclePhysics.h"
#include "vehicle/SteeringWheel.h"
#include "vehicle/VehicleInputStage.h"

namespace {

constexpr float kStep = 0.02f;

// The wheel image is 200 px square in the middle of a 960 x 540 screen: centre (480, 270).
constexpr const char* kScene = R"({"version":1,"objects":[
    {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
        {"name":"Wheel","components":[{"type":"UiRect","sizeDelta":[200,200]},{"type":"Image"}]},
        {"name":"DriveGear"}, {"name":"ReverseGear"},
        {"name":"SteerButtons","active":false}, {"name":"WheelControls","active":false}]},
    {"name":"Lever","components":[{"type":"Animator"}]},
    {"name":"Bus","components":[{"type":"Rigidbody","mass":1500,"useGravity":false},
                                {"type":"VehiclePhysics"}]},
    {"name":"Controls","components":[{"type":"VehicleInputStage","vehicle":"Bus",
        "Drive":"Canvas/DriveGear","Reverse":"Canvas/ReverseGear","Handle":"Lever",
        "steerButtons":"Canvas/SteerButtons","steeringWheel":"Canvas/WheelControls"}]},
    {"name":"WheelScript","components":[{"type":"SteeringWheel","UI_Element":"Canvas/Wheel",
        "InputController":"Controls"}]}]})";

class DrivingControlsTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Load();
    }
    void Load() {
        LoadJson(kScene);
        Frame(kStep);
        wheel = Comp<SteeringWheel>("WheelScript");
        stage = Comp<VehicleInputStage>("Controls");
        bus = Comp<rt::VehiclePhysics>("Bus");
        input = engine().Get<rt::Input>();
    }
    SteeringWheel* wheel = nullptr;
    VehicleInputStage* stage = nullptr;
    rt::VehiclePhysics* bus = nullptr;
    rt::Input* input = nullptr;
};

// ---- steering wheel ----

TEST_F(DrivingControlsTest, WheelCentreIsTheImageCentreOnScreen) {
    EXPECT_EQ(wheel->centerPoint, (rt::Vec2{480, 270}));
}

TEST_F(DrivingControlsTest, ReleasedWheelReturnsToStraightInHalfASecond) {
    constexpr float kDt = 0.025f;  // 5 degrees a frame at 200 degrees per second
    wheel->wheelAngle = 100;
    Frames(19, kDt);
    EXPECT_FLOAT_EQ(wheel->wheelAngle, 5.0f);
    Frame(kDt);
    EXPECT_FLOAT_EQ(wheel->wheelAngle, 0.0f);
    Frames(10, kDt);
    EXPECT_FLOAT_EQ(wheel->wheelAngle, 0.0f);
    EXPECT_FLOAT_EQ(stage->MySteerInput, 0.0f);

    wheel->wheelAngle = -3;  // less than one frame's return: straight at once
    Frame(kDt);
    EXPECT_FLOAT_EQ(wheel->wheelAngle, 0.0f);
}

TEST_F(DrivingControlsTest, DraggingRoundTheWheelTurnsItAndStopsAtTheLimit) {
    input->QueuePointerDown({480, 370});  // straight up from the centre
    Frame(kStep);
    EXPECT_TRUE(wheel->wheelBeingHeld);
    input->QueuePointerMove({580, 270});  // a quarter turn clockwise
    Frame(kStep);
    EXPECT_FLOAT_EQ(wheel->wheelAngle, 90.0f);
    EXPECT_FLOAT_EQ(stage->MySteerInput, 0.45f);
    input->QueuePointerMove({580, 170});  // on round the right half
    Frame(kStep);
    EXPECT_FLOAT_EQ(wheel->wheelAngle, 135.0f);
    input->QueuePointerMove({380, 270});  // across to the left half, going up it
    Frame(kStep);
    EXPECT_FLOAT_EQ(wheel->wheelAngle, 180.0f);
    input->QueuePointerMove({380, 370});  // on past the limit: held there
    Frame(kStep);
    EXPECT_FLOAT_EQ(wheel->wheelAngle, 200.0f);
    EXPECT_FLOAT_EQ(wheel->GetClampedValue(), 1.0f);
    EXPECT_FLOAT_EQ(stage->MySteerInput, 1.0f);
    EXPECT_NEAR(Obj("Canvas/Wheel")->localEulerAngles().z, 160.0f, 1e-3f);  // turned -200 degrees
    input->QueuePointerUp({380, 270});
    Frame(kStep);
    EXPECT_FALSE(wheel->wheelBeingHeld);
}

TEST_F(DrivingControlsTest, DragsInsideTheDeadCircleMoveOnlyTheReference) {
    wheel->PressEvent({480, 370});  // angle 0
    wheel->DragEvent({490, 270});   // 10 px right of the centre: angle 90, no turn
    EXPECT_FLOAT_EQ(wheel->wheelAngle, 0.0f);
    EXPECT_FLOAT_EQ(wheel->wheelPrevAngle, 90.0f);
    wheel->DragEvent({580, 270});  // out of the circle at the same angle: no jump
    EXPECT_FLOAT_EQ(wheel->wheelAngle, 0.0f);
    wheel->DragEvent({580, 170});  // on to 135
    EXPECT_FLOAT_EQ(wheel->wheelAngle, 45.0f);
    wheel->DragEvent({480 + 14, 270 + 14});  // 19.8 px out at 45 degrees: inside, no turn
    EXPECT_FLOAT_EQ(wheel->wheelAngle, 45.0f);
    EXPECT_FLOAT_EQ(wheel->wheelPrevAngle, 45.0f);
}

// A phone turned mid-level: the wheel has moved on the screen, and a clockwise drag round
// where it now is still turns it clockwise.
TEST_F(DrivingControlsTest, WheelFollowsTheScreenAfterItChangesSize) {
    engine().SetScreenSize(1280, 720);
    Frame(kStep);
    input->QueuePointerDown({640, 460});  // straight up from the new centre (640, 360)
    Frame(kStep);
    EXPECT_NEAR(wheel->centerPoint.x, 640.0f, 1e-3f);
    EXPECT_NEAR(wheel->centerPoint.y, 360.0f, 1e-3f);
    input->QueuePointerMove({740, 360});  // a quarter turn clockwise
    Frame(kStep);
    EXPECT_NEAR(wheel->wheelAngle, 90.0f, 1e-3f);
}

TEST_F(DrivingControlsTest, WheelStopsAtMinus200TheOtherWay) {
    wheel->PressEvent({480, 370});
    wheel->DragEvent({380, 270});  // left half: counter-clockwise
    wheel->DragEvent({380, 170});
    wheel->DragEvent({580, 270});
    wheel->DragEvent({580, 370});
    EXPECT_FLOAT_EQ(wheel->wheelAngle, -200.0f);
    EXPECT_FLOAT_EQ(wheel->GetClampedValue(), -1.0f);
}

// ---- pedals and gears ----

TEST_F(DrivingControlsTest, SceneStartSetsNeutralWithTheGearsHidden) {
    EXPECT_TRUE(stage->Neutral);
    EXPECT_FALSE(stage->isDriveClicked);
    EXPECT_EQ(stage->gearState, 0);
    EXPECT_FALSE(Obj("Canvas/DriveGear")->activeSelf());
    EXPECT_FALSE(Obj("Canvas/ReverseGear")->activeSelf());
}

TEST_F(DrivingControlsTest, PedalValuesByGear) {
    struct Case {
        const char* gear;
        float pedal;
        float race;
        float throttle;
    };
    for (const Case& c : {Case{"neutral", 1, 0, 0}, Case{"drive", 1, 1, 1}, Case{"drive", 0.5f, 0.5f, 0.5f},
                          Case{"reverse", 1, -1, -1}, Case{"reverse", 0, 0, 0}}) {
        SCOPED_TRACE(std::string(c.gear) + " " + std::to_string(c.pedal));
        MakeEngine();
        Load();
        if (std::string(c.gear) == "drive") stage->isDrivButtonClicked();
        if (std::string(c.gear) == "reverse") stage->ReverseButtonClicked();
        stage->RaceButtonClicked(c.pedal);
        EXPECT_FLOAT_EQ(stage->MyRaceInput, c.race);
        Frame(kStep);
        EXPECT_FLOAT_EQ(bus->throttleInput(), c.throttle);
        EXPECT_FLOAT_EQ(bus->brakeInput(), 0.0f);
    }
}

TEST_F(DrivingControlsTest, PedalValueIsLogged) {
    stage->RaceButtonClicked(1);  // neutral
    stage->ReverseButtonClicked();
    stage->RaceButtonClicked(1);
    stage->RaceButtonClicked(0);
    stage->isDrivButtonClicked();
    stage->RaceButtonClicked(0.5f);
    EXPECT_EQ(log().Texts(), (std::vector<std::string>{"0", "Reverse", "-1", "0", "Drive", "0.5"}));
}

TEST_F(DrivingControlsTest, GearButtonsShowTheGearAndSetTheLever) {
    auto* lever = Comp<rt::Animator>("Lever");
    stage->isDrivButtonClicked();
    EXPECT_TRUE(Obj("Canvas/DriveGear")->activeSelf());
    EXPECT_FALSE(Obj("Canvas/ReverseGear")->activeSelf());
    EXPECT_TRUE(lever->GetBool("reverse"));
    EXPECT_FALSE(stage->Neutral);
    stage->ReverseButtonClicked();
    EXPECT_FALSE(Obj("Canvas/DriveGear")->activeSelf());
    EXPECT_TRUE(Obj("Canvas/ReverseGear")->activeSelf());
    EXPECT_FALSE(lever->GetBool("reverse"));
    EXPECT_FALSE(stage->isDriveClicked);
    EXPECT_FALSE(stage->Neutral);
}

TEST_F(DrivingControlsTest, TogglingGearButtonStartsWithDrive) {
    stage->ChangeGearClicked();
    EXPECT_EQ(stage->gearState, 1);
    EXPECT_TRUE(stage->isDriveClicked);
    stage->ChangeGearClicked();
    EXPECT_EQ(stage->gearState, 0);
    EXPECT_FALSE(stage->isDriveClicked);
    stage->ChangeGearClicked();
    EXPECT_TRUE(stage->isDriveClicked);
    EXPECT_EQ(log().Texts(), (std::vector<std::string>{"Drive", "Reverse", "Drive"}));
}

TEST_F(DrivingControlsTest, SportModeTwiceRestoresTheNormalPreset) {
    stage->SportButtonClicked();
    EXPECT_TRUE(stage->isSport);
    EXPECT_FLOAT_EQ(bus->maxForwardSpeed, 55.0f);
    EXPECT_FLOAT_EQ(bus->maxDriveForce, 40000.0f);
    stage->SportButtonClicked();
    EXPECT_FALSE(stage->isSport);
    EXPECT_FLOAT_EQ(bus->maxForwardSpeed, 40.0f);
    EXPECT_FLOAT_EQ(bus->maxDriveForce, 23000.0f);
}

TEST_F(DrivingControlsTest, SteeringAndHandBrakeReachTheVehicleClamped) {
    stage->SteerInput(-1.5f);
    stage->SetHandBrake(2.0f);
    Frame(kStep);
    EXPECT_FLOAT_EQ(bus->steerInput(), -1.0f);
    EXPECT_FLOAT_EQ(bus->handBrakeInput(), 1.0f);
    stage->SteerInput(0.25f);
    stage->SetHandBrake(0);
    Frame(kStep);
    EXPECT_FLOAT_EQ(bus->steerInput(), 0.25f);
    EXPECT_FLOAT_EQ(bus->handBrakeInput(), 0.0f);
}

TEST_F(DrivingControlsTest, ResetButtonAndReturnKeyResetAtTheNextStep) {
    Obj("Bus")->SetEulerAngles({0, 30, 170});  // rolled over
    stage->ResetCar();
    EXPECT_TRUE(stage->resetRequested());
    Frame(kStep);
    EXPECT_FALSE(stage->resetRequested());
    rt::Vec3 e = Obj("Bus")->eulerAngles();
    EXPECT_NEAR(e.x, 0.0f, 1e-3f);
    EXPECT_NEAR(e.y, 30.0f, 1e-3f);
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);

    Obj("Bus")->SetEulerAngles({0, 0, 90});
    input->QueueKeyDown(rt::Key::Return);
    Frame(kStep);  // seen this frame, reset at the next physics step
    Frame(kStep);
    EXPECT_NEAR(Obj("Bus")->eulerAngles().z, 0.0f, 1e-3f);
}

TEST_F(DrivingControlsTest, KeyboardAxesRampInAndOutAndTakeOverWhileTheyDrive) {
    // 0.25 s to full: 0.08 a physics step, full after 13 steps (0.26 s), at rest 13 steps after
    // the keys are let go.
    constexpr float kRampStep = kStep / VehicleInputStage::kKeyRampSeconds;
    stage->isDrivButtonClicked();
    stage->RaceButtonClicked(0.5f);
    input->QueueKeyDown(rt::Key::Left);
    input->QueueKeyDown(rt::Key::Space);
    Frame(kStep);
    EXPECT_FLOAT_EQ(bus->steerInput(), -kRampStep);  // a touch, not full lock
    EXPECT_FLOAT_EQ(bus->handBrakeInput(), kRampStep);
    EXPECT_FLOAT_EQ(bus->throttleInput(), 0.0f);  // the keys drive: the pedal held on screen waits
    Frames(5, kStep);
    EXPECT_NEAR(bus->steerInput(), -6 * kRampStep, 1e-5f);
    Frames(7, kStep);
    EXPECT_FLOAT_EQ(bus->steerInput(), -1.0f);
    EXPECT_FLOAT_EQ(bus->handBrakeInput(), 1.0f);
    input->QueueKeyUp(rt::Key::Left);
    input->QueueKeyUp(rt::Key::Space);
    Frames(12, kStep);
    EXPECT_NEAR(bus->steerInput(), -(1 - 12 * kRampStep), 1e-5f);  // easing back
    EXPECT_FLOAT_EQ(bus->throttleInput(), 0.0f);
    Frame(kStep);
    EXPECT_FLOAT_EQ(bus->steerInput(), 0.0f);
    EXPECT_FLOAT_EQ(bus->throttleInput(), 0.5f);  // the on-screen pedal again
}

TEST_F(DrivingControlsTest, TheGearShownIsTheGearTheKeysDriveIn) {
    auto shown = [&] {
        return Obj("Canvas/DriveGear")->activeSelf()     ? "Drive"
               : Obj("Canvas/ReverseGear")->activeSelf() ? "Reverse"
                                                         : "none";
    };
    stage->isDrivButtonClicked();
    input->QueueKeyDown(rt::Key::Down);  // at rest: the back key reverses
    Frames(3, kStep);
    EXPECT_LT(bus->throttleInput(), 0.0f);
    EXPECT_STREQ(shown(), "Reverse");
    EXPECT_FALSE(stage->isDriveClicked);
    EXPECT_EQ(stage->gearState, 0);
    input->QueueKeyUp(rt::Key::Down);
    input->QueueKeyDown(rt::Key::W);
    Frames(30, kStep);
    EXPECT_GT(bus->throttleInput(), 0.0f);
    EXPECT_STREQ(shown(), "Drive");
    EXPECT_TRUE(stage->isDriveClicked);
    EXPECT_EQ(stage->gearState, 1);  // the gear button goes to Reverse next
}

// ---- steering choice and tilt ----

TEST_F(DrivingControlsTest, StoredSteeringChoiceOffersItsControls) {
    struct Case {
        int stored;
        bool buttons, wheelShown, tilt;
    };
    for (const Case& c : {Case{1, true, false, false}, Case{2, false, true, false}, Case{3, false, false, true},
                          Case{0, false, false, false}}) {
        SCOPED_TRACE(c.stored);
        MakeEngine();
        store().SetInt(keys::kSteeringControls, c.stored);
        Load();
        EXPECT_EQ(Obj("Canvas/SteerButtons")->activeSelf(), c.buttons);
        EXPECT_EQ(Obj("Canvas/WheelControls")->activeSelf(), c.wheelShown);
        EXPECT_EQ(VehicleInputStage::istilt, c.tilt);
    }
}

TEST_F(DrivingControlsTest, TiltSteersWhileTiltIsChosen) {
    MakeEngine();
    store().SetInt(keys::kSteeringControls, VehicleInputStage::kSteerTilt);
    Load();
    wheel->InputController = nullptr;  // the wheel is not offered with tilt
    input->SetAcceleration({-0.4f, 0, -1});
    Frame(kStep);
    EXPECT_FLOAT_EQ(stage->MySteerInput, -0.4f);
    Frame(kStep);
    EXPECT_FLOAT_EQ(bus->steerInput(), -0.4f);
}

// ---- the standard mapping ----

TEST(StandardPedalMapping, AroundTheThresholds) {
    struct Case {
        float forward, reverse, speed;
        rt::PedalCommand out;
    };
    const Case cases[] = {
        {0.5f, 0.3f, 0.11f, {0.5f, 0.3f}},  // rolling forward: forward drives, reverse brakes
        {0.0f, 1.0f, 5.0f, {0.0f, 1.0f}},
        {0.5f, 0.3f, 0.1f, {-0.3f, 0.0f}},  // not rolling forward: reverse drives backwards
        {0.0f, 0.11f, 0.0f, {-0.11f, 0.0f}},
        {0.5f, 0.1f, 0.0f, {0.5f, 0.0f}},    // reverse at 0.1 is not pressed
        {0.5f, 0.0f, -0.11f, {0.0f, 0.5f}},  // rolling backwards: forward brakes
        {0.5f, 0.0f, -0.1f, {0.5f, 0.0f}},   // not quite: forward drives
        {0.11f, 0.0f, 0.0f, {0.11f, 0.0f}},
        {0.1f, 0.0f, 0.0f, {0.0f, 0.0f}},  // neither pressed
        {0.0f, 0.0f, -3.0f, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.forward << " " << c.reverse << " " << c.speed);
        EXPECT_EQ(rt::StandardPedalMapping(c.forward, c.reverse, c.speed), c.out);
    }
}

}  // namespace

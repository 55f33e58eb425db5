#include "engine/anim/FollowCamera.h"

#include "Fixture.h"

namespace {

class FollowCameraTest : public testing_support::EngineFixture {};

TEST_F(FollowCameraTest, TakesUpANewTargetAtOnceThenGlidesBehindIt) {
    LoadJson(R"({"version": 1, "objects": [
      {"name": "Camera", "components": [{"type": "FollowCamera", "distance": 4, "height": 2, "damping": 8}]},
      {"name": "Runner", "position": [0, 0, 10]}]})");
    auto* camera = Comp<rt::FollowCamera>("Camera");
    Frame(0.0625f);
    EXPECT_EQ(Obj("Camera")->position(), (rt::Vec3{}));  // no target: it stands still

    camera->SetTarget(Obj("Runner"));
    Frame(0.0625f);
    EXPECT_EQ(Obj("Camera")->position(), (rt::Vec3{0, 2, 6}));

    Obj("Runner")->SetPosition({0, 0, 18});  // wanted place (0, 2, 14): half the way at 8/s
    Frame(0.0625f);
    EXPECT_NEAR(Obj("Camera")->position().z, 10.0f, 1e-4f);
    EXPECT_NEAR(Obj("Camera")->forward().z, 0.97f, 0.01f);

    engine().SetTimeScale(0);  // frozen with the game
    Frame(0.0625f);
    EXPECT_NEAR(Obj("Camera")->position().z, 10.0f, 1e-4f);
}

// A target the camera carries moves with it: the camera looks at where the move left it.
TEST_F(FollowCameraTest, LooksAtACarriedTargetWhereItsOwnMoveTookIt) {
    LoadJson(R"({"version": 1, "objects": [
      {"name": "Camera", "components": [{"type": "FollowCamera", "distance": 4, "height": 2}],
       "children": [{"name": "Spot", "position": [0, 0, 10]}]}]})");
    Comp<rt::FollowCamera>("Camera")->SetTarget(Obj("Camera/Spot"));
    Frame(0.0625f);
    EXPECT_EQ(Obj("Camera")->position(), (rt::Vec3{0, 2, 6}));  // the spot's wanted place, at once
    EXPECT_EQ(Obj("Camera/Spot")->position(), (rt::Vec3{0, 2, 16}));
    EXPECT_NEAR(Obj("Camera")->forward().y, 0.0f, 1e-6f);  // level, at the spot as it is now
    EXPECT_NEAR(Obj("Camera")->forward().z, 1.0f, 1e-6f);
}

}  // namespace

// The smooth follow camera: its choice of target, the first frame after a reset, slow and fast
// targets, and aiming above the centre of mass.
#include "Fixture.h"
#include "level/Keys.h"
#include "engine/physics/Physics.h"
#include "vehicle/CamSmoothFollow.h"

namespace {

constexpr float kDt = 0.02f;

class CamSmoothFollowTest : public testing_support::EngineFixture {
protected:
    void Load(const std::string& cameraFields = "", const std::string& targetRotation = "[0,0,0]") {
        LoadJson(R"({"version":1,"objects":[
            {"name":"Bus1","rotation":)" +
                 targetRotation + R"(},
            {"name":"Bus2"}, {"name":"Bus3"}, {"name":"Bus4"}, {"name":"Other"},
            {"name":"Camera","components":[{"type":"CamSmoothFollow","target":"Other",
                "target1":"Bus1","target2":"Bus2","target3":"Bus3","target4":"Bus4")" +
                 cameraFields + R"(}]}]})");
        cam = Comp<CamSmoothFollow>("Camera");
        camera = Obj("Camera");
    }
    CamSmoothFollow* cam = nullptr;
    rt::SceneObject* camera = nullptr;
};

TEST_F(CamSmoothFollowTest, StoredSelectionPicksTheTarget) {
    struct Case {
        int stored;
        const char* target;
    };
    for (const Case& c : {Case{0, "Bus1"}, Case{3, "Bus3"}, Case{4, "Bus4"}, Case{7, "Other"}}) {
        SCOPED_TRACE(c.stored);
        MakeEngine();
        store().SetInt(keys::kSelectedBus, c.stored == 0 ? 1 : c.stored);
        Load();
        Frame(kDt);
        EXPECT_EQ(cam->target, Obj(c.target));
    }
}

TEST_F(CamSmoothFollowTest, FirstFrameStartsFromTheTargetsHeading) {
    // Camera and target both face +x; the target stands still. Starting from the target's
    // heading, the camera stays behind it instead of swinging round.
    Load("", "[0,90,0]");
    camera->SetEulerAngles({0, 90, 0});
    Frame(kDt);
    EXPECT_NEAR(camera->eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_NEAR(camera->position().x, -10.0f, 1e-4f);
    EXPECT_NEAR(camera->position().z, 0.0f, 1e-4f);
    EXPECT_NEAR(camera->position().y, 0.2f, 1e-5f);  // 4 % of the way up to 5 in one 0.02 s frame
    Frames(50, kDt);
    EXPECT_NEAR(camera->eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_NEAR(camera->position().x, -10.0f, 1e-4f);
}

TEST_F(CamSmoothFollowTest, HeadingFollowsOnlyARealMove) {
    struct Case {
        const char* name;
        float speed;  // target's speed along +x, units per second
        bool followVelocity;
        bool turns;
    };
    for (const Case& c :
         {Case{"slow", 0.9f, true, false}, Case{"fast", 5.0f, true, true}, Case{"own heading", 5.0f, false, false}}) {
        SCOPED_TRACE(c.name);
        MakeEngine();
        Load(c.followVelocity ? "" : R"(,"followVelocity":false)");
        rt::SceneObject* bus = Obj("Bus1");
        Frame(kDt);  // reset: heading 0, the target's own
        for (int i = 0; i < 25; ++i) {
            bus->SetPosition(bus->position() + rt::Vec3{c.speed * kDt, 0, 0});
            Frame(kDt);
        }
        float heading = camera->eulerAngles().y;
        if (heading > 180) heading -= 360;
        if (c.turns) {
            EXPECT_GT(heading, 1.0f);
        } else {
            EXPECT_NEAR(heading, 0.0f, 1e-3f);
            EXPECT_NEAR(camera->position().z, -10.0f, 1e-3f);
        }
    }
}

TEST_F(CamSmoothFollowTest, AimsAboveTheCentreOfMass) {
    LoadJson(R"({"version":1,"objects":[
        {"name":"Bus","scale":[2,2,2],"components":[{"type":"Rigidbody","useGravity":false,"centerOfMass":[0,1,0]}]},
        {"name":"Camera","components":[{"type":"CamSmoothFollow","target":"Bus","height":4}]}]})");
    Frame(kDt);
    // Aim point: the centre of mass, 1 up in the body's unscaled frame (so 1 up in the world
    // whatever the target's scale), plus half the height: (0, 3, 0).
    camera = Obj("Camera");
    rt::Vec3 toAim = (rt::Vec3{0, 3, 0} - camera->position()).Normalized();
    rt::Vec3 f = camera->forward();
    EXPECT_NEAR(f.x, toAim.x, 1e-4f);
    EXPECT_NEAR(f.y, toAim.y, 1e-4f);
    EXPECT_NEAR(f.z, toAim.z, 1e-4f);
}

TEST_F(CamSmoothFollowTest, FrozenGameHoldsTheCameraStill) {
    // A bus whose centre of mass sits off its middle, as after the fail dialog froze the game:
    // the camera's own heading is tilted by that aim, and must not walk it round while frozen.
    LoadJson(R"({"version":1,"objects":[
        {"name":"Bus","components":[{"type":"Rigidbody","useGravity":false,"centerOfMass":[1.5,0.5,2]}]},
        {"name":"Camera","components":[{"type":"CamSmoothFollow","target":"Bus"}]}]})");
    camera = Obj("Camera");
    Frames(20, kDt);
    engine().SetTimeScale(0);
    Obj("Bus")->SetPosition({3, 0, 0});  // even a target moved while frozen
    const rt::Vec3 p = camera->position();
    const rt::Quat r = camera->rotation();
    Frames(100, kDt);
    EXPECT_EQ(camera->position(), p);
    EXPECT_EQ(camera->rotation(), r);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

}  // namespace

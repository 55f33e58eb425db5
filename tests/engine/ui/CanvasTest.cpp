// A canvas's units on the screen: by the screen-match rule, or kept in an orthographic camera's
// world when the canvas follows one.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "engine/core/Camera.h"
#include "engine/ui/Ui.h"

namespace {

class CanvasTest : public testing_support::EngineFixture {};

TEST_F(CanvasTest, FollowsTheCameraSizeInPlaceOfTheScreenMatch) {
    LoadJson(R"({"version":1,"objects":[
        {"name":"Cam","components":[{"type":"Camera","orthographic":true,"orthographicSize":5}]},
        {"name":"Plain","components":[{"type":"Canvas"}]},
        {"name":"Follows","components":[{"type":"Canvas","followCamera":"Cam","followSize":5}]}]})");
    auto* plain = Comp<rt::Canvas>("Plain");
    auto* follows = Comp<rt::Canvas>("Follows");
    auto* cam = Comp<rt::Camera>("Cam");
    struct Case {
        int w, h;
        float cameraSize, plainScale, followScale;
    };
    // 960 x 540 reference. Wider than 16:9 both go by the height; narrower, the plain canvas
    // goes by the width while the follower stays with the camera's world.
    const Case cases[] = {
        {1920, 1080, 5, 2, 2},
        {2532, 1170, 5, 1170.0f / 540, 1170.0f / 540},
        {2048, 1536, 5, 2048.0f / 960, 1536.0f / 540},
        {2048, 1536, 5.4f, 2048.0f / 960, 1536.0f / 540 * 5 / 5.4f},
    };
    for (const Case& k : cases) {
        engine().SetScreenSize(k.w, k.h);
        cam->orthographicSize = k.cameraSize;
        EXPECT_FLOAT_EQ(plain->ScaleFactor(), k.plainScale) << k.w << "x" << k.h;
        EXPECT_FLOAT_EQ(follows->ScaleFactor(), k.followScale) << k.w << "x" << k.h << " at " << k.cameraSize;
    }
    // A perspective camera has no world size on the screen: the screen match holds.
    cam->orthographic = false;
    EXPECT_FLOAT_EQ(follows->ScaleFactor(), 2048.0f / 960);
}

}  // namespace

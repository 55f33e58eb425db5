// Replay files: malformed ones are refused with a line naming the event; good ones drive input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Fixture.h"
#include <fstream>

#include "app/Replay.h"
#include "app/Session.h"
#include "engine/store/Store.h"
#include "engine/services/Adverts.h"
#include "engine/input/Input.h"
#include "vehicle/DrivingKeys.h"

namespace {

// Feeds replay text to app::Replay and checks what comes out: the exact error for a malformed
// file, or the effect on a running engine for a valid one. The refused cases stop at Parse. The
// session test goes through a file on disk and needs Open before Play. The drive tests parse once,
// then for each frame call ApplyFrame and only then Frame, so the frame's events are in place when
// the engine steps. The last test covers the writing side, where a recording must land under a
// fresh name. Each test builds its own objects, so the order they run in does not matter.
struct BadReplay {
    const char* text;
    const char* error;
};

class BadReplayTest : public ::testing::TestWithParam<BadReplay> {};

// Parse gets the text itself; "r.json" is just the label that must head the message. The whole
// message is compared, so rewording one, or checking fields in another order, fails a case here.
TEST_P(BadReplayTest, IsRefusedWithALineNamingTheEvent) {
    app::Replay r;
    std::string err;
    EXPECT_FALSE(r.Parse(GetParam().text, "r.json", err));
    EXPECT_EQ(err, GetParam().error);
}

// Several numbers are picked to slip through a careless conversion. 4294967296 is 2^32 and becomes
// 0 when cut to 32 bits, which would pass as finger 0, so the range must be checked before
// narrowing. 18446744073709551615 turns into -1 as a signed 64-bit value, while
// 9223372036854775807 still fits one and must fail on the limit itself. 3000000000 is above the
// 32-bit maximum of 2147483647. An event without a readable frame is named by index alone; later
// errors add its type and frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadReplayTest,
    ::testing::Values(
        BadReplay{"not json", "r.json: not a replay (expected a JSON object)"},
        BadReplay{R"({"dt": 0.02, "events": []})", "r.json: /version: expected 1"},
        BadReplay{R"({"version": 1, "dt": 0, "events": []})",
                  "r.json: /dt: expected a frame time in seconds from 0.0001 to 1"},
        BadReplay{R"({"version": 1, "dt": 1e-20, "events": []})",
                  "r.json: /dt: expected a frame time in seconds from 0.0001 to 1"},
        BadReplay{R"({"version": 1, "dt": 1e-9, "events": []})",
                  "r.json: /dt: expected a frame time in seconds from 0.0001 to 1"},
        BadReplay{R"({"version": 1, "dt": 1.0000001, "events": []})",
                  "r.json: /dt: expected a frame time in seconds from 0.0001 to 1"},
        BadReplay{
            R"({"version": 1, "dt": 0.02, "events": [{"frame": 18446744073709551615, "type": "tap", "path": "A"}]})",
            "r.json: event 0: \"frame\" is beyond the last frame a replay may have, 1000000000"},
        BadReplay{R"({"version": 1, "dt": 0.02, "frames": 18446744073709551615, "events": []})",
                  "r.json: /frames: more than 1000000000 frames"},
        BadReplay{
            R"({"version": 1, "dt": 0.02, "events": [{"frame": 1, "type": "touch", "finger": 4294967296, "phase": "began", "x": 1, "y": 1}]})",
            "r.json: event 0 (touch at frame 1): expected \"finger\": 0 to 31"},
        BadReplay{
            R"({"version": 1, "dt": 0.02, "events": [{"frame": 1, "type": "touch", "finger": -4294967296, "phase": "began", "x": 1, "y": 1}]})",
            "r.json: event 0 (touch at frame 1): expected \"finger\": 0 to 31"},
        BadReplay{R"({"version": 1, "dt": 0.02})", "r.json: /events: expected a list of events"},
        BadReplay{R"({"version": 1, "dt": 0.02, "events": [{"type": "tap", "path": "A"}]})",
                  "r.json: event 0: expected \"frame\": a frame number"},
        BadReplay{
            R"({"version": 1, "dt": 0.02, "events": [{"frame": 9223372036854775807, "type": "tap", "path": "A"}]})",
            "r.json: event 0: \"frame\" is beyond the last frame a replay may have, 1000000000"},
        BadReplay{R"({"version": 1, "dt": 0.02, "frames": 1000000001, "events": []})",
                  "r.json: /frames: more than 1000000000 frames"},
        BadReplay{R"({"version": 1, "dt": 0.02, "events": [{"frame": 3, "type": "jump"}]})",
                  "r.json: event 0 (jump at frame 3): unknown event type"},
        BadReplay{R"({"version": 1, "dt": 0.02, "events": [{"frame": 3, "type": "tap"}]})",
                  "r.json: event 0 (tap at frame 3): expected \"path\": an object path"},
        BadReplay{R"({"version": 1, "dt": 0.02, "events": [{"frame": 1, "type": "key", "key": "Q"}]})",
                  "r.json: event 0 (key at frame 1): unknown \"key\" \"Q\""},
        BadReplay{
            R"({"version": 1, "dt": 0.02, "events": [{"frame": 1, "type": "key", "key": "Up", "action": "hold"}]})",
            "r.json: event 0 (key at frame 1): expected \"action\": press, down or up"},
        BadReplay{
            R"({"version": 1, "dt": 0.02, "events": [{"frame": 1, "type": "touch", "finger": 99, "phase": "began", "x": 1, "y": 1}]})",
            "r.json: event 0 (touch at frame 1): expected \"finger\": 0 to 31"},
        BadReplay{
            R"({"version": 1, "dt": 0.02, "events": [{"frame": 1, "type": "touch", "finger": 0, "phase": "up", "x": 1, "y": 1}]})",
            "r.json: event 0 (touch at frame 1): expected \"phase\": began, moved, stationary, ended or canceled"},
        BadReplay{
            R"({"version": 1, "dt": 0.02, "events": [{"frame": 1, "type": "pointer", "action": "down", "x": 1}]})",
            "r.json: event 0 (pointer at frame 1): expected \"x\" and \"y\" in pixels"},
        BadReplay{R"({"version": 1, "dt": 0.02, "events": [{"frame": 1, "type": "ad_result", "result": "Maybe"}]})",
                  "r.json: event 0 (ad_result at frame 1): expected \"result\": Finished, Skipped or Failed"},
        BadReplay{R"({"version": 1, "dt": 0.02, "events": [{"frame": 1, "type": "ads", "video": 1}]})",
                  "r.json: event 0 (ads at frame 1): \"video\", \"interstitial\" and \"auto\" must be true or false"},
        BadReplay{R"({"version": 1, "dt": 0.02, "scene": 3, "events": []})", "r.json: /scene: expected a scene name"},
        BadReplay{R"({"version": 1, "dt": 0.02, "set": [1], "events": []})",
                  "r.json: /set: expected an object of stored values"},
        BadReplay{R"({"version": 1, "dt": 0.02, "set": {"UserCash": "lots"}, "events": []})",
                  "r.json: /set/UserCash: expected a 32-bit integer or a finite number"},
        BadReplay{R"({"version": 1, "dt": 0.02, "set": {"UserCash": 3000000000}, "events": []})",
                  "r.json: /set/UserCash: expected a 32-bit integer or a finite number"}));

// A replay file plays by itself: it opens its own scene with its own stored values, written
// before the first frame; the command line still wins where it says otherwise.
TEST(ReplaySession, OpensItsSceneWithItsStoredValues) {
    // Declared before the session, so it is destroyed after it and the directory object outlives
    // everything that uses its path.
    testing_support::TempDir dir;
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before the session opens the file.
    std::ofstream(dir.File("r.json")) << R"({"version": 1, "dt": 0.02, "frames": 3, "scene": "BusSelection",
        "set": {"UserCash": 1200, "Bus2Status": 1, "MusicVolume": 0.5}, "events": []})";
    app::Options o;
    o.headless = true;
    o.dataDir = dir.path();
    o.replay = dir.File("r.json");
    // The same key as in the file's "set" but another value, 7 against 1200, so the check after
    // Play shows which one won.
    o.sets = {"UserCash=7"};
    o.contentDir = TEST_CONTENT_DIR;
    app::Session session(o);
    std::string err;
    ASSERT_TRUE(session.Open(err)) << err;
    // The options name no scene, so this one can only come from the replay file, and it is already
    // open before Play runs.
    EXPECT_EQ(session.engine().sceneName(), "BusSelection");
    ASSERT_EQ(session.Play(err), 0) << err;
    rt::Store& store = session.engine().store();
    EXPECT_EQ(store.GetInt("UserCash"), 7);
    // This key and the next are set only in the file: an override of one key must leave the file's
    // other values in force.
    EXPECT_EQ(store.GetInt("Bus2Status"), 1);
    EXPECT_FLOAT_EQ(store.GetFloat("MusicVolume"), 0.5f);
}

class ReplayDriveTest : public testing_support::EngineFixture {};

TEST_F(ReplayDriveTest, EventsReachInputAndAdvertsAtTheirFrame) {
    LoadJson(
        R"({"version": 1, "objects": [{"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})");
    app::Replay r;
    std::string err;
    // The events are out of frame order on purpose: the key of frame 2 comes before the touch of
    // frame 1, and each must still wait for its own frame. Nothing in the scene is called
    // "Nowhere", so the tap is valid to parse and fails only when applied.
    ASSERT_TRUE(r.Parse(R"({"version": 1, "dt": 0.02, "events": [
        {"frame": 2, "type": "key", "key": "Escape"},
        {"frame": 1, "type": "touch", "finger": 3, "phase": "began", "x": 10, "y": 20},
        {"frame": 1, "type": "ads", "video": true, "auto": false},
        {"frame": 2, "type": "tap", "path": "Nowhere"}]})",
                        "r.json", err))
        << err;
    // The file gives no "frames", so the last frame is the highest one among the events.
    EXPECT_EQ(r.lastFrame(), 2);
    auto* in = engine().Get<rt::Input>();
    // A frame without events succeeds and does nothing; it is not an error.
    ASSERT_TRUE(r.ApplyFrame(engine(), 0, err));
    Frame(0.02f);
    EXPECT_EQ(in->touchCount(), 0);
    ASSERT_TRUE(r.ApplyFrame(engine(), 1, err));
    Frame(0.02f);
    // Stops the test here if the touch is missing, because the next lines read touch 0.
    ASSERT_EQ(in->touchCount(), 1);
    // The argument is a position in the list of current touches, while fingerId is the number from
    // the file, so touch 0 is finger 3.
    EXPECT_EQ(in->GetTouch(0).fingerId, 3);
    EXPECT_EQ(in->GetTouch(0).position, (rt::Vec2{10, 20}));
    EXPECT_TRUE(engine().Get<rt::Adverts>()->IsReady());
    EXPECT_FALSE(r.ApplyFrame(engine(), 2, err));
    EXPECT_EQ(err, "r.json: event 3 (tap at frame 2): no active object at \"Nowhere\" in scene \"Test\"");
}

TEST_F(ReplayDriveTest, AKeyHeldDownStaysHeldUntilItsUpAndWritesBackTheSame) {
    LoadJson(R"({"version": 1, "objects": []})");
    app::Replay r;
    std::string err;
    ASSERT_TRUE(r.Parse(R"({"version": 1, "dt": 0.02, "events": [
        {"frame": 1, "type": "key", "key": "Up", "action": "down"},
        {"frame": 4, "type": "key", "key": "Up", "action": "up"},
        {"frame": 5, "type": "key", "key": "Left"}]})",
                        "r.json", err))
        << err;
    auto* in = engine().Get<rt::Input>();
    std::vector<float> vertical, horizontal;
    // Runs one frame past the last event, at 5, to show that the press has ended by frame 6.
    for (long f = 0; f <= 6; ++f) {
        ASSERT_TRUE(r.ApplyFrame(engine(), f, err)) << err;
        Frame(0.02f);
        // Read after the step, so entry n of each list is what the game saw in frame n.
        vertical.push_back(in->GetAxis(driving_keys::kPedal));
        horizontal.push_back(in->GetAxis(driving_keys::kSteer));
    }
    // The down at frame 1 holds through 2 and 3 without further events, and the up at frame 4
    // already counts in frame 4. The values are compared exactly, so the axis must jump between 0
    // and 1 with no ramp.
    EXPECT_EQ(vertical, (std::vector<float>{0, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(horizontal, (std::vector<float>{0, 0, 0, 0, 0, -1, 0}));  // a press: this frame only
    // As the window records it: the action only where the key is held.
    app::ReplayEvent held;
    held.type = app::ReplayEvent::Type::Key;
    held.key = int(rt::Key::Up);
    held.phase = app::ReplayEvent::kKeyDown;
    // value() falls back to an empty string if "action" is absent, so a missing field shows as a
    // mismatch and does not throw.
    EXPECT_EQ(app::EventToJson(held).value("action", ""), "down");
    held.phase = app::ReplayEvent::kKeyPress;
    // A plain press leaves the field out, which reads back the same: the "Left" event above has no
    // action and acts as a press.
    EXPECT_FALSE(app::EventToJson(held).contains("action"));
}

TEST(WriteNewReplayTest, TakesTheFirstFreeNameAndFollowsNoLink) {
    testing_support::TempDir dir;
    namespace fs = std::filesystem;
    std::ofstream(dir.File("replay-1.json")) << "an earlier recording";
    // A link planted where the next recording goes, pointing at a file that is not there yet.
    fs::create_symlink(dir.File("victim.txt"), dir.File("replay-2.json"));
    std::string path;
    // The link points at nothing, so a check that follows links would report replay-2.json as
    // free, and opening it for writing would create the target. The name must count as taken even
    // so.
    ASSERT_TRUE(app::WriteNewReplay(dir.path(), "{}\n", path));
    EXPECT_EQ(path, dir.File("replay-3.json"));
    // If this file existed, the recording would have been written through the link.
    EXPECT_FALSE(fs::exists(dir.File("victim.txt")));
    std::ifstream in(path);
    // The extra parentheses around the first argument keep the line from being parsed as a
    // function declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "{}\n");
    std::ifstream first(dir.File("replay-1.json"));
    std::string kept((std::istreambuf_iterator<char>(first)), std::istreambuf_iterator<char>());
    // The older recording is neither truncated nor added to.
    EXPECT_EQ(kept, "an earlier recording");
}

}  // namespace

// Building a round: the decoy grid, the target copies, the icons, the find text and the sweep.
#include <cmath>
#include <set>
#include <utility>

#include "PictureScene.h"

using namespace picturegame;
using namespace picturegame_test;

namespace {
// Grid offsets of the decoys from the left and bottom edges, as (x, y) pairs.
std::set<std::pair<float, float>> Offsets(const std::vector<rt::SceneObject*>& decoys) {
    // A set makes the order of creation irrelevant, but it would also merge two decoys on one
    // spot, so the grid test counts the decoys separately.
    std::set<std::pair<float, float>> out;
    for (auto* d : decoys) out.insert({d->position().x - kAreaLeft, d->position().y - kAreaBottom});
    return out;
}
// Lists the expected places row by row, both ends included. The floats are compared exactly, which
// works because the steps and margins used, such as 1 and 0.25, have exact binary values.
std::set<std::pair<float, float>> Grid(float firstX, float lastX, float lastY, float step) {
    std::set<std::pair<float, float>> out;
    for (float y = 0; y <= lastY; y += step)
        for (float x = firstX; x <= lastX; x += step) out.insert({x, y});
    return out;
}
}  // namespace

TEST_F(PictureGameTest, GridFillsTheAreaWithAMarginForTheWidthLeftOver) {
    struct Case {
        float width;
        float margin;
        float firstX, lastX;
    };
    // Eleven columns one apart span 10. A width of 10.5 leaves 0.5 over, and half of it, 0.25,
    // goes on each side, so the columns run from 0.25 to 10.25.
    for (Case c : {Case{10, 0, 0, 10}, Case{10.5f, 0.25f, 0.25f, 10.25f}}) {
        SCOPED_TRACE(c.width);
        // Each case gets a new engine, so no decoys of the previous grid are counted.
        MakeEngine();
        Load({.width = c.width, .height = 4});
        EXPECT_EQ(controller().gapMargin, c.margin);
        EXPECT_EQ(Decoys().size(), 55u) << "eleven per row, five rows";
        EXPECT_EQ(Offsets(Decoys()), Grid(c.firstX, c.lastX, 4, 1));
    }
}

TEST_F(PictureGameTest, HalfGapDrawsHalfSizeCopiesInATighterGrid) {
    Load({.controller = {{"objectGap", 0.5}}});
    // At a gap of 0.5 the width of 10 takes 10 / 0.5 + 1 = 21 columns and the height of 4 takes 9
    // rows.
    EXPECT_EQ(Decoys().size(), 21u * 9u);
    // Copies stay at scale zero for a delay of up to 0.1 s; two frames make 0.125 s, after which
    // the real size can be read.
    Frames(2, kDt);  // every copy has popped in
    for (auto* o : Decoys()) EXPECT_EQ(o->localScale(), rt::Vec3(0.5f, 0.5f, 0.5f));
    for (auto* o : Targets()) EXPECT_EQ(o->localScale(), rt::Vec3(0.5f, 0.5f, 0.5f));
}

TEST_F(PictureGameTest, CopiesAreTurnedByWholeDegreesAndPopInWithinATenth) {
    Load();
    std::vector<rt::SceneObject*> all = Decoys();
    for (auto* t : Targets()) all.push_back(t);
    for (auto* o : all) {
        float z = o->localEulerAngles().z;
        // The angle is drawn as a whole number but read back from the rotation, so a small
        // rounding error is allowed.
        EXPECT_NEAR(z, std::round(z), 1e-3) << o->name();
        EXPECT_LT(z, 360.0f);
        float delay = o->GetComponent<HOGhiddenObject>()->animationDelay;
        EXPECT_GE(delay, 0.0f);
        EXPECT_LE(delay, 0.1f);
    }
}

TEST_F(PictureGameTest, TargetsAreTappableCopiesInFrontAndNoDecoyCopiesTheTarget) {
    Load({.controller = {{"hiddenObjectsRange", {3, 3}}, {"objectClickRadius", 0.75}}});
    auto& c = controller();
    // A copy bears its template's name with "(Clone)" added, which is how targets and decoys are
    // told apart here.
    const std::string targetName = c.objectList[size_t(c.hiddenObjectIndex)]->name() + "(Clone)";
    ASSERT_EQ(Targets().size(), 3u);
    for (auto* t : Targets()) {
        EXPECT_EQ(t->name(), targetName);
        // Targets lie one unit in front of the decoys at z 0, so a decoy cannot cover them.
        EXPECT_EQ(t->position().z, -1.0f);
        EXPECT_GE(t->position().x, kAreaLeft);
        EXPECT_LE(t->position().x, kAreaLeft + 10);
        EXPECT_GE(t->position().y, kAreaBottom);
        EXPECT_LE(t->position().y, kAreaBottom + 4);
        auto* tapArea = t->GetComponent<rt::CircleCollider2D>();
        ASSERT_NE(tapArea, nullptr);
        EXPECT_EQ(tapArea->radius, 0.75f);
    }
    for (auto* d : Decoys()) {
        EXPECT_NE(d->name(), targetName);
        EXPECT_EQ(d->position().z, 0.0f);
        // Decoys have no tap area at all, so a tap on one cannot be taken for a find.
        EXPECT_EQ(d->GetComponent<rt::CircleCollider2D>(), nullptr);
    }
}

TEST_F(PictureGameTest, IconsLineUpFromTheGlassIconAndTheFindTextIsEmpty) {
    Load({.controller = {{"hiddenObjectsRange", {3, 3}}, {"showIconsOnTop", true}}});
    rt::Vec3 glass = Obj("TopBar/Base/GlassIcon")->position();
    for (int i = 0; i < 3; ++i) {
        rt::SceneObject* icon = Obj("TopBar/HiddenIcon" + std::to_string(i));
        ASSERT_NE(icon, nullptr) << i;
        // Icons start at the glass icon itself and follow at steps of 1.5, so the third stands 3
        // to its right.
        EXPECT_EQ(icon->position(), rt::Vec3(glass.x + 1.5f * float(i), glass.y, glass.z + 0.5f));
        EXPECT_EQ(icon->localScale(), rt::Vec3::One()) << "icons keep the template's scale";
        // An icon is made from the same template as the target, but it must not count as hidden or
        // be tappable, or it would give away a find.
        EXPECT_FALSE(icon->GetComponent<HOGhiddenObject>()->isHidden);
        EXPECT_EQ(icon->GetComponent<rt::CircleCollider2D>(), nullptr);
        EXPECT_EQ(icon->GetComponent<rt::Animation>()->currentClip(), "Intro");
    }
    EXPECT_EQ(Obj("TopBar/HiddenIcon3"), nullptr);
    EXPECT_TRUE(Obj("TopBar/Base/GlassIcon")->activeSelf());
    EXPECT_EQ(Text("TopBar/Base/FindObjectText"), "");
    EXPECT_EQ(Text("TopBar/Base/FindObjectText/Shadow"), "");
}

TEST_F(PictureGameTest, FindTextNamesOneTargetOrCountsSeveral) {
    struct Case {
        float count;
        const char* text;
    };
    for (Case c : {Case{1, "FIND An Object"}, Case{3, "FIND 3 Objects"}}) {
        SCOPED_TRACE(c.text);
        MakeEngine();
        Load({.controller = {{"hiddenObjectsRange", {c.count, c.count}}}});
        EXPECT_EQ(Text("TopBar/Base/FindObjectText"), c.text);
        EXPECT_EQ(Text("TopBar/Base/FindObjectText/Shadow"), c.text);
        EXPECT_FALSE(Obj("TopBar/Base/GlassIcon")->activeSelf()) << "no icons, no glass";
    }
}

TEST_F(PictureGameTest, RangeThatRoundsToNoneStillHidesOneTarget) {
    // Any draw from 0 to 0.4 rounds to 0. The count is raised to 1, since a round without a target
    // could not be won.
    Load({.controller = {{"hiddenObjectsRange", {0, 0.4}}}});
    EXPECT_EQ(controller().numberOfHiddenObjects, 1);
    EXPECT_EQ(Targets().size(), 1u);
    EXPECT_EQ(Text("TopBar/Base/FindObjectText"), "FIND An Object");
}

TEST_F(PictureGameTest, SceneStartHidesTheScreensAndLeavesTheClockPaused) {
    Load();
    for (const char* screen : {"TimeUp", "Options", "GameOver", "ScoreBar"})
        EXPECT_FALSE(Obj(screen)->activeSelf()) << screen;
    EXPECT_TRUE(controller().isPaused);
    // Ten frames are 0.625 s, enough for a running clock to show a change.
    Frames(10, kDt);
    EXPECT_EQ(controller().timeLeft, 30.0f);
}

TEST_F(PictureGameTest, MissingEdgeWarnsAndBuildsNothing) {
    // A null in the scene leaves the edge unassigned. Without all four the area has no size, so
    // the build stops at the warning.
    Load({.controller = {{"edgeRight", nullptr}}});
    EXPECT_TRUE(log().Contains("You must assign the Top/Bottom/Left/Right edges in the inspector"));
    EXPECT_EQ(edgeTop()->childCount(), 0);
    EXPECT_EQ(controller().numberOfHiddenObjects, 1);
    EXPECT_EQ(controller().foundObjects, 0);
}

TEST_F(PictureGameTest, SingleTemplateListWarnsInsteadOfCopyingOutOfTheList) {
    // Decoys must come from a template other than the target's, and a list of one has no other to
    // offer.
    Load({.controller = {{"objectList", {"$Apple"}}}});
    EXPECT_TRUE(log().Contains("You must assign at least two objects to the object list"));
    EXPECT_EQ(edgeTop()->childCount(), 0);
}

TEST_F(PictureGameTest, SameSeedBuildsTheSameRound) {
    auto round = [&] {
        MakeEngine();
        // The seed must be set before the scene loads, because loading already draws the target
        // and the places.
        engine().random().Seed(99);
        Load({.controller = {{"hiddenObjectsRange", {1, 3}}}});
        std::vector<rt::Vec3> where;
        for (auto* t : Targets()) where.push_back(t->position());
        // The choice of template, the number of targets and their places must all agree.
        return std::make_pair(controller().hiddenObjectIndex, where);
    };
    auto first = round();
    EXPECT_EQ(round(), first);
}

TEST_F(PictureGameTest, SweepThrowsTheRoundAwayButLeavesIconsAndFoundTargets) {
    Load({.controller = {{"hiddenObjectsRange", {2, 2}}, {"showIconsOnTop", true}}});
    rt::SceneObject* found = Targets()[0];
    Tap(found);
    ASSERT_EQ(found->parent(), nullptr) << "a found target leaves the area";
    // Counted after the tap, so the found target, which has left the area, is not part of it.
    const int inArea = edgeTop()->childCount();
    controller().ClearObjects();
    // The sweep gives each child of the area a body, so that it falls. Icons and found targets
    // hang elsewhere and are passed over.
    for (auto* child : edgeTop()->children()) EXPECT_NE(child->GetComponent<rt::Rigidbody2D>(), nullptr);
    EXPECT_EQ(found->GetComponent<rt::Rigidbody2D>(), nullptr);
    rt::SceneObject* icon = Obj("TopBar/HiddenIcon0");
    EXPECT_EQ(icon->GetComponent<rt::Rigidbody2D>(), nullptr);

    controller().ClearObjects();  // a second sweep leaves the falling ones be
    // A second body on the same object would show that the sweep does not check for one already
    // there.
    for (auto* child : edgeTop()->children()) EXPECT_EQ(child->GetComponents<rt::Rigidbody2D>().size(), 1u);
    EXPECT_EQ(edgeTop()->childCount(), inArea);

    Frames(47, kDt);  // 2.9375 s
    EXPECT_EQ(edgeTop()->childCount(), inArea);
    Frame(kDt);  // 3 s
    // The swept copies are removed together at 3 s, counted from the first sweep.
    EXPECT_EQ(edgeTop()->childCount(), 0);
    // The same object is still there, so the icon was neither removed nor rebuilt.
    EXPECT_EQ(Obj("TopBar/HiddenIcon0"), icon);
}

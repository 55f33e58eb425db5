// The 2D world steps nothing while it has no bodies: bodies that come later move exactly as in
// a world that had them from the start.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "engine/physics/Physics.h"

namespace {

constexpr float kStep = 0.02f;  // one physics step per frame

class Physics2DEmptyWorldTest : public testing_support::EngineFixture {
protected:
    // A disc dropped onto a fixed circle, to bounce and come to rest on it (contacts carried
    // from step to step).
    rt::SceneObject* DropDisc() {
        rt::SceneObject* floor = engine().CreateObject("Floor");
        floor->AddComponent<rt::CircleCollider2D>()->radius = 2;
        rt::SceneObject* disc = engine().CreateObject("Disc");
        disc->SetPosition({0, 4, 0});
        disc->AddComponent<rt::Rigidbody2D>();
        disc->AddComponent<rt::CircleCollider2D>();
        return disc;
    }
    struct Motion {
        rt::Vec3 position;
        rt::Vec2 velocity;
    };
    Motion After(int emptyFrames) {
        MakeEngine();
        LoadJson(R"({"version": 1, "objects": []})");
        Frames(emptyFrames, kStep);
        rt::SceneObject* disc = DropDisc();
        Frames(120, kStep);
        return {disc->position(), disc->GetComponent<rt::Rigidbody2D>()->velocity()};
    }
};

TEST_F(Physics2DEmptyWorldTest, BodiesThatComeLaterMoveAsInAWorldThatHadThemFromTheStart) {
    const Motion fromStart = After(0);
    EXPECT_LT(fromStart.position.y, 4.0f);           // it fell
    EXPECT_NEAR(fromStart.position.y, 2.5f, 0.05f);  // and rests on the floor
    for (int empty : {1, 50}) {
        const Motion later = After(empty);
        EXPECT_EQ(later.position.x, fromStart.position.x) << empty;
        EXPECT_EQ(later.position.y, fromStart.position.y) << empty;
        EXPECT_EQ(later.velocity.x, fromStart.velocity.x) << empty;
        EXPECT_EQ(later.velocity.y, fromStart.velocity.y) << empty;
    }
}

}  // namespace

// Each engine's subsystems, as Get<T>() finds them.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"

namespace {

// A subsystem type that is never registered: no engine has one.
class NeverRegistered : public rt::Subsystem {
public:
    using Subsystem::Subsystem;
};

TEST(SubsystemTest, EachEngineFindsItsOwnAndNoneOfATypeNeverRegistered) {
    auto a = std::make_unique<rt::Engine>();
    auto b = std::make_unique<rt::Engine>();
    for (int ask = 0; ask < 2; ++ask) {  // the first look-up of a type, then the kept one
        ASSERT_NE(a->Get<rt::Input>(), nullptr);
        ASSERT_NE(b->Get<rt::Input>(), nullptr);
        EXPECT_EQ(&a->Get<rt::Input>()->engine(), a.get());
        EXPECT_EQ(&b->Get<rt::Input>()->engine(), b.get());
        EXPECT_EQ(&a->Get<rt::Physics>()->engine(), a.get());
        EXPECT_EQ(&b->Get<rt::Physics2D>()->engine(), b.get());
        EXPECT_EQ(a->Get<NeverRegistered>(), nullptr);
    }
    // An engine made after another has gone finds its own, not the old one's.
    a.reset();
    auto c = std::make_unique<rt::Engine>();
    EXPECT_EQ(&c->Get<rt::Input>()->engine(), c.get());
    EXPECT_EQ(&b->Get<rt::Input>()->engine(), b.get());
    EXPECT_EQ(c->Get<NeverRegistered>(), nullptr);
}

}  // namespace

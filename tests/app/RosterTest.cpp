// The character bought is the character that plays: every level's roster has the garage's four
// characters in the garage's order, each in the colour the garage shows it in (a runner's
// shirt, a bus's body).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixture.h"
#include "engine/draw/Render.h"
#include "engine/ui/Ui.h"
#include "level/MyVehicleMenager.h"

namespace {

constexpr int kCharacters = 4;

class RosterTest : public testing_support::EngineFixture {
protected:
    // The colours of the garage's four characters, from their portraits' glow.
    std::vector<rt::Color> GarageColours() {
        LoadScene("BusSelection");
        std::vector<rt::Color> out;
        for (int n = 1; n <= kCharacters; ++n) {
            auto* glow = Comp<rt::Image>("Canvas/Runners/Runner" + std::to_string(n) + "/Glow");
            EXPECT_NE(glow, nullptr) << "garage character " << n;
            out.push_back(glow ? glow->color : rt::Color{});
        }
        return out;
    }
};

// The body colour of a level's character: the runner's torso or the bus's body.
const rt::MeshRenderer* BodyOf(const rt::SceneObject& character) {
    for (auto* part : character.children())
        if (part->name() == "Torso" || part->name() == "Body") return part->GetComponent<rt::MeshRenderer>();
    return nullptr;
}

TEST_F(RosterTest, EveryLevelRunsTheGarageCharactersInItsOrderAndColours) {
    const std::vector<rt::Color> garage = GarageColours();
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE("Level" + std::to_string(level));
        LoadScene("Level" + std::to_string(level));
        auto rosters = engine().FindObjectsOfType<MyVehicleMenager>(true);
        ASSERT_EQ(rosters.size(), 1u);
        const auto& characters = rosters[0]->characters;
        ASSERT_EQ(characters.size(), size_t(kCharacters));
        for (int i = 0; i < kCharacters; ++i) {
            ASSERT_NE(characters[size_t(i)], nullptr);
            const rt::MeshRenderer* body = BodyOf(*characters[size_t(i)]);
            ASSERT_NE(body, nullptr) << characters[size_t(i)]->Path() << " has no torso or body";
            EXPECT_FLOAT_EQ(body->color.r, garage[size_t(i)].r) << "character " << i + 1;
            EXPECT_FLOAT_EQ(body->color.g, garage[size_t(i)].g) << "character " << i + 1;
            EXPECT_FLOAT_EQ(body->color.b, garage[size_t(i)].b) << "character " << i + 1;
        }
    }
}

}  // namespace

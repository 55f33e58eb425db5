// The bus stops of the driving levels as the game ships them: every stop's shelter stands on the
// kerb beside its bay and its passengers walk between the bus and that shelter, so no walk
// crosses the road (the clock runs while they walk).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Fixture.h"
#include "engine/anim/PathMover.h"

namespace {

class BusStopTest : public testing_support::EngineFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // The stops of the level: its pick-ups and their drop-offs.
    std::vector<rt::SceneObject*> Stops() {
        std::vector<rt::SceneObject*> out;
        for (const char* group : {"Stops", "DropOffs"}) {
            rt::SceneObject* parent = Obj(group);
            if (!parent) continue;
            for (int i = 0; i < parent->childCount(); ++i) out.push_back(parent->GetChild(i));
        }
        return out;
    }
};

TEST_P(BusStopTest, PassengersWalkOnTheBaysSideOfTheRoad) {
    LoadScene(GetParam());
    // The first pick-up's approach volume spans the whole road, centred on it: its x in the
    // stop's frame is where the road's centre line runs beside the bay (all bays of a level lie
    // in one lane).
    rt::SceneObject* approach = Obj("Stops/Stop1/Approach");
    ASSERT_NE(approach, nullptr);
    const float centre = approach->localPosition().x;
    ASSERT_GT(std::abs(centre), 1.0f) << "the bay lies in a lane, off the centre line";
    const float baySide = centre < 0 ? 1.0f : -1.0f;  // the bay is at x 0

    const std::vector<rt::SceneObject*> stops = Stops();
    ASSERT_FALSE(stops.empty());
    rt::SceneObject* shelters = Obj("Shelters");
    ASSERT_NE(shelters, nullptr);
    ASSERT_EQ(shelters->childCount(), static_cast<int>(stops.size())) << "one shelter per stop";
    for (rt::SceneObject* stop : stops) {
        // The stop's shelter is the one nearest to it; it stands beyond the kerb on the bay's side.
        rt::SceneObject* nearest = nullptr;
        float best = 0;
        for (int i = 0; i < shelters->childCount(); ++i) {
            rt::Vec3 at = stop->InverseTransformPoint(shelters->GetChild(i)->position());
            float d = at.x * at.x + at.z * at.z;
            if (!nearest || d < best) nearest = shelters->GetChild(i), best = d;
        }
        float shelterX = stop->InverseTransformPoint(nearest->position()).x;
        EXPECT_GT((shelterX - centre) * baySide, 0.0f)
            << stop->Path() << "'s shelter stands across the road at x " << shelterX;

        rt::SceneObject* walkers = stop->FindChild("Characters");
        ASSERT_NE(walkers, nullptr) << stop->Path();
        ASSERT_EQ(walkers->childCount(), 3) << stop->Path();
        for (int i = 0; i < walkers->childCount(); ++i) {
            rt::SceneObject* walker = walkers->GetChild(i);
            auto* path = walker->GetComponent<rt::PathMover>();
            ASSERT_NE(path, nullptr) << walker->Path();
            std::vector<rt::Vec3> points = {walker->position()};
            points.insert(points.end(), path->positions.begin(), path->positions.end());
            for (const rt::Vec3& p : points) {
                float x = stop->InverseTransformPoint(p).x;
                EXPECT_GT((x - centre) * baySide, 0.0f) << walker->Path() << " walks across the road at x " << x;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DrivingLevels, BusStopTest, ::testing::Values("Level4", "Level7", "Level10"));

}  // namespace

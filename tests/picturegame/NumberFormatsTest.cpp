// The picture game's number formats and the small rules of level creation and screen fitting.
#include <gtest/gtest.h>

#include "picturegame/ScreenFitting.h"
#include "picturegame/HOGGameController.h"
#include "picturegame/PictureHelpers.h"

using namespace picturegame;

TEST(PictureNumbers, ClockRoundsHalvesAwayFromZeroWithTwoDigits) {
    struct Case {
        float seconds;
        const char* text;
    };
    for (Case c :
         {Case{29.6f, "30"}, {4.2f, "04"}, {0.0f, "00"}, {12.5f, "13"}, {4.5f, "05"}, {-0.4f, "00"}, {120.0f, "120"}})
        EXPECT_EQ(ClockText(c.seconds), c.text) << c.seconds;
}

TEST(PictureNumbers, ScoreRoundsHalvesToEven) {
    struct Case {
        float value, rounded;
    };
    // Halves go to the even neighbour: 12.5 gives 12 but 13.5 gives 14. The -0.5 case also accepts
    // negative zero, which compares equal to 0.
    for (Case c : {Case{12.5f, 12}, {13.5f, 14}, {2.5f, 2}, {-0.5f, 0}, {12.51f, 13}, {17.49f, 17}})
        EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

TEST(PictureNumbers, PlainRealHasNoPointForWholeValues) {
    struct Case {
        float value;
        const char* text;
    };
    for (Case c : {Case{5, "5"}, {1200, "1200"}, {2.5f, "2.5"}, {0.05f, "0.05"}, {-3, "-3"}})
        EXPECT_EQ(PlainReal(c.value), c.text) << c.value;
}

TEST(PictureLevelRules, TargetCountRoundsToEvenAndNeverBelowOne) {
    struct Case {
        float draw;
        int count;
    };
    // Rounding comes first and the floor second: 0.5 rounds to the even 0 and is then raised to 1,
    // while 2.5 stays at 2 and 2.51 gives 3.
    for (Case c : {Case{1.49f, 1}, {1.5f, 2}, {2.5f, 2}, {2.51f, 3}, {3.0f, 3}, {0.4f, 1}, {0.5f, 1}, {0.0f, 1}})
        EXPECT_EQ(HOGGameController::TargetCount(c.draw), c.count) << c.draw;
}

TEST(PictureLevelRules, DecoyDrawOfTheTargetTakesTheTemplateBefore) {
    struct Case {
        int draw, target, decoy;
    };
    // A draw that hits the target moves one down, so 3 becomes 2; target 0 has nothing before it
    // and takes 1 instead. Other draws pass through unchanged.
    for (Case c : {Case{0, 0, 1}, {3, 3, 2}, {1, 1, 0}, {2, 3, 2}, {0, 3, 0}, {4, 3, 4}})
        EXPECT_EQ(HOGGameController::DecoyIndex(c.draw, c.target), c.decoy) << c.draw << " with target " << c.target;
}

TEST(PictureAspects, ScreenShapesCompareAsRatioTimesHundred) {
    // The ratio is rounded, not cut: 1.7778 becomes 178, and 800 by 480 gives 1.6667 and so 167.
    EXPECT_EQ(AspectKey(1920.0f / 1080.0f), 178);
    EXPECT_EQ(AspectKey(2560.0f / 1440.0f), 178);
    EXPECT_EQ(AspectKey(800.0f / 480.0f), 167);
    EXPECT_EQ(AspectKey(2340.0f / 1080.0f), 217);
    EXPECT_EQ((CustomAspects{{16, 9}}).Key(), 178);
    EXPECT_EQ((CustomAspects{{5, 3}}).Key(), 167);
    EXPECT_EQ((CustomAspects{{16, 10}}).Key(), 160);
    EXPECT_EQ((CustomAspects{{0, 0}}).Key(), 0) << "an empty shape matches no screen";
}

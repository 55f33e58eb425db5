#pragma once
// The hidden-object picture game: builds each round (a grid of decoys with a few copies of a
// target scattered over it), runs the clock with its hints and miss penalty, scores each won
// round and builds a harder one, and shows the final score when time runs out.
#include <string>
#include <vector>

#include "picturegame/PictureHelpers.h"
#include "engine/anim/Animation.h"
#include "engine/core/Registry.h"

namespace rt {
class AudioSource;
}

namespace picturegame {

class HOGAnimateColors;

class HOGGameController : public rt::Script {
    RT_COMPONENT(HOGGameController)
public:
    // Fields marked private or internal are the controller's own and never come from the scene.
    std::vector<rt::SceneObject*> objectList;  // templates, each with a HOGhiddenObject; two or more
    int hiddenObjectIndex = 0;                 // private: this round's target template
    rt::SceneObject* edgeTop = nullptr;        // top of the area; parent of the round's copies
    rt::SceneObject* edgeBottom = nullptr;
    rt::SceneObject* edgeLeft = nullptr;
    rt::SceneObject* edgeRight = nullptr;
    float objectGap = 1;      // grid step and scale of every copy
    float gapChange = 0.05f;  // taken off objectGap after each won round
    float gapMinimum = 0.2f;
    float gapMargin = 0;          // private: left margin of the grid
    float areaWidth = 0;          // internal
    float areaWidthCurrent = 0;   // internal: cell cursor
    float areaHeight = 0;         // internal
    float areaHeightCurrent = 0;  // internal: row cursor
    float objectClickRadius = 1;  // tap radius of each target copy
    rt::Vec2 hiddenObjectsRange{1, 3};
    int numberOfHiddenObjects = 1;  // internal
    int foundObjects = 0;           // internal
    bool showIconsOnTop = false;    // icons in the top bar, or a find text
    float iconsGap = 1.5f;
    rt::SceneObject* topBar = nullptr;
    rt::SceneObject* scoreBar = nullptr;
    int roundScore = 0;  // private; kept for the scene's layout, never written
    int totalScore = 0;  // private
    rt::SceneObject* optionsScreen = nullptr;
    rt::SceneObject* timeUpScreen = nullptr;
    rt::SceneObject* gameOverScreen = nullptr;
    float timeLeft = 30;
    float timeChange = 5;     // seconds added for the next round after a win
    float timeLoss = 1;       // seconds a miss costs
    float hintTime = 5;       // seconds without a find before a hint
    float hintTimeCount = 0;  // private
    int timeBonus = 100;      // points per whole second left at a win
    int timeBonusChange = 100;
    std::vector<std::string> victoryMessage;
    float nextRoundDelay = 4;
    std::string audioFind;
    std::string audioError;  // kept for the scene; nothing plays it
    std::string audioWin;
    std::string audioTimeup;
    std::string audioHint;
    rt::Vec2 objectFallSpeedX{-2, 2};
    rt::Vec2 objectFallSpeedY{3, 6};
    rt::Vec2 objectRotateSpeed{-5, 5};
    rt::AnimationClip screenIntroAnimation;
    rt::AnimationClip screenOutroAnimation;
    bool isPaused = true;  // the clock and the hint count stand still
    int index = 0;         // private: target copy being made, and its icon's number

    // --- scene start and rounds ---
    void Start() override;
    void CreateLevel();
    void ClearObjects();

    // --- clock, hints and misses ---
    void Update() override;
    void UpdateTimer();
    void PauseTimer();
    void StartTimer();
    void ChangeTimer(float change);
    void Error();
    void ShowHint();

    // --- routines ---
    rt::Routine UpdateFoundObjects();
    rt::Routine Win();
    rt::Routine GameOver(float delay);
    rt::Routine ToggleOptions();

    // The number of target copies for a drawn real: the nearest whole number (halves to
    // even), and never fewer than one.
    static int TargetCount(float draw);
    // The decoy template for a drawn index: never the target's own; the one before it takes
    // its place (template 1 when the target is template 0).
    static int DecoyIndex(int draw, int target);

private:
    rt::SceneObject* MakeCopy(int templateIndex, rt::Vec3 where);
    rt::Vec3 RandomPointInArea();
    void MakeIcon();
    void WriteFindText(const rt::SceneObject* lastTarget);
    void WriteClock();
    void RunTimeUp();
    void RemoveIcon(int number);
    int NextIconNumber() const { return numberOfHiddenObjects - foundObjects - 1; }
    rt::SceneObject* IconAt(int number) const;
    void PlayOnce(const std::string& clip);

    // Found at scene start.
    rt::AudioSource* audio_ = nullptr;
    HOGAnimateColors* clockColors_ = nullptr;
    rt::SceneObject* glassIcon_ = nullptr;
    Label findText_, timerText_, roundScoreText_, totalScoreText_, finalScoreText_;

    std::vector<rt::SceneObject*> icons_;  // this round's icons by number; null once removed
    std::string targetCopyName_;           // name of this round's target copies
    bool timeIsUp_ = false;                // time ran out: the play is over
    bool optionsOpen_ = false;
    bool pausedUnderOptions_ = false;  // the clock's state to go back to when options close
};

}  // namespace picturegame

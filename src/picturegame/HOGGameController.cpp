/*
 * Runs the rounds of the picture game: it fills an area with decoys, scatters copies of one target
 * over them, and counts finds against a clock. Start builds the first level, and the clock runs
 * once StartTimer is called. A full count starts Win, which scores, sweeps the area, waits and
 * builds a tighter level; a clock at zero goes through UpdateTimer to RunTimeUp and then GameOver.
 * The copies are children of the top edge, which is how sweeping and hints find them. The flag for
 * time being up is checked again after waits, because routines overlap with the clock.
 */
#include "picturegame/HOGGameController.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "picturegame/HOGAnimateColors.h"
#include "picturegame/HOGhiddenObject.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

namespace picturegame {

namespace {
const int kObjectHintOp = rt::InternOp("ObjectHint");
const int kObjectIconOp = rt::InternOp("ObjectIcon");
const int kObjectIntroOp = rt::InternOp("ObjectIntro");
const int kSetIconRotationOp = rt::InternOp("SetIconRotation");
const int kStartShakeOp = rt::InternOp("StartShake");

constexpr float kClockWarningSeconds = 5;   // the clock picture flashes from here down
constexpr float kGameOverDelaySeconds = 2;  // time-up to the final score screen
constexpr float kSweepLifetimeSeconds = 3;  // swept objects fall this long, then go
constexpr float kIconRemovalDelaySeconds = 0.1f;
constexpr float kMaxAppearDelaySeconds = 0.1f;  // copies pop in over this much time
constexpr int kFullTurnDegrees = 360;
constexpr float kTargetDepth = -1;  // target copies sit in front of the decoys
constexpr float kIconDepth = 0.5f;
constexpr const char* kIconPrefix = "HiddenIcon";

constexpr const char* kEdgesWarning = "You must assign the Top/Bottom/Left/Right edges in the inspector";
constexpr const char* kObjectListWarning = "You must assign at least two objects to the object list";
constexpr const char* kObjectGapWarning = "The object gap must be greater than 0";
constexpr const char* kOptionsWarning = "You must assign a game options screen in the component";
constexpr const char* kAudioWarning = "You must add an audio source to this object for sounds to play";

// A swept object has been given a falling body and is on its way out.
bool IsSwept(const rt::SceneObject* o) { return o->GetComponent<rt::Rigidbody2D>() != nullptr; }
}  // namespace

RT_REGISTER(HOGGameController) {
    c.Field("objectList", &HOGGameController::objectList);
    c.Field("edgeTop", &HOGGameController::edgeTop);
    c.Field("edgeBottom", &HOGGameController::edgeBottom);
    c.Field("edgeLeft", &HOGGameController::edgeLeft);
    c.Field("edgeRight", &HOGGameController::edgeRight);
    c.Field("objectGap", &HOGGameController::objectGap);
    c.Field("gapChange", &HOGGameController::gapChange);
    c.Field("gapMinimum", &HOGGameController::gapMinimum);
    c.Field("objectClickRadius", &HOGGameController::objectClickRadius);
    c.Field("hiddenObjectsRange", &HOGGameController::hiddenObjectsRange);
    c.Field("showIconsOnTop", &HOGGameController::showIconsOnTop);
    c.Field("iconsGap", &HOGGameController::iconsGap);
    c.Field("topBar", &HOGGameController::topBar);
    c.Field("scoreBar", &HOGGameController::scoreBar);
    c.Field("optionsScreen", &HOGGameController::optionsScreen);
    c.Field("timeUpScreen", &HOGGameController::timeUpScreen);
    c.Field("gameOverScreen", &HOGGameController::gameOverScreen);
    c.Field("timeLeft", &HOGGameController::timeLeft);
    c.Field("timeChange", &HOGGameController::timeChange);
    c.Field("timeLoss", &HOGGameController::timeLoss);
    c.Field("hintTime", &HOGGameController::hintTime);
    c.Field("timeBonus", &HOGGameController::timeBonus);
    c.Field("timeBonusChange", &HOGGameController::timeBonusChange);
    c.Field("victoryMessage", &HOGGameController::victoryMessage);
    c.Field("nextRoundDelay", &HOGGameController::nextRoundDelay);
    c.Field("audioFind", &HOGGameController::audioFind);
    c.Field("audioError", &HOGGameController::audioError);
    c.Field("audioWin", &HOGGameController::audioWin);
    c.Field("audioTimeup", &HOGGameController::audioTimeup);
    c.Field("audioHint", &HOGGameController::audioHint);
    c.Field("objectFallSpeedX", &HOGGameController::objectFallSpeedX);
    c.Field("objectFallSpeedY", &HOGGameController::objectFallSpeedY);
    c.Field("objectRotateSpeed", &HOGGameController::objectRotateSpeed);
    c.Field("screenIntroAnimation", &HOGGameController::screenIntroAnimation);
    c.Field("screenOutroAnimation", &HOGGameController::screenOutroAnimation);
    c.Field("isPaused", &HOGGameController::isPaused);
    c.Op("CreateLevel", &HOGGameController::CreateLevel);
    c.Op("ClearObjects", &HOGGameController::ClearObjects);
    c.Op("UpdateTimer", &HOGGameController::UpdateTimer);
    c.Op("PauseTimer", &HOGGameController::PauseTimer);
    c.Op("StartTimer", &HOGGameController::StartTimer);
    c.Op("ChangeTimer", &HOGGameController::ChangeTimer);
    c.Op("Error", &HOGGameController::Error);
    c.Op("ShowHint", &HOGGameController::ShowHint);
    c.Op("UpdateFoundObjects", &HOGGameController::UpdateFoundObjects);
    c.Op("Win", &HOGGameController::Win);
    c.Op("GameOver", &HOGGameController::GameOver);
    c.Op("ToggleOptions", &HOGGameController::ToggleOptions);
}

// A draw of 2.6 gives 3 targets and a draw of 0.3 is raised to 1, so a round has something to
// find.
int HOGGameController::TargetCount(float draw) { return std::max(1, int(RoundHalfEven(draw))); }

// A draw that hits the target moves to a neighbour: with target 3 a draw of 3 becomes 2, and with
// target 0 a draw of 0 becomes 1. The second case is why the list needs two templates.
int HOGGameController::DecoyIndex(int draw, int target) {
    if (draw != target) return draw;
    return draw == 0 ? 1 : draw - 1;
}

// ---------------------------------------------------------------- scene start and rounds

void HOGGameController::Start() {
    for (rt::SceneObject* screen : {timeUpScreen, optionsScreen, gameOverScreen, scoreBar})
        if (screen) screen->SetActive(false);
    // The size of the area is measured once here; CreateLevel reuses it each round, so edges moved
    // later do not change the grid's extent.
    if (edgeLeft && edgeRight) areaWidth = rt::Distance(edgeLeft->position(), edgeRight->position());
    if (edgeTop && edgeBottom) areaHeight = rt::Distance(edgeTop->position(), edgeBottom->position());

    audio_ = object()->GetComponent<rt::AudioSource>();
    if (topBar) {
        glassIcon_ = topBar->FindChild("Base/GlassIcon");
        if (rt::SceneObject* clock = topBar->FindChild("Base/TimerClock"))
            clockColors_ = clock->GetComponent<HOGAnimateColors>();
    }
    findText_ = Label::At(topBar, "Base/FindObjectText");
    timerText_ = Label::At(topBar, "Base/TimerText");
    roundScoreText_ = Label::At(scoreBar, "Base/RoundScore");
    totalScoreText_ = Label::At(scoreBar, "Base/TotalScore");
    finalScoreText_ = Label::At(gameOverScreen, "Base/TotalScore");

    if (!showIconsOnTop && glassIcon_) glassIcon_->SetActive(false);
    CreateLevel();
    // The clock waits for StartTimer (the scene's start button).
}

// A faulty setup returns with a warning before any state of the round is changed. Copies from an
// earlier round are not removed here; Win sweeps them before it calls this.
void HOGGameController::CreateLevel() {
    if (!edgeLeft || !edgeTop || !edgeRight || !edgeBottom) {
        log().Warning(kEdgesWarning);
        return;
    }
    // A list of fewer than two templates leaves no decoy that differs from the target.
    bool listComplete = objectList.size() >= 2 &&
                        std::none_of(objectList.begin(), objectList.end(), [](auto* t) { return t == nullptr; });
    if (!listComplete) {
        log().Warning(kObjectListWarning);
        return;
    }
    if (!(objectGap > 0)) {  // the grid would never end
        log().Warning(kObjectGapWarning);
        return;
    }
    hintTimeCount = 0;
    foundObjects = 0;

    rt::Random& random = engine().random();
    const int templates = int(objectList.size());
    numberOfHiddenObjects = TargetCount(random.Range(hiddenObjectsRange.x, hiddenObjectsRange.y));
    hiddenObjectIndex = random.Range(0, templates);
    // ShowHint finds a target by this name. Decoys are made from the other templates, so they do
    // not share it as long as template names differ.
    targetCopyName_ = objectList[size_t(hiddenObjectIndex)]->name() + "(Clone)";

    // The decoy grid, centred across the width by a margin on each side.
    gapMargin = (areaWidth - objectGap * std::floor(areaWidth / objectGap)) * 0.5f;
    const float left = edgeLeft->position().x;
    const float bottom = edgeBottom->position().y;
    areaHeightCurrent = 0;
    // With a width of 10 and a gap of 3 the margin is (10 - 9) / 2 = 0.5, so the columns stand at
    // 0.5, 3.5, 6.5 and 9.5. Rows start right at the bottom edge, without a margin.
    for (; areaHeightCurrent <= areaHeight; areaHeightCurrent += objectGap) {
        for (areaWidthCurrent = gapMargin; areaWidthCurrent <= areaWidth; areaWidthCurrent += objectGap) {
            int decoy = DecoyIndex(random.Range(0, templates), hiddenObjectIndex);
            MakeCopy(decoy, {left + areaWidthCurrent, bottom + areaHeightCurrent, 0});
        }
    }

    // The target copies, scattered over the area in front of the decoys.
    icons_.clear();
    rt::SceneObject* lastTarget = nullptr;
    // The counter is a member because MakeIcon reads it for the icon's place and name.
    for (index = 0; index < numberOfHiddenObjects; ++index) {
        rt::SceneObject* target = MakeCopy(hiddenObjectIndex, RandomPointInArea());
        // The tap circle is added to the targets alone, with the same radius whatever the
        // template.
        auto tapArea = std::make_unique<rt::CircleCollider2D>();
        tapArea->radius = objectClickRadius;
        target->Attach(std::move(tapArea));
        if (auto* hidden = target->GetComponent<HOGhiddenObject>()) hidden->isHidden = true;
        target->Translate({0, 0, kTargetDepth}, rt::Space::World);
        if (showIconsOnTop) MakeIcon();
        lastTarget = target;
    }
    WriteFindText(lastTarget);
}

// Makes a decoy or a target; the caller adds what sets a target apart.
rt::SceneObject* HOGGameController::MakeCopy(int templateIndex, rt::Vec3 where) {
    rt::Random& random = engine().random();
    rt::SceneObject* copy = engine().Instantiate(objectList[size_t(templateIndex)], where, rt::Quat::Identity());
    // The template's scale is multiplied by the gap, so copies shrink along with the grid when
    // later rounds tighten it.
    copy->SetLocalScale(copy->localScale() * objectGap);
    SetRotationZ(copy, float(random.Range(0, kFullTurnDegrees)));
    // ClearObjects and ShowHint walk the children of this edge, so a copy parented elsewhere would
    // be neither swept nor hinted.
    copy->SetParent(edgeTop);
    if (auto* hidden = copy->GetComponent<HOGhiddenObject>())
        hidden->animationDelay = random.Range(0.0f, kMaxAppearDelaySeconds);
    return copy;
}

rt::Vec3 HOGGameController::RandomPointInArea() {
    rt::Random& random = engine().random();
    float x = random.Range(edgeLeft->position().x, edgeRight->position().x);
    float y = random.Range(edgeBottom->position().y, edgeTop->position().y);
    return {x, y, 0};
}

// Icons are pushed in order, so an icon's slot in the list equals its number. Without a top bar
// the list stays empty and IconAt answers null.
void HOGGameController::MakeIcon() {
    if (!topBar) return;
    rt::SceneObject* icon =
        engine().Instantiate(objectList[size_t(hiddenObjectIndex)], RandomPointInArea(), rt::Quat::Identity());
    icon->SetParent(topBar);
    rt::Vec3 at = glassIcon_ ? glassIcon_->position() : topBar->position();
    // With a gap of 0.5, icon 0 sits at the glass icon's place and icon 2 sits 1.0 to its right.
    at.x += float(index) * iconsGap;
    at.z += kIconDepth;
    icon->SetPosition(at);
    icon->SendMessage(kSetIconRotationOp);
    icon->SendMessage(kObjectIntroOp);
    icon->SetName(kIconPrefix + std::to_string(index));
    icons_.push_back(icon);
}

void HOGGameController::WriteFindText(const rt::SceneObject* lastTarget) {
    if (showIconsOnTop) {
        findText_.Set("");
        return;
    }
    const HOGhiddenObject* names = lastTarget ? lastTarget->GetComponent<HOGhiddenObject>() : nullptr;
    if (!names) return;
    // One target is named with its article and singular name; three give "FIND 3 " and the plural.
    if (numberOfHiddenObjects < 2)
        findText_.Set("FIND " + names->nameArticle + " " + names->objectName);
    else
        findText_.Set("FIND " + std::to_string(numberOfHiddenObjects) + " " + names->namePlural);
}

// Gives each child a random push and spin and destroys it after the fall. Until then it is still a
// child of the edge, so a new round's copies can share the edge with falling ones.
void HOGGameController::ClearObjects() {
    if (!edgeTop) return;
    rt::Random& random = engine().random();
    for (rt::SceneObject* child : edgeTop->children()) {
        if (IsSwept(child)) continue;  // swept once already, still falling
        // The body does two jobs: it makes the object fall, and IsSwept takes it as the mark that
        // the object is on its way out.
        auto* body = child->AddComponent<rt::Rigidbody2D>();
        float vx = random.Range(objectFallSpeedX.x, objectFallSpeedX.y);
        float vy = random.Range(objectFallSpeedY.x, objectFallSpeedY.y);
        body->SetVelocity({vx, vy});
        body->SetAngularVelocity(random.Range(objectRotateSpeed.x, objectRotateSpeed.y));
        engine().Destroy(child, kSweepLifetimeSeconds);
    }
}

// ---------------------------------------------------------------- clock, hints and misses

void HOGGameController::Update() {
    // A pause holds the hint countdown as well as the clock.
    if (!topBar || isPaused) return;
    const float dt = time().deltaTime;
    timeLeft -= dt;
    UpdateTimer();
    if (hintTimeCount >= hintTime) {
        hintTimeCount = 0;
        ShowHint();
    } else {
        hintTimeCount += dt;
    }
}

void HOGGameController::WriteClock() {
    char readout[24];
    FormatClock(timeLeft, readout, sizeof readout);
    timerText_.Set(readout);
}

// Every change of the time passes through here, so the readout, the warning colours and the end of
// time stay in step.
void HOGGameController::UpdateTimer() {
    WriteClock();
    if (clockColors_) {
        // At 4.2 seconds the clock flashes; at 12, or at 0, it rests on its first colour.
        if (timeLeft > 0 && timeLeft <= kClockWarningSeconds) {
            clockColors_->isPaused = false;
        } else {
            clockColors_->SetColor();
            clockColors_->isPaused = true;
        }
    }
    if (timeLeft > 0) return;
    RunTimeUp();
}

void HOGGameController::RunTimeUp() {
    timeLeft = 0;
    if (timeIsUp_) {  // a later miss only keeps the readout at zero
        WriteClock();
        return;
    }
    // Set before the rest, so that a later call takes the short way out above and the sweep, the
    // sound and the game over routine are not started twice.
    timeIsUp_ = true;
    if (timeUpScreen) timeUpScreen->SetActive(true);
    ClearObjects();
    PauseTimer();
    // UpdateTimer wrote the readout before the time was set to zero, so it is written again.
    WriteClock();
    PlayOnce(audioTimeup);
    if (showIconsOnTop) {
        // The icons still showing go from the highest number down.
        while (foundObjects < numberOfHiddenObjects) {
            // The count must rise with each removal: it moves NextIconNumber on and ends the loop.
            RemoveIcon(NextIconNumber());
            ++foundObjects;
        }
    }
    StartRoutine(GameOver(kGameOverDelaySeconds));
}

// The remembered state is set too, so a round that ends while the options are open does not get
// its clock back when they close.
void HOGGameController::PauseTimer() {
    isPaused = true;
    pausedUnderOptions_ = true;
}

void HOGGameController::StartTimer() {
    // With the options screen open the clock starts once it closes.
    if (optionsOpen_)
        pausedUnderOptions_ = false;
    else
        isPaused = false;
}

// A penalty can end the game at once: with 3 seconds left, a change of -5 gives -2, which
// UpdateTimer turns into time up at 0.
void HOGGameController::ChangeTimer(float change) {
    timeLeft += change;
    UpdateTimer();
}

void HOGGameController::Error() {
    ChangeTimer(-timeLoss);
    object()->SendMessage(kStartShakeOp);
}

void HOGGameController::ShowHint() {
    if (!audioHint.empty()) {
        if (audio_)
            audio_->PlayOneShot(audioHint);
        else
            log().Warning(kAudioWarning);
    }
    if (!edgeTop) return;
    for (rt::SceneObject* child : edgeTop->children()) {
        // The first target still in place gets the hint; falling ones from an earlier round may
        // have the same name and are passed over.
        if (child->name() == targetCopyName_ && !IsSwept(child)) {
            child->SendMessage(kObjectHintOp);
            return;
        }
    }
}

void HOGGameController::PlayOnce(const std::string& clip) {
    if (audio_ && !clip.empty()) audio_->PlayOneShot(clip);
}

// Gives null for a number out of range and for an icon already removed, so callers test the
// result.
rt::SceneObject* HOGGameController::IconAt(int number) const {
    if (number < 0 || number >= int(icons_.size())) return nullptr;
    return icons_[size_t(number)];
}

void HOGGameController::RemoveIcon(int number) {
    if (rt::SceneObject* icon = IconAt(number)) {
        engine().Destroy(icon);
        // The slot is emptied, not erased, because erasing would shift the numbers of the icons
        // after it.
        icons_[size_t(number)] = nullptr;
    }
}

// ---------------------------------------------------------------- routines

rt::Routine HOGGameController::UpdateFoundObjects() {
    if (showIconsOnTop) {
        // The icon gets a moment to play its message before it is destroyed. The find is counted
        // after that wait, so the count lags the tap when icons are shown.
        if (rt::SceneObject* icon = IconAt(NextIconNumber())) {
            icon->SendMessage(kObjectIconOp);
            co_await rt::WaitSeconds(kIconRemovalDelaySeconds);
            // Counted again after the wait, so overlapping finds take different icons.
            RemoveIcon(NextIconNumber());
        }
    }
    if (timeIsUp_) co_return;  // a target tapped after time ran out no longer counts
    ++foundObjects;
    // Each counted find gives the player the full hint time again before the next hint.
    hintTimeCount = 0;
    if (foundObjects >= numberOfHiddenObjects) {
        PlayOnce(audioWin);
        StartRoutine(Win());
    } else {
        PlayOnce(audioFind);
    }
}

// The clock is paused first, so the bonus is worked out from a time that no longer runs down. The
// new level and the extra time come after the delay.
rt::Routine HOGGameController::Win() {
    PauseTimer();
    if (scoreBar) {
        scoreBar->SetActive(true);
        PlayClip(scoreBar, screenIntroAnimation);
    }
    if (topBar) {
        if (!victoryMessage.empty())
            findText_.Set(victoryMessage[size_t(engine().random().Range(0, int(victoryMessage.size())))]);
        // Shows the time left and the gain side by side; the gain is added only after the delay.
        timerText_.Set(ClockText(timeLeft) + " +" + PlainReal(timeChange));
    }
    if (scoreBar) {
        // With a bonus of 10 and 12.4 seconds left the round gives 10 * 12 = 120 points. The bonus
        // then grows for the next round; without a score bar neither the score nor the bonus
        // changes.
        const float round = float(timeBonus) * RoundHalfEven(timeLeft);
        roundScoreText_.Set("+" + PlainReal(round));
        totalScore = int(float(totalScore) + round);
        totalScoreText_.Set(std::to_string(totalScore));
        timeBonus += timeBonusChange;
    }
    // Swept before the wait, so the old copies fall while the score shows.
    ClearObjects();
    co_await rt::WaitSeconds(nextRoundDelay);

    if (timeIsUp_) co_return;  // a miss ran the clock out during the pause: the play is over
    timeLeft += timeChange;
    // Replaces the readout that showed the gain with the new total.
    UpdateTimer();
    if (scoreBar) PlayClip(scoreBar, screenOutroAnimation);
    // A smaller gap means more and smaller copies. The minimum must be above 0, or CreateLevel
    // would in time refuse the gap.
    objectGap = std::max(objectGap - gapChange, gapMinimum);
    CreateLevel();
    // Goes through StartTimer instead of clearing the pause directly, so a round that begins under
    // open options waits for them to close.
    StartTimer();
}

rt::Routine HOGGameController::GameOver(float delay) {
    PauseTimer();
    if (topBar) PlayClip(topBar, screenOutroAnimation);
    co_await rt::WaitSeconds(delay);
    if (!gameOverScreen) co_return;
    gameOverScreen->SetActive(true);
    // The score is read after the delay, so it is the total at the moment the screen appears.
    finalScoreText_.Set(std::to_string(totalScore));
}

rt::Routine HOGGameController::ToggleOptions() {
    // Once time is up the final screens own the screen: the options stay closed (one panel at
    // a time).
    if (!optionsOpen_ &&
        ((timeUpScreen && timeUpScreen->activeSelf()) || (gameOverScreen && gameOverScreen->activeSelf())))
        co_return;
    // Opening pauses the clock; closing gives it back the state it had, so the options never
    // start a clock that was paused for another reason (before the start, between rounds).
    optionsOpen_ = !optionsOpen_;
    if (optionsOpen_) {
        // Opened before the game starts, this saves true and closing leaves the clock waiting. If
        // StartTimer is called while the options are open the saved value turns false, and closing
        // starts the clock.
        pausedUnderOptions_ = isPaused;
        isPaused = true;
    } else {
        isPaused = pausedUnderOptions_;
    }
    // The pause has been switched by now, so the toggle still works on the clock when no screen is
    // assigned.
    if (!optionsScreen) {
        log().Warning(kOptionsWarning);
        co_return;
    }
    rt::Vec3 at = optionsScreen->position();
    // Brings the panel to the centre and keeps its depth.
    optionsScreen->SetPosition({0, 0, at.z});
    if (optionsOpen_) {
        optionsScreen->SetActive(true);
        PlayClip(optionsScreen, screenIntroAnimation);
        co_return;
    }
    PlayClip(optionsScreen, screenOutroAnimation);
    // The panel stays active until its outro has played; without a named clip it is hidden at
    // once.
    if (!screenOutroAnimation.name.empty()) co_await rt::WaitSeconds(screenOutroAnimation.length);
    if (!optionsOpen_) optionsScreen->SetActive(false);  // not reopened during the outro
}

}  // namespace picturegame

#include "engine/services/Adverts.h"

namespace rt {

RT_SUBSYSTEM(Adverts, 60);

Adverts::Adverts(Engine& e) : Subsystem(e) {
    // The first adverts are on their way from the start.
    StartLoading(false);
    StartLoading(true);
}

void Adverts::StartLoading(bool video) {
    float& left = video ? videoLoadLeft_ : interstitialLoadLeft_;
    if (left < 0 && loadSeconds >= 0) left = loadSeconds;
}

void Adverts::ShowInterstitial() {
    if (!interstitialLoaded_ || showing()) {
        if (!interstitialLoaded_) StartLoading(false);
        return;
    }
    interstitialLoaded_ = false;
    ++interstitialsShown_;
    engine().log().Info("advert: interstitial shown");
    Cover(Showing::Interstitial);
    StartLoading(false);
}

// A showing advert fills the screen and takes the focus: the game under it stands still and
// gets no input until it ends.
void Adverts::Cover(Showing what) {
    showing_ = what;
    secondsLeft_ = showSeconds;
    // A provider whose adverts take no time (tests) ends them at once: they never cover.
    if (showSeconds <= 0 && autoFinish_) {
        Finish(ShowResult::Finished);
        return;
    }
    engine().SetCovered(true);
}

void Adverts::SetInterstitialLoaded(bool loaded) {
    interstitialLoaded_ = loaded;
    interstitialLoadLeft_ = -1;
}

void Adverts::Initialize(const std::string& gameId, bool testMode) {
    initialized_ = true;
    gameId_ = gameId;
    testMode_ = testMode;
}

bool Adverts::IsReady(const std::string&) const { return videoReady_ && !showing(); }

void Adverts::SetVideoReady(bool ready) {
    videoReady_ = ready;
    videoLoadLeft_ = -1;
}

void Adverts::ShowVideo() {
    if (!IsReady()) return;
    videoReady_ = false;
    ++videosShown_;
    engine().log().Info("advert: video shown");
    Cover(Showing::Video);
    StartLoading(true);
}

void Adverts::ShowRewarded(std::function<void(ShowResult)> onResult) {
    if (!IsReady("rewardedVideo")) {
        if (onResult) onResult(ShowResult::Failed);
        return;
    }
    videoReady_ = false;
    ++videosShown_;
    engine().log().Info("advert: rewarded video shown");
    onResult_ = std::move(onResult);
    Cover(Showing::Rewarded);
    StartLoading(true);
}

void Adverts::Finish(ShowResult r) {
    if (!showing()) return;
    Showing was = showing_;
    showing_ = Showing::None;
    secondsLeft_ = 0;
    engine().SetCovered(false);
    // The result is reported once, even if the provider reports again.
    auto cb = std::exchange(onResult_, {});
    if (was == Showing::Rewarded && cb) cb(r);
}

void Adverts::ReadInput() {
    float dt = engine().time().unscaledDeltaTime;
    auto tick = [dt](float& left, bool& flag) {
        if (left < 0) return;
        left -= dt;
        if (left <= 0) {
            left = -1;
            flag = true;
        }
    };
    tick(interstitialLoadLeft_, interstitialLoaded_);
    tick(videoLoadLeft_, videoReady_);
    if (showing()) {
        secondsLeft_ -= dt;
        if (secondsLeft_ <= 0 && autoFinish_) Finish(ShowResult::Finished);
    }
}

void Adverts::SceneUnloading() {
    // A result that arrives after its scene is gone reaches nobody.
    onResult_ = {};
}

}  // namespace rt

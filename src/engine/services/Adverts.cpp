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
    showing_ = Showing::Interstitial;
    secondsLeft_ = showSeconds;
    StartLoading(false);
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
    showing_ = Showing::Video;
    secondsLeft_ = showSeconds;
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
    showing_ = Showing::Rewarded;
    secondsLeft_ = showSeconds;
    onResult_ = std::move(onResult);
    StartLoading(true);
}

void Adverts::Finish(ShowResult r) {
    if (!showing()) return;
    Showing was = showing_;
    showing_ = Showing::None;
    secondsLeft_ = 0;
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

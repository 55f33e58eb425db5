#pragma once
// The two advert services, with a simulated provider: an advert "shows" as a full-screen
// panel with a countdown (drawn by the renderer) for a few seconds of real time. Loading
// takes a few seconds, so interstitials cannot come back to back. Replays and tests control
// readiness and results directly.
#include <functional>
#include <string>

#include "engine/core/Engine.h"

namespace rt {

enum class ShowResult { Finished, Skipped, Failed };

class Adverts : public Subsystem {
public:
    explicit Adverts(Engine& e);

    // --- interstitial service ---
    // Shows the loaded interstitial; with none loaded nothing shows and one starts loading.
    void ShowInterstitial();
    bool interstitialLoaded() const { return interstitialLoaded_; }
    void SetInterstitialLoaded(bool loaded);
    int interstitialsShown() const { return interstitialsShown_; }

    // --- video service ---
    void Initialize(const std::string& gameId, bool testMode);
    bool initialized() const { return initialized_; }
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }
    // Ready for the default placement ("") or a named one ("rewardedVideo").
    bool IsReady(const std::string& placement = {}) const;
    void SetVideoReady(bool ready);
    // Shows the default placement; no result is awaited.
    void ShowVideo();
    // Shows "rewardedVideo"; the callback gets the result on the main thread, once.
    void ShowRewarded(std::function<void(ShowResult)> onResult);
    int videosShown() const { return videosShown_; }

    // --- the showing advert ---
    bool showing() const { return showing_ != Showing::None; }
    bool showingVideo() const { return showing_ == Showing::Video || showing_ == Showing::Rewarded; }
    float secondsLeft() const { return secondsLeft_; }
    // Ends the showing advert with this result (a replay's ad_result, a test, or the panel's
    // close button, which skips).
    void Finish(ShowResult r);
    // When on, showing adverts end by themselves after their countdown (a rewarded video is
    // then Finished); replays turn it off to give results themselves.
    void SetAutoFinish(bool on) { autoFinish_ = on; }
    // Seconds of real time a panel shows (0: it ends at once when adverts end by themselves) and
    // a new advert takes to load (< 0: never by itself).
    float showSeconds = 5.0f;
    float loadSeconds = 3.0f;

    void ReadInput() override;
    void SceneUnloading() override;

private:
    enum class Showing { None, Interstitial, Video, Rewarded };
    void StartLoading(bool video);
    void Cover(Showing what);
    bool interstitialLoaded_ = false;
    bool videoReady_ = false;
    float interstitialLoadLeft_ = -1;
    float videoLoadLeft_ = -1;
    int interstitialsShown_ = 0;
    int videosShown_ = 0;
    bool initialized_ = false;
    bool testMode_ = false;
    std::string gameId_;
    Showing showing_ = Showing::None;
    float secondsLeft_ = 0;
    bool autoFinish_ = true;
    std::function<void(ShowResult)> onResult_;
};

}  // namespace rt

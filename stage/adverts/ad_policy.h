// The advert guard: it stands between the game's advert calls and the networks, and
// decides whether an advert may come on the screen now. The game's own advert logic stays
// as it is; a refused advert answers "not ready" (and a refused show does nothing), so
// the callers see what they would see with no advert loaded. Each refusal is logged once
// a frame with its reason: "ads: held back: <reason>".
//
// The rules, for a children's game:
//   - no interstitial, and no video the child did not ask for, on the splash or in the
//     first minute after launch, and at most one of them every two minutes;
//   - no full-screen advert while a finger is on the screen (a drag, a press);
//   - one advert on the screen at a time: no full-screen advert over another or over the
//     grown-ups' gate, and the banner steps aside while either shows;
//   - the banner only where no play goes on (the menus), never under a child's fingers;
//   - a close button within five seconds (the stand-in networks take it from here).
// A rewarded video the child asked for with a tap is never held back by the clock.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stage/adverts/ads.h"
#include "stage/overlays/overlay.h"

namespace stage {

// Every limit of the guard, in one place.
struct AdLimits {
    double quietAfterLaunch = 60;                  // seconds of play before the first interstitial
    double betweenAdverts = 120;                   // seconds between two interstitials or unasked videos
    double closeWithin = 5;                        // the close button shows by then
    int splashScene = 0;                           // build index of the splash
    std::string askedPlacement = "rewardedVideo";  // the video a child asks for with a tap
    std::vector<std::string> bannerScenes{"Scene1",
                                          "selection"};  // where the banner may show; empty: everywhere
};

class AdPolicy final : public AdServices,
                       public InterstitialNetwork,
                       public BannerNetwork,
                       public VideoNetwork,
                       public Overlay {
public:
    explicit AdPolicy(AdServices& networks, AdLimits limits = {});
    ~AdPolicy() override;
    // Reads the stage's clock, input and scene and runs each frame; must outlive the stage.
    void attach(Stage& stage);
    const AdLimits& limits() const { return limits_; }

    // Why a full-screen advert may not come on now; nothing when it may.
    std::optional<std::string> refusal(bool askedByChild) const;

    InterstitialNetwork& interstitialNetwork() override { return *this; }
    BannerNetwork& bannerNetwork() override { return *this; }
    VideoNetwork& videoNetwork() override { return *this; }

    bool InterstitialReadyAt(std::string_view location) override;
    void LoadInterstitialAt(std::string_view location) override;
    void ShowInterstitialAt(std::string_view location) override;

    using VideoNetwork::ShowVideo;
    using VideoNetwork::VideoReady;
    void InitVideoAds(std::string_view gameId, bool testMode) override;
    bool VideoReady(std::string_view placement) override;
    void ShowVideo(std::string_view placement, ShowResultHandler onResult) override;

    std::shared_ptr<BannerView> CreateBannerView(std::string_view unitId, AdSize size,
                                                 AdPosition position) override;
    std::shared_ptr<InterstitialAd> CreateInterstitialAd(std::string_view unitId) override;

    void frame(Stage& stage, double dt) override;

    class Banner;
    class Interstitial;

private:
    friend class Interstitial;
    friend class Banner;
    bool bannerHeld() const;          // the banner must stay away now
    bool allowed(bool askedByChild);  // logs a refusal
    void shown(bool askedByChild);

    AdServices& networks_;
    AdLimits limits_;
    Stage* stage_ = nullptr;
    std::optional<double> lastShown_;
    uint64_t loggedFrame_ = 0;
    std::string loggedReason_;
    std::vector<std::shared_ptr<Banner>> banners_;  // a banner the game lets go of stays up
    std::shared_ptr<AdPolicy*> alive_;              // our objects find the guard through it
};

}  // namespace stage

// The banner network's wrapper, and the panel of advert buttons.
//
// BannerAds keeps one banner on the screen for the run and one of the banner network's
// interstitials loaded for the triggers. Everything it holds is run-wide; its identifiers
// and layout are put there by AdsIds. ShowAds is a panel of tap handlers for advert
// buttons of the content.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "stage/adverts/ads.h"
#include "stage/core/script.h"

namespace stage {
class Stage;
}

namespace game {

enum class BannerPosition : int32_t { Bottom, Top, TopLeft, TopRight, BottomLeft, BottomRight, Center };
enum class BannerSize : int32_t { Banner, SmartBanner, MediumRectangle, IABBanner, Leaderboard };

// The networks of the running stage; a stage without any answers "not ready" to all.
stage::AdServices& AdNetworks(const stage::Stage& stage);

class BannerAds : public stage::Script {
public:
    // run-wide
    static inline std::shared_ptr<stage::BannerView> bannerView;
    static inline std::shared_ptr<stage::InterstitialAd> interstitial;
    // The one on the screen, held until it closes: the next request must not drop it, or
    // its events would find nobody to tell.
    static inline std::shared_ptr<stage::InterstitialAd> shownInterstitial;
    static inline std::string bannerID;
    static inline std::string interstitialID;
    static inline BannerSize bannerSize = BannerSize::Banner;
    static inline BannerPosition bannerPosition = BannerPosition::Bottom;
    static inline stage::AdSize adSize;
    static inline stage::AdPosition adPosition = stage::AdPosition::Bottom;

    void Start() override;

    static void RequestBanner();
    static void RequestInterstitial();
    static stage::AdRequest createAdRequest() { return {}; }
    static bool IsInterstitialReady();
    static void ShowInterstitial();
    static void HideBanner();
    static void DestroyBanner();

    static void HandleAdLoaded();
    static void HandleAdFailedToLoad(std::string_view message);
    static void HandleAdOpened();
    static void HandleAdClosed();
    static void HandleAdLeftApplication();
    static void HandleInterstitialLoaded();
    static void HandleInterstitialFailedToLoad(std::string_view message);
    static void HandleInterstitialOpened();
    static void HandleInterstitialClosed();
    static void HandleInterstitialLeftApplication();

    // Lets go of the banner, the interstitial and the stage, as a new run would.
    static void Reset();

private:
    static inline stage::Stage* stage_ = nullptr;  // the run whose networks we ask
};

// Tap handlers of advert buttons; `simple` and `rewarded` are switched by the video buttons.
class ShowAds : public stage::Script {
public:
    stage::ObjectId simple;
    stage::ObjectId rewarded;

    void Start() override;
    void FullScreen();
    void FullScreenMMEnd();
    void BannerAdsBanner() { BannerAds::RequestBanner(); }
    void BannerAdsInterstitial();
    void HideBannerAdsBanner() { BannerAds::HideBanner(); }
    void DestroyBannerAdsBanner() { BannerAds::DestroyBanner(); }
    void ShowVideoAd();
    void EnableRewarded() { SetActive(rewarded, true); }
    void EnableSimple() { SetActive(simple, true); }
    void ShowVideoRewardedAd();
    void ShowRewardedAd();
    static void HandleShowResult(stage::Stage& stage, stage::ShowResult result);

    static void Describe(stage::ScriptClass<ShowAds>& c) {
        c.field("simple", &ShowAds::simple)
            .field("rewarded", &ShowAds::rewarded)
            .op("FullScreen", &ShowAds::FullScreen)
            .op("FullScreenMMEnd", &ShowAds::FullScreenMMEnd)
            .op("BannerAdsBanner", &ShowAds::BannerAdsBanner)
            .op("BannerAdsInterstitial", &ShowAds::BannerAdsInterstitial)
            .op("HideBannerAdsBanner", &ShowAds::HideBannerAdsBanner)
            .op("DestroyBannerAdsBanner", &ShowAds::DestroyBannerAdsBanner)
            .op("ShowVideoAd", &ShowAds::ShowVideoAd)
            .op("EnableRewarded", &ShowAds::EnableRewarded)
            .op("EnableSimple", &ShowAds::EnableSimple)
            .op("ShowVideoRewardedAd", &ShowAds::ShowVideoRewardedAd)
            .op("ShowRewardedAd", &ShowAds::ShowRewardedAd);
    }

private:
    void fullScreenAt(std::string_view location);
};

}  // namespace game

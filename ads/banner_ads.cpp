/*
 * Turns the game's advert calls into requests to the banner, interstitial and video networks of
 * the running stage. BannerAds::Start records the stage and the layout, then asks for a banner and
 * an interstitial; requests made before it return at once. Showing an interstitial puts it aside
 * in shownInterstitial and asks for its successor straight away. ShowAds answers buttons through
 * the same statics and through the other two networks, and hands the result of a rewarded video on
 * to WatchVideo.
 */
#include "ads/banner_ads.h"

#include "ads/rewarded.h"
#include "stage/core/stage.h"

namespace game {

namespace {

// The network's names for our enumerations: the position and size of the same name.
stage::AdPosition toNetwork(BannerPosition p) {
    switch (p) {
        case BannerPosition::Bottom:
            return stage::AdPosition::Bottom;
        case BannerPosition::Top:
            return stage::AdPosition::Top;
        case BannerPosition::TopLeft:
            return stage::AdPosition::TopLeft;
        case BannerPosition::TopRight:
            return stage::AdPosition::TopRight;
        case BannerPosition::BottomLeft:
            return stage::AdPosition::BottomLeft;
        case BannerPosition::BottomRight:
            return stage::AdPosition::BottomRight;
        case BannerPosition::Center:
            return stage::AdPosition::Center;
    }
    // Reached by a number outside the enumeration: 7, say, when Center, the last one, is 6.
    return stage::AdPosition::Bottom;
}

stage::AdSize toNetwork(BannerSize s) {
    switch (s) {
        case BannerSize::Banner:
            return stage::AdSize::Banner;
        case BannerSize::SmartBanner:
            return stage::AdSize::SmartBanner;
        case BannerSize::MediumRectangle:
            return stage::AdSize::MediumRectangle;
        case BannerSize::IABBanner:
            return stage::AdSize::IABBanner;
        case BannerSize::Leaderboard:
            return stage::AdSize::Leaderboard;
    }
    return stage::AdSize::Banner;
}

}  // namespace

// The fallback is a static local, so the reference outlives the call and callers need no null
// check.
stage::AdServices& AdNetworks(const stage::Stage& stage) {
    static stage::NotReadyAds none;
    return stage.ads() ? *stage.ads() : none;
}

// ---- BannerAds ----

void BannerAds::Start() {
    // Has to be set before the two requests below, which return without a stage.
    stage_ = &stage();
    KeepAcrossScenes(object());
    // The layout is translated once, here. A later change of bannerPosition or bannerSize does not
    // reach RequestBanner until a Start runs again.
    adPosition = toNetwork(bannerPosition);
    adSize = toNetwork(bannerSize);
    RequestBanner();
    RequestInterstitial();
}

void BannerAds::RequestBanner() {
    if (!stage_) return;
    bannerView = AdNetworks(*stage_).bannerNetwork().CreateBannerView(bannerID, adSize, adPosition);
    stage::AdEvents& e = bannerView->events;
    // The handlers go in before LoadAd, so that an answer arriving during that call still finds
    // them.
    e.loaded = HandleAdLoaded;
    e.failedToLoad = HandleAdFailedToLoad;
    e.opening = HandleAdOpened;
    e.closed = HandleAdClosed;
    e.leavingApplication = HandleAdLeftApplication;
    bannerView->LoadAd(createAdRequest());
}

void BannerAds::RequestInterstitial() {
    if (!stage_) return;
    interstitial = AdNetworks(*stage_).bannerNetwork().CreateInterstitialAd(interstitialID);
    stage::AdEvents& e = interstitial->events;
    e.loaded = HandleInterstitialLoaded;
    e.failedToLoad = HandleInterstitialFailedToLoad;
    e.opening = HandleInterstitialOpened;
    e.closed = HandleInterstitialClosed;
    e.leavingApplication = HandleInterstitialLeftApplication;
    interstitial->LoadAd(createAdRequest());
}

// Asking has an effect: a false answer also replaces the held interstitial with a newly requested
// one.
bool BannerAds::IsInterstitialReady() {
    if (interstitial && interstitial->IsLoaded()) return true;
    RequestInterstitial();
    return false;
}

// Does not ask whether the load has finished; the callers here check IsInterstitialReady first.
void BannerAds::ShowInterstitial() {
    if (interstitial) {
        // Set before Show, so that a closed event raised inside Show can clear it. Set afterwards,
        // it would go on holding an advert that has already closed.
        shownInterstitial = interstitial;
        interstitial->Show();
    }
    RequestInterstitial();
}

void BannerAds::HideBanner() {
    if (bannerView) bannerView->Hide();
}

void BannerAds::DestroyBanner() {
    if (bannerView) bannerView->Destroy();
}

namespace {
// After Reset there is no stage, so the line of a late event is dropped.
void say(stage::Stage* stage, std::string_view line) {
    if (stage) stage->log().info(line);
}
}  // namespace

void BannerAds::HandleAdLoaded() { say(stage_, "HandleAdLoaded event received."); }
void BannerAds::HandleAdFailedToLoad(std::string_view message) {
    say(stage_, "HandleFailedToReceiveAd event received with message: " + std::string(message));
}
void BannerAds::HandleAdOpened() { say(stage_, "HandleAdOpened event received"); }
void BannerAds::HandleAdClosed() { say(stage_, "HandleAdClosed event received"); }
void BannerAds::HandleAdLeftApplication() { say(stage_, "HandleAdLeftApplication event received"); }
void BannerAds::HandleInterstitialLoaded() { say(stage_, "HandleInterstitialLoaded event received."); }
void BannerAds::HandleInterstitialFailedToLoad(std::string_view message) {
    say(stage_, "HandleInterstitialFailedToLoad event received with message: " + std::string(message));
}
void BannerAds::HandleInterstitialOpened() { say(stage_, "HandleInterstitialOpened event received"); }
void BannerAds::HandleInterstitialClosed() {
    say(stage_, "HandleInterstitialClosed event received");
    shownInterstitial.reset();  // the network holds it while it tells us
}
void BannerAds::HandleInterstitialLeftApplication() {
    say(stage_, "HandleInterstitialLeftApplication event received");
}

// Leaves the identifiers and the authored layout alone; AdsIds::Reset clears those.
void BannerAds::Reset() {
    bannerView.reset();
    interstitial.reset();
    shownInterstitial.reset();
    stage_ = nullptr;
    adSize = stage::AdSize::Banner;
    adPosition = stage::AdPosition::Bottom;
}

// ---- ShowAds ----

void ShowAds::Start() {
    stage::InterstitialNetwork& net = AdNetworks(stage()).interstitialNetwork();
    // Only a location that is not ready is asked for, so a panel that starts again does not repeat
    // a load already finished.
    if (!net.InterstitialReadyAt("MainMenuStart")) {
        net.LoadInterstitialAt("MainMenuStart");
        Log("Cache FullScreen MM Start");
    }
    if (!net.InterstitialReadyAt("MainMenuEnd")) {
        net.LoadInterstitialAt("MainMenuEnd");
        Log("Cache FullScreen MM End");
    }
}

// A tap shows an advert or asks for one, not both: when the location is not ready, this tap only
// starts the load and a later tap can show it.
void ShowAds::fullScreenAt(std::string_view location) {
    stage::InterstitialNetwork& net = AdNetworks(stage()).interstitialNetwork();
    const std::string at(location);
    Log("FullScreen " + at);
    if (net.InterstitialReadyAt(location)) {
        net.ShowInterstitialAt(location);
        Log("FullScreen Shown " + at);
    } else {
        Log("FullScreen not available " + at);
        net.LoadInterstitialAt(location);
    }
}

void ShowAds::FullScreen() { fullScreenAt("MainMenuStart"); }
void ShowAds::FullScreenMMEnd() { fullScreenAt("MainMenuEnd"); }

void ShowAds::BannerAdsInterstitial() {
    // When nothing is ready the tap shows nothing, but the check has already asked for a new
    // interstitial.
    if (BannerAds::IsInterstitialReady()) BannerAds::ShowInterstitial();
}

void ShowAds::ShowVideoAd() {
    // Both objects go off first, so when no video is ready both stay off; `simple` comes back on
    // just ahead of a video.
    SetActive(rewarded, false);
    SetActive(simple, false);
    stage::VideoNetwork& video = AdNetworks(stage()).videoNetwork();
    if (video.VideoReady()) {
        SetActive(simple, true);
        video.ShowVideo();
    }
}

void ShowAds::ShowVideoRewardedAd() {
    SetActive(rewarded, false);
    SetActive(simple, false);
    ShowRewardedAd();
}

void ShowAds::ShowRewardedAd() {
    stage::VideoNetwork& video = AdNetworks(stage()).videoNetwork();
    if (!video.VideoReady(kRewardedPlacement)) return;
    // The callback holds the stage and not this script, which may be gone with its scene by the
    // time the result comes. The stage itself must outlive the video.
    stage::Stage* st = &stage();
    video.ShowVideo(kRewardedPlacement, [st](stage::ShowResult r) { HandleShowResult(*st, r); });
}

// This panel stores no overlay name, so a finished video rewards the overlay last written under
// kObjectToFind.
void ShowAds::HandleShowResult(stage::Stage& stage, stage::ShowResult result) {
    if (result == stage::ShowResult::Finished) stage.log().info("The ad was successfully shown.");
    WatchVideo::HandleShowResult(stage, result);  // the same reward and lines after that
}

}  // namespace game

/*
 * Supplies the two advert services that need no real network, and the text names used in their
 * records. NotReadyAds hands out inert objects that accept calls and do nothing. FakeAds writes
 * each service call down as a line, answers from readiness the test has set, and keeps the objects
 * it makes so the test can reach them. Nothing happens by itself: video results wait in a queue
 * until deliverVideoResult, and the fire methods run whatever handlers are attached at that
 * moment.
 */
#include "stage/adverts/ads.h"

#include <algorithm>

namespace stage {

const char* toString(ShowResult result) {
    switch (result) {
        case ShowResult::Failed: return "Failed";
        case ShowResult::Skipped: return "Skipped";
        case ShowResult::Finished: return "Finished";
    }
    // Reached only by a value outside the enumerators; with no default case, a compiler can warn
    // when a new one is left out.
    return "?";
}

const char* toString(AdPosition position) {
    switch (position) {
        case AdPosition::Bottom: return "Bottom";
        case AdPosition::Top: return "Top";
        case AdPosition::TopLeft: return "TopLeft";
        case AdPosition::TopRight: return "TopRight";
        case AdPosition::BottomLeft: return "BottomLeft";
        case AdPosition::BottomRight: return "BottomRight";
        case AdPosition::Center: return "Center";
    }
    return "?";
}

namespace {

// Any negative side prints as "auto": 320 by 50 gives "320x50", and the smart banner's -1 by -1
// gives "autoxauto".
std::string sizeText(AdSize size) {
    auto part = [](int v) { return v < 0 ? std::string("auto") : std::to_string(v); };
    return part(size.width) + "x" + part(size.height);
}

// Inert objects for NotReadyAds: they never load, so they never fire.
class InertBanner final : public BannerView {
public:
    void LoadAd(const AdRequest&) override {}
    void Hide() override {}
    void Destroy() override {}
};

class InertInterstitial final : public InterstitialAd {
public:
    void LoadAd(const AdRequest&) override {}
    bool IsLoaded() const override { return false; }
    void Show() override {}
};

}  // namespace

// ---- NotReadyAds ----

std::shared_ptr<BannerView> NotReadyAds::CreateBannerView(std::string_view, AdSize, AdPosition) {
    // A real object instead of null, so the caller can use it without a check.
    return std::make_shared<InertBanner>();
}

std::shared_ptr<InterstitialAd> NotReadyAds::CreateInterstitialAd(std::string_view) {
    return std::make_shared<InertInterstitial>();
}

// ---- FakeAds: interstitial network ----

void FakeAds::setInterstitialReady(std::string_view location, bool ready) {
    interstitialReady_[std::string(location)] = ready;
}

bool FakeAds::InterstitialReadyAt(std::string_view location) {
    record("InterstitialReadyAt " + std::string(location));
    auto it = interstitialReady_.find(location);
    // A location never set counts as not ready, and find adds no entry for it.
    return it != interstitialReady_.end() && it->second;
}

void FakeAds::LoadInterstitialAt(std::string_view location) {
    record("LoadInterstitialAt " + std::string(location));
}

// Readiness is not checked, so the call is on record even when nothing was ready.
void FakeAds::ShowInterstitialAt(std::string_view location) {
    record("ShowInterstitialAt " + std::string(location));
    if (showUsesUp) setInterstitialReady(location, false);
}

// ---- FakeAds: video network ----

void FakeAds::setVideoReady(std::string_view placement, bool ready) {
    videoReady_[std::string(placement)] = ready;
}

void FakeAds::InitVideoAds(std::string_view gameId, bool testMode) {
    record("InitVideoAds " + std::string(gameId) + (testMode ? " test" : ""));
    videoGameId = std::string(gameId);
    videoTestMode = testMode;
    ++videoInits;
}

bool FakeAds::VideoReady(std::string_view placement) {
    // The default placement is recorded as the bare word, with no trailing space, which matters
    // because count compares whole lines.
    record(placement.empty() ? std::string("VideoReady") : "VideoReady " + std::string(placement));
    auto it = videoReady_.find(placement);
    return it != videoReady_.end() && it->second;
}

void FakeAds::ShowVideo(std::string_view placement, ShowResultHandler onResult) {
    std::string line = placement.empty() ? std::string("ShowVideo") : "ShowVideo " + std::string(placement);
    // Must be tested before the handler is moved into the queue below, which leaves this one
    // unspecified.
    if (onResult) line += " +result";
    record(std::move(line));
    // Queued in show order; a video shown without a handler takes no place, so the next result
    // goes to the next one that has a handler.
    if (onResult) pendingResults_.push_back(std::move(onResult));
    if (showUsesUp) setVideoReady(placement, false);
}

bool FakeAds::deliverVideoResult(ShowResult result) {
    if (pendingResults_.empty()) return false;
    // Taken out first: the handler may show the next video.
    ShowResultHandler handler = std::move(pendingResults_.front());
    pendingResults_.erase(pendingResults_.begin());
    handler(result);
    return true;
}

size_t FakeAds::count(std::string_view call) const {
    // Whole lines must match: "VideoReady" does not count "VideoReady rewardedVideo".
    return size_t(std::count(calls.begin(), calls.end(), call));
}

// ---- FakeAds: banner network ----

std::shared_ptr<BannerView> FakeAds::CreateBannerView(std::string_view unitId, AdSize size,
                                                      AdPosition position) {
    auto banner = std::make_shared<Banner>();
    // Taken before the push, so the first banner gets 0 and the index is also its place in
    // banners().
    banner->index = int(banners_.size());
    banner->unitId = std::string(unitId);
    banner->size = size;
    banner->position = position;
    // A plain pointer that the banner's recorded calls use unchecked, so a banner must not be
    // called after its FakeAds is gone.
    banner->owner_ = this;
    record("CreateBannerView " + banner->unitId + " " + sizeText(size) + " " + toString(position));
    banners_.push_back(banner);
    return banner;
}

std::shared_ptr<InterstitialAd> FakeAds::CreateInterstitialAd(std::string_view unitId) {
    auto ad = std::make_shared<Interstitial>();
    ad->index = int(interstitials_.size());
    ad->unitId = std::string(unitId);
    ad->owner_ = this;
    record("CreateInterstitialAd " + ad->unitId);
    interstitials_.push_back(ad);
    return ad;
}

namespace {
// Both parameters deduce Args, so the values passed must have exactly the handler's argument
// types.
template <typename... Args>
void fire(const std::function<void(Args...)>& handler, Args... args) {
    // Calling an empty std::function would throw, so an event without a handler is skipped.
    if (handler) handler(args...);
}
}  // namespace

void FakeAds::Banner::LoadAd(const AdRequest&) {
    // Only counts and records the request; loaded stays as it is until the test fires an outcome.
    ++loadRequests;
    owner_->record("banner " + std::to_string(index) + " LoadAd");
}
void FakeAds::Banner::Hide() {
    hidden = true;
    owner_->record("banner " + std::to_string(index) + " Hide");
}
void FakeAds::Banner::Destroy() {
    destroyed = true;
    owner_->record("banner " + std::to_string(index) + " Destroy");
}
void FakeAds::Banner::fireLoaded() {
    // Set before the handler runs, so a handler that looks at the banner already sees it loaded.
    loaded = true;
    fire(events.loaded);
}
void FakeAds::Banner::fireFailedToLoad(std::string_view message) {
    loaded = false;
    fire(events.failedToLoad, message);
}
void FakeAds::Banner::fireOpening() { fire(events.opening); }
void FakeAds::Banner::fireClosed() { fire(events.closed); }
void FakeAds::Banner::fireLeavingApplication() { fire(events.leavingApplication); }

void FakeAds::Interstitial::LoadAd(const AdRequest&) {
    ++loadRequests;
    owner_->record("interstitial " + std::to_string(index) + " LoadAd");
}
void FakeAds::Interstitial::Show() {
    ++shown;
    // Used up by every show, whatever showUsesUp says; another fireLoaded makes it ready again.
    loaded = false;
    owner_->record("interstitial " + std::to_string(index) + " Show");
}
void FakeAds::Interstitial::fireLoaded() {
    loaded = true;
    fire(events.loaded);
}
void FakeAds::Interstitial::fireFailedToLoad(std::string_view message) {
    // An earlier load is forgotten too, so IsLoaded answers false inside the handler.
    loaded = false;
    fire(events.failedToLoad, message);
}
// These three only pass the event on and leave the loaded and shown fields alone.
void FakeAds::Interstitial::fireOpening() { fire(events.opening); }
void FakeAds::Interstitial::fireClosed() { fire(events.closed); }
void FakeAds::Interstitial::fireLeavingApplication() { fire(events.leavingApplication); }

}  // namespace stage

// The advert services the game calls. The real networks live outside the game; the
// app provides stand-ins, and tests provide scriptable ones.
//
// Three services: the interstitial network (full-screen adverts at named locations),
// the banner network (banner views and its own interstitial objects, each with five
// events) and the video network (videos at placements, with a show result). Every
// call returns at once; results and events arrive later, always on the game thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace stage {

// ---- interstitial network ----

class InterstitialNetwork {
public:
    virtual ~InterstitialNetwork() = default;
    // True when an interstitial for this location is loaded and can be shown at once.
    virtual bool InterstitialReadyAt(std::string_view location) = 0;
    // Starts loading an interstitial for this location.
    virtual void LoadInterstitialAt(std::string_view location) = 0;
    // Shows the loaded interstitial for this location full-screen.
    virtual void ShowInterstitialAt(std::string_view location) = 0;
};

// ---- video network ----

// How a shown video ended, as the video network reports it.
enum class ShowResult { Failed, Skipped, Finished };
const char* toString(ShowResult result);

using ShowResultHandler = std::function<void(ShowResult)>;

class VideoNetwork {
public:
    // The empty placement stands for the network's default placement.
    static constexpr std::string_view kDefaultPlacement{};

    virtual ~VideoNetwork() = default;
    virtual void InitVideoAds(std::string_view gameId, bool testMode) = 0;
    // True when a video of the placement can be shown at once.
    virtual bool VideoReady(std::string_view placement) = 0;
    // Shows the video; `onResult`, when given, is called once with how it ended.
    virtual void ShowVideo(std::string_view placement, ShowResultHandler onResult) = 0;

    // Without a placement: the default placement, and no result wanted.
    bool VideoReady() { return VideoReady(kDefaultPlacement); }
    void ShowVideo() { ShowVideo(kDefaultPlacement, {}); }
};

// ---- banner network ----

// The banner network's positions on the screen.
enum class AdPosition : int32_t { Bottom, Top, TopLeft, TopRight, BottomLeft, BottomRight, Center };
const char* toString(AdPosition position);

// The banner network's sizes, in its own units. A full-width size has width
// kFullWidth; a height of kAutoHeight is the network's choice.
struct AdSize {
    static constexpr int kFullWidth = -1;
    static constexpr int kAutoHeight = -1;
    int width = 320;
    int height = 50;
    friend bool operator==(AdSize, AdSize) = default;

    static const AdSize Banner;           // 320 x 50
    static const AdSize SmartBanner;      // full screen width, height of the network's choice
    static const AdSize MediumRectangle;  // 300 x 250
    static const AdSize IABBanner;        // 468 x 60
    static const AdSize Leaderboard;      // 728 x 90
};
inline constexpr AdSize AdSize::Banner{320, 50};
inline constexpr AdSize AdSize::SmartBanner{AdSize::kFullWidth, AdSize::kAutoHeight};
inline constexpr AdSize AdSize::MediumRectangle{300, 250};
inline constexpr AdSize AdSize::IABBanner{468, 60};
inline constexpr AdSize AdSize::Leaderboard{728, 90};

// An advert request; the game never sets options on one.
struct AdRequest {};

// The five events of a banner view or an interstitial object. The game attaches its
// handlers here; an empty handler ignores the event.
struct AdEvents {
    std::function<void()> loaded;
    std::function<void(std::string_view message)> failedToLoad;
    std::function<void()> opening;
    std::function<void()> closed;
    std::function<void()> leavingApplication;
};

// A banner shows itself as soon as it has loaded, at its position, until it is hidden
// or destroyed.
class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Hide() = 0;
    // A hidden banner back on the screen, as it was loaded: no new request.
    virtual void Show() {}
    virtual void Destroy() = 0;
    AdEvents events;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    AdEvents events;
};

// The network keeps every object it made: one the game lets go of lives on there.
class BannerNetwork {
public:
    virtual ~BannerNetwork() = default;
    virtual std::shared_ptr<BannerView> CreateBannerView(std::string_view unitId, AdSize size,
                                                         AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> CreateInterstitialAd(std::string_view unitId) = 0;
};

// ---- all three ----

class AdServices {
public:
    virtual ~AdServices() = default;
    virtual InterstitialNetwork& interstitialNetwork() = 0;
    virtual BannerNetwork& bannerNetwork() = 0;
    virtual VideoNetwork& videoNetwork() = 0;
};

// What the app runs with: nothing is ever ready, every request does nothing, no result
// or event ever arrives. The game then simply shows no adverts.
class NotReadyAds final : public AdServices,
                    public InterstitialNetwork,
                    public BannerNetwork,
                    public VideoNetwork {
public:
    InterstitialNetwork& interstitialNetwork() override { return *this; }
    BannerNetwork& bannerNetwork() override { return *this; }
    VideoNetwork& videoNetwork() override { return *this; }

    bool InterstitialReadyAt(std::string_view) override { return false; }
    void LoadInterstitialAt(std::string_view) override {}
    void ShowInterstitialAt(std::string_view) override {}

    using VideoNetwork::ShowVideo;
    using VideoNetwork::VideoReady;
    void InitVideoAds(std::string_view, bool) override {}
    bool VideoReady(std::string_view) override { return false; }
    void ShowVideo(std::string_view, ShowResultHandler) override {}

    std::shared_ptr<BannerView> CreateBannerView(std::string_view, AdSize, AdPosition) override;
    std::shared_ptr<InterstitialAd> CreateInterstitialAd(std::string_view) override;
};

// Scriptable services for tests. Readiness is set per location and placement; every
// call is recorded as one line of text ("ShowInterstitialAt Static"); video results
// and banner events are delivered when the test says so, on the calling thread.
class FakeAds final : public AdServices,
                    public InterstitialNetwork,
                    public BannerNetwork,
                    public VideoNetwork {
public:
    class Banner final : public BannerView {
    public:
        void LoadAd(const AdRequest&) override;
        void Hide() override;
        void Destroy() override;

        // Deliver one event to the handlers attached now.
        void fireLoaded();
        void fireFailedToLoad(std::string_view message);
        void fireOpening();
        void fireClosed();
        void fireLeavingApplication();

        int index = 0;  // 0 for the first banner this network made
        std::string unitId;
        AdSize size;
        AdPosition position = AdPosition::Bottom;
        int loadRequests = 0;
        bool loaded = false;  // set by fireLoaded
        bool hidden = false;
        bool destroyed = false;

    private:
        friend class FakeAds;
        FakeAds* owner_ = nullptr;
    };

    class Interstitial final : public InterstitialAd {
    public:
        void LoadAd(const AdRequest&) override;
        bool IsLoaded() const override { return loaded; }
        void Show() override;

        // fireLoaded marks it loaded; fireFailedToLoad marks it not loaded.
        void fireLoaded();
        void fireFailedToLoad(std::string_view message);
        void fireOpening();
        void fireClosed();
        void fireLeavingApplication();

        int index = 0;
        std::string unitId;
        int loadRequests = 0;
        int shown = 0;
        bool loaded = false;  // a show uses it up

    private:
        friend class FakeAds;
        FakeAds* owner_ = nullptr;
    };

    InterstitialNetwork& interstitialNetwork() override { return *this; }
    BannerNetwork& bannerNetwork() override { return *this; }
    VideoNetwork& videoNetwork() override { return *this; }

    // ---- scripting ----
    void setInterstitialReady(std::string_view location, bool ready = true);
    void setVideoReady(std::string_view placement, bool ready = true);  // "" = default placement
    // When set, showing an interstitial at a location or a video of a placement makes
    // it not ready until the test sets it again. Off by default.
    bool showUsesUp = false;

    // Delivers `result` to the oldest shown video still waiting for one (a video shown
    // without a result handler waits for nothing). False when none is waiting.
    bool deliverVideoResult(ShowResult result);
    size_t pendingVideoResults() const { return pendingResults_.size(); }

    // ---- what was asked ----
    std::vector<std::string> calls;
    size_t count(std::string_view call) const;  // calls equal to this line
    void clearCalls() { calls.clear(); }
    std::string videoGameId;
    bool videoTestMode = false;
    int videoInits = 0;
    const std::vector<std::shared_ptr<Banner>>& banners() const { return banners_; }
    const std::vector<std::shared_ptr<Interstitial>>& interstitials() const { return interstitials_; }

    // ---- the services ----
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

private:
    void record(std::string line) { calls.push_back(std::move(line)); }
    std::map<std::string, bool, std::less<>> interstitialReady_;
    std::map<std::string, bool, std::less<>> videoReady_;
    std::vector<ShowResultHandler> pendingResults_;
    std::vector<std::shared_ptr<Banner>> banners_;
    std::vector<std::shared_ptr<Interstitial>> interstitials_;
};

}  // namespace stage

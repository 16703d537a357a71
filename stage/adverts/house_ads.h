// Our own stand-in advert networks, drawn by the game itself over the scene: an
// interstitial is a full-screen card for our other sweets with a close button; a banner
// is a strip at its position and size; a video is a short clip of our own with a progress
// ring that reports finished when it ends, skipped when closed early and failed when it
// cannot play. Loads take a simulated time and every answer arrives on the game thread,
// in a later frame, as a real network's would.
//
// The mode says how they behave:
//   off    nothing is ever ready, nothing ever answers
//   house  our cards, each load ready after a short wait
//   fill   everything ready at once (tests, replays)
//   fail   every load fails with a message; a video asked for fails
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stage/adverts/ads.h"
#include "stage/overlays/overlay.h"

namespace stage {

enum class AdsMode { Off, House, Fill, Fail };
std::optional<AdsMode> ParseAdsMode(std::string_view text);
const char* toString(AdsMode mode);

struct HouseAdsTimes {
    double load = 1.5;      // house: from a load request to ready
    double video = 6;       // the clip's length
    double closeAfter = 3;  // the close button shows this long after the advert
};

class HouseAds final : public AdServices,
                       public InterstitialNetwork,
                       public BannerNetwork,
                       public VideoNetwork,
                       public Overlay {
public:
    // Where a tap on one of our adverts leads (through the gate).
    static constexpr std::string_view kClickAddress = "https://sweetlab.example/more-sweets";
    // The screen's short side in the networks' units: sizes are scaled from it.
    static constexpr float kScreenHeightUnits = 360;

    explicit HouseAds(AdsMode mode, HouseAdsTimes times = {});
    ~HouseAds() override;
    // Draws on this stage and runs with its frames; call once, before the first frame.
    // Must outlive the stage (made before it).
    void attach(Stage& stage);
    AdsMode mode() const { return mode_; }
    const HouseAdsTimes& times() const { return times_; }

    // What is on screen: "interstitial", "video" or "" for no full-screen advert.
    std::string_view fullScreen() const;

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
    bool holdsScene() const override;
    bool busy() const override;

    class Banner;
    class Interstitial;

private:
    struct FullScreen;
    friend class Banner;
    friend class Interstitial;
    void later(std::function<void()> event) { events_.push_back(std::move(event)); }
    template <class T>
    std::optional<double> loadDue(const std::weak_ptr<T>& ad);
    bool showCard(std::string network, std::string location, std::function<void(bool clicked)> onClose);
    void closeFullScreen(bool clicked, std::optional<ShowResult> result);
    void runFullScreen(double dt);
    void placeBanners();

    AdsMode mode_;
    HouseAdsTimes times_;
    Stage* stage_ = nullptr;
    double now_ = 0;
    int shows_ = 0;                                               // picks the card
    std::map<std::string, double, std::less<>> locationReadyAt_;  // loaded or loading
    std::map<std::string, double, std::less<>> videoReadyAt_;
    std::vector<std::function<void()>> events_;
    std::vector<std::shared_ptr<Banner>> banners_;  // kept: one the game lets go of stays up
    std::vector<std::weak_ptr<Interstitial>> interstitials_;
    std::string videoShowing_;  // the placement of the video on screen
    std::unique_ptr<FullScreen> shown_;
};

}  // namespace stage

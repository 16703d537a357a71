/*
 * Runs a whole advert service inside the stage: banners, interstitials and videos share one
 * simulated clock, now_, which only frame() moves. A load request notes the time it falls due, and
 * frame() or a readiness check compares that with the clock. Answers to the game go through
 * later() into events_ and run at the start of a following frame() call, so its handlers never run
 * in the middle of a show or of a walk over the advert lists. Cards and videos share the single
 * slot shown_, so a second one is refused while the first is up. attach() has to come before
 * anything can be drawn.
 */
#include "stage/adverts/house_ads.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "stage/overlays/parental_gate.h"
#include "stage/core/stage.h"

namespace stage {

namespace {

// A due time the clock cannot reach. In house mode a placement holds it while its video is on
// screen, so VideoReady() answers false until the close sets a real time.
constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr int kRingDots = 20;
constexpr float kPi = 3.14159265f;
constexpr std::string_view kRewardedPlacement = "rewardedVideo";
constexpr const char* kNoFill = "the house network has no advert to give";

std::string placementName(std::string_view placement) {
    return placement.empty() ? std::string("default") : std::string(placement);
}

// One of an object's events, if the object is still about and the game listens.
template <class T>
void fire(const std::weak_ptr<T>& ad, std::function<void()> AdEvents::*event) {
    // The lock keeps the object until the handler returns, so a handler may let go of the last
    // other reference to its own advert.
    if (auto a = ad.lock(); a && a->events.*event) (a->events.*event)();
}

}  // namespace

// Matches exact lower-case words: "Fill" gives nullopt, which leaves the fallback to the caller.
std::optional<AdsMode> ParseAdsMode(std::string_view text) {
    if (text == "off") return AdsMode::Off;
    if (text == "house") return AdsMode::House;
    if (text == "fill") return AdsMode::Fill;
    if (text == "fail") return AdsMode::Fail;
    return std::nullopt;
}

const char* toString(AdsMode mode) {
    switch (mode) {
        case AdsMode::Off:
            return "off";
        case AdsMode::House:
            return "house";
        case AdsMode::Fill:
            return "fill";
        case AdsMode::Fail:
            return "fail";
    }
    return "?";
}

// ---- what is on screen -----------------------------------------------------------

struct HouseAds::FullScreen {
    bool video = false;
    // A video leaves card empty; a card leaves clip, ring and countdown empty.
    ObjectId root, card, close, clip, countdown;
    std::vector<ObjectId> ring;
    double age = 0;
    ShowResultHandler onResult;                 // a video's
    std::function<void(bool clicked)> onClose;  // a card's
    overlay::TapTracker taps;
};

// When a load of the banner network completes: never when off; a failure, next frame, when
// failing.
template <class T>
std::optional<double> HouseAds::loadDue(const std::weak_ptr<T>& ad) {
    switch (mode_) {
        case AdsMode::Off:
            return std::nullopt;
        case AdsMode::Fail:
            // Holds the weak pointer, so waiting for the answer does not keep the advert alive.
            later([ad] {
                if (auto a = ad.lock(); a && a->events.failedToLoad) a->events.failedToLoad(kNoFill);
            });
            return std::nullopt;
        case AdsMode::House:
            // Due times are absolute: a load asked for at 10 s with the default wait is due at
            // 11.5 s.
            return now_ + times_.load;
        case AdsMode::Fill:
            // Already due, yet still settled by frame(), so the loaded event takes the same path
            // as after a real wait.
            return now_;
    }
    return std::nullopt;
}

// A banner's state lies in separate flags: readyAt is a load under way, loaded stays true once a
// load has finished, hidden keeps it off the screen and destroyed is final. root is set only while
// the strip is up. frame() finishes the loads, and placeBanners() sizes and moves the strip.
class HouseAds::Banner final : public BannerView {
public:
    Banner(HouseAds& owner, std::string unit, AdSize size, AdPosition position)
        : owner(&owner), unit(std::move(unit)), size(size), position(position) {}

    void LoadAd(const AdRequest&) override {
        if (!owner || destroyed) return;
        // A load undoes an earlier Hide(). A strip already up stays until put() replaces it.
        hidden = false;
        readyAt = owner->loadDue(self);
    }
    // Hidden, a banner goes on loading; it shows again when asked to.
    void Hide() override {
        hidden = true;
        drop();
    }
    void Show() override {
        if (!owner || destroyed) return;
        hidden = false;
        // With no finished load nothing is drawn yet; frame() does it when the load comes due,
        // since hidden is now false.
        if (loaded && !root) put();
    }
    void Destroy() override {
        destroyed = true;
        // Cancels a load under way; frame() does not look at destroyed and would put the strip
        // back up.
        readyAt.reset();
        drop();
    }

    void drop() {
        if (owner && owner->stage_ && root) owner->stage_->destroy(root);
        // Cleared ids make a repeated call do nothing and tell Show() that the strip must be built
        // again.
        root = strip = {};
    }
    // On the screen: only a banner that is drawn says "showing".
    void put() {
        if (!owner || !owner->stage_) return;
        Stage& stage = *owner->stage_;
        // After a reload the old strip may still be up; without this its objects would stay on the
        // stage with no id left to remove them.
        drop();
        root = overlay::MakeRoot(stage, "AdBanner", false);
        strip = overlay::MakePicture(stage, root, "adStrip", "ads/banner_strip", {0, 0, 0}, {1, 1}, 0);
        overlay::MakeLabel(stage, strip, "adLine", "More sweets to make!", {0, 0, 0}, 0.2f, 1);
        const AdSize s = onScreen(stage.screenSize());
        stage.log().info(std::string("ads: showing banner ") + toString(position) + " " + std::to_string(s.width) +
                         "x" + std::to_string(s.height));
    }
    // The size in the network's units on this screen.
    AdSize onScreen(Vec2 screen) const {
        // A 1920 x 1080 screen is 360 units high and 360 * 1920 / 1080 = 640 wide.
        const float unitsWide = kScreenHeightUnits * screen.x / screen.y;
        AdSize s = size;
        if (s.width == AdSize::kFullWidth) s.width = int(std::lround(unitsWide));
        if (s.height == AdSize::kAutoHeight) s.height = 50;
        return s;
    }

    HouseAds* owner;
    // Weak, since a shared pointer to itself would keep the banner alive for good.
    // CreateBannerView() sets it, as no shared pointer exists yet while the constructor runs.
    std::weak_ptr<Banner> self;
    std::string unit;
    AdSize size;
    AdPosition position;
    std::optional<double> readyAt;
    bool destroyed = false;
    bool hidden = false;
    bool loaded = false;
    ObjectId root, strip;
    overlay::TapTracker taps;
};

// One finished load pays for one show. The events come in the order loaded, opening, then
// leavingApplication if the card was tapped, and closed. The game owns the object; HouseAds keeps
// a weak pointer, so an advert that was let go simply stops answering.
class HouseAds::Interstitial final : public InterstitialAd {
public:
    Interstitial(HouseAds& owner, std::string unit) : owner(&owner), unit(std::move(unit)) {}

    void LoadAd(const AdRequest&) override {
        if (!owner) return;
        readyAt = owner->loadDue(self);
        // In house mode this turns false, so loading again gives up an advert in stock until the
        // new load is due.
        loaded = owner->mode_ == AdsMode::Fill;  // ready at once
    }
    bool IsLoaded() const override { return loaded; }
    void Show() override {
        if (!owner || !loaded) return;
        const auto w = self;
        const bool onScreen = owner->showCard("banner", unit, [w](bool clicked) {
            if (clicked) fire(w, &AdEvents::leavingApplication);
            fire(w, &AdEvents::closed);
        });
        // With no stage, or another advert up, loaded stays true and Show() can be tried again.
        if (!onScreen) return;
        loaded = false;
        readyAt.reset();
        // No close can be queued before this, because showCard() handles no taps itself; opening
        // therefore reaches the game ahead of closed.
        owner->later([w] { fire(w, &AdEvents::opening); });
    }

    HouseAds* owner;
    std::weak_ptr<Interstitial> self;
    std::string unit;
    std::optional<double> readyAt;
    bool loaded = false;
};

// ---- the network ------------------------------------------------------------------

HouseAds::HouseAds(AdsMode mode, HouseAdsTimes times) : mode_(mode), times_(times) {
    // The video network fetches its videos by itself from the start.
    videoReadyAt_[""] = times_.load;
    videoReadyAt_[std::string(kRewardedPlacement)] = times_.load;
}

// Has to be defined where FullScreen is complete, or the unique_ptr to it could not be destroyed.
HouseAds::~HouseAds() {
    // The game may hold our banners past the end of the run: they must not call back.
    for (auto& b : banners_) b->owner = nullptr;
    for (auto& w : interstitials_)
        if (auto a = w.lock()) a->owner = nullptr;
}

void HouseAds::attach(Stage& stage) {
    stage_ = &stage;
    stage.addOverlay(this);
}

std::string_view HouseAds::fullScreen() const {
    if (!shown_) return "";
    return shown_->video ? "video" : "interstitial";
}

bool HouseAds::holdsScene() const { return bool(shown_); }

bool HouseAds::busy() const {
    if (shown_ || !events_.empty()) return true;
    for (const auto& b : banners_)
        if (b->readyAt) return true;
    // An entry stays in the map once due, as a loaded advert, so only times still ahead count as
    // work.
    for (const auto& [loc, at] : locationReadyAt_)
        if (at > now_) return true;
    return false;
}

// Asking starts nothing: in house mode a location stays unready until LoadInterstitialAt() is
// called for it.
bool HouseAds::InterstitialReadyAt(std::string_view location) {
    if (mode_ == AdsMode::Fill) return true;
    if (mode_ != AdsMode::House) return false;
    auto it = locationReadyAt_.find(location);
    return it != locationReadyAt_.end() && it->second <= now_;
}

void HouseAds::LoadInterstitialAt(std::string_view location) {
    if (mode_ == AdsMode::Fail && stage_)
        stage_->log().error("ads: no interstitial at " + std::string(location) + ": " + kNoFill);
    // An entry means loading or loaded, so a repeated request does not restart the wait.
    if (mode_ != AdsMode::House || locationReadyAt_.count(location)) return;
    locationReadyAt_[std::string(location)] = now_ + times_.load;
}

void HouseAds::ShowInterstitialAt(std::string_view location) {
    if (!InterstitialReadyAt(location)) return;
    if (!showCard("fullscreen", std::string(location), {})) return;
    // Only a card that really went up uses up the load; the location then needs a new request.
    if (mode_ == AdsMode::House) locationReadyAt_.erase(std::string(location));
}

void HouseAds::InitVideoAds(std::string_view, bool) {}

// In house mode a placement not seen before is entered at the first question, so polling alone
// gets it loaded. First asked at 4 s, it is ready from 5.5 s with the default times.
bool HouseAds::VideoReady(std::string_view placement) {
    if (mode_ == AdsMode::Fill) return true;
    if (mode_ != AdsMode::House) return false;
    auto it = videoReadyAt_.find(placement);
    if (it == videoReadyAt_.end())
        it = videoReadyAt_.emplace(std::string(placement), now_ + times_.load).first;
    return it->second <= now_;
}

void HouseAds::ShowVideo(std::string_view placement, ShowResultHandler onResult) {
    if (mode_ == AdsMode::Off) return;
    // Moves the handler out through a reference, so it may only be called before onResult is
    // handed to fs.
    auto fail = [&] {
        if (onResult) later([h = std::move(onResult)] { h(ShowResult::Failed); });
    };
    if (!stage_ || shown_ || !VideoReady(placement)) return fail();

    Stage& st = *stage_;
    auto fs = std::make_unique<FullScreen>();
    fs->video = true;
    fs->onResult = std::move(onResult);
    fs->root = overlay::MakeRoot(st, "AdVideo");
    overlay::MakeDim(st, fs->root, 0);
    overlay::MakePicture(st, fs->root, "adScreen", "ads/video_screen", {0, 0, 0}, {1, 1}, 1);
    fs->clip = overlay::MakePicture(st, fs->root, "adClip", "ads/clip_sweet", {0, -0.4f, 0}, {1, 1}, 2);
    for (int i = 0; i < kRingDots; ++i) {
        // Each dot is 18 degrees on from the last: dot 0 is at 90 degrees, dot 5 at 0, the
        // right-hand side. runFullScreen() lights them in this order.
        const float a = kPi / 2 - 2 * kPi * float(i) / kRingDots;  // clockwise from the top
        fs->ring.push_back(overlay::MakePicture(st, fs->root, "ring" + std::to_string(i + 1), "ads/ring_dot",
                                                {-3.6f + 0.55f * std::cos(a), 2.2f + 0.55f * std::sin(a), 0},
                                                {1, 1}, 3));
    }
    fs->countdown = overlay::MakeLabel(st, fs->root, "adCountdown", "", {-3.6f, 2.2f, 0}, 0.4f, 3);
    fs->close =
        overlay::MakeButton(st, fs->root, "adClose", "ads/close", {3.9f, 2.7f, 0}, {0.8f, 0.8f}, 4, {1, 1});
    st.setActive(fs->close, false);
    shown_ = std::move(fs);
    if (mode_ == AdsMode::House) videoReadyAt_[std::string(placement)] = kNever;
    // closeFullScreen() needs the placement to start its next load.
    videoShowing_ = std::string(placement);
    st.log().info("ads: showing video " + placementName(placement));
    // Sets the dots and the countdown at once, without letting time pass.
    runFullScreen(0);
}

// Serves both kinds of interstitial. False means nothing was made and onClose is dropped uncalled,
// so the caller must keep its load.
bool HouseAds::showCard(std::string network, std::string location, std::function<void(bool)> onClose) {
    if (!stage_ || shown_) return false;
    Stage& st = *stage_;
    auto fs = std::make_unique<FullScreen>();
    fs->onClose = std::move(onClose);
    fs->root = overlay::MakeRoot(st, "AdInterstitial");
    overlay::MakeDim(st, fs->root, 0);
    // Our other sweets, in turn.
    static constexpr const char* kLines[] = {"Bake cupcakes!", "Scoop ice cream!", "Make cookies!"};
    // Counts 0, 1 and 2 give card1 to card3 with the matching line, and 3 is card1 again. Both
    // kinds of interstitial share the count.
    const int which = shows_++ % 3;
    fs->card = overlay::MakeButton(st, fs->root, "adCard", "ads/card" + std::to_string(which + 1), {0, 0, 0},
                                   {1, 1}, 1, {9, 6.4f});
    overlay::MakeLabel(st, fs->card, "adLine", kLines[which], {0, -2.4f, 0}, 0.7f, 2);
    fs->close =
        overlay::MakeButton(st, fs->root, "adClose", "ads/close", {4.1f, 2.9f, 0}, {0.8f, 0.8f}, 3, {1, 1});
    st.setActive(fs->close, false);
    shown_ = std::move(fs);
    st.log().info("ads: showing interstitial " + network + " " + location);
    runFullScreen(0);
    return true;
}

void HouseAds::closeFullScreen(bool clicked, std::optional<ShowResult> result) {
    // Empties the slot first. The advert is freed when this method ends, so runFullScreen(), which
    // holds a reference to it, must return straight after the call.
    std::unique_ptr<FullScreen> fs = std::move(shown_);
    stage_->destroy(fs->root);
    if (fs->video) {
        // The next load starts at the close, not at the show: closed at 20 s, ready at 21.5 s.
        if (mode_ == AdsMode::House) videoReadyAt_[videoShowing_] = now_ + times_.load;
        if (fs->onResult && result) later([h = std::move(fs->onResult), r = *result] { h(r); });
    } else if (fs->onClose) {
        later([h = std::move(fs->onClose), clicked] { h(clicked); });
    }
    if (clicked) stage_->gate().ask(*stage_, std::string(kClickAddress));
}

// Needs shown_ and stage_ set. It first draws the state that follows from the advert's age, then
// decides whether the advert ends.
void HouseAds::runFullScreen(double dt) {
    FullScreen& fs = *shown_;
    Stage& st = *stage_;
    fs.age += dt;
    const bool closable = fs.age >= times_.closeAfter;
    if (closable && !st.activeInHierarchy(fs.close)) st.setActive(fs.close, true);

    if (fs.video) {
        // At 1.5 s of a 6 s clip progress is 0.25, which lights 5 of the 20 dots. The lower bound
        // avoids dividing by a zero length.
        const double progress = std::clamp(fs.age / std::max(times_.video, 1e-6), 0.0, 1.0);
        const int lit = int(std::floor(progress * kRingDots));
        for (int i = 0; i < kRingDots; ++i)
            if (Object* d = st.object(fs.ring[size_t(i)])) d->sprite->alpha = i < lit ? 1.0f : 0.25f;
        if (Object* c = st.object(fs.countdown)) {
            // Rounds up: at 1.5 s of 6 it reads 5, and 0 comes only when the clip is over.
            std::string left = std::to_string(int(std::ceil(std::max(0.0, times_.video - fs.age))));
            if (c->text->text != left) c->text->text = std::move(left);
        }
        if (Object* c = st.object(fs.clip)) {  // the sweet hops across and back
            const float t = float(fs.age);
            c->localPosition = {2.6f * std::sin(t * 0.9f), -0.9f + 1.3f * std::fabs(std::sin(t * 3.2f)), 0};
            c->localRotation.z = 12 * std::sin(t * 3.2f);
        }
    }
    // Without this a clip of zero length would close inside the very call that opened it.
    if (dt == 0) return;  // the frame that made it

    // Tested before the taps, so a close tapped in the last frame still counts as finished.
    if (fs.video && fs.age >= times_.video) return closeFullScreen(false, ShowResult::Finished);
    const ObjectId tapped = fs.taps.tapped(st, fs.close, fs.card);
    const bool back = st.input().backReleased && closable;
    if ((tapped && tapped == fs.close) || back) return closeFullScreen(false, ShowResult::Skipped);
    // A video has no card, so its id is empty like that of a frame without a tap; the first test
    // keeps the two from matching.
    if (tapped && tapped == fs.card) return closeFullScreen(true, std::nullopt);
}

std::shared_ptr<BannerView> HouseAds::CreateBannerView(std::string_view unitId, AdSize size,
                                                       AdPosition position) {
    auto banner = std::make_shared<Banner>(*this, std::string(unitId), size, position);
    banner->self = banner;
    // Destroy() only marks a banner; the list lets go of it here, when the next one is made.
    std::erase_if(banners_, [](const auto& b) { return b->destroyed; });
    banners_.push_back(banner);
    return banner;
}

std::shared_ptr<InterstitialAd> HouseAds::CreateInterstitialAd(std::string_view unitId) {
    auto ad = std::make_shared<Interstitial>(*this, std::string(unitId));
    ad->self = ad;
    interstitials_.push_back(ad);
    std::erase_if(interstitials_, [](const std::weak_ptr<Interstitial>& w) { return w.expired(); });
    return ad;
}

// ---- each frame ----------------------------------------------------------------

void HouseAds::frame(Stage& stage, double dt) {
    now_ += dt;
    // Answers of earlier frames first; new ones wait for the next frame.
    std::vector<std::function<void()>> due;
    // A handler that asks for another advert pushes onto events_, not onto the vector being
    // walked.
    due.swap(events_);
    for (auto& e : due) e();

    for (auto& w : interstitials_) {
        auto a = w.lock();
        if (!a || !a->readyAt || *a->readyAt > now_) continue;
        a->readyAt.reset();
        a->loaded = true;
        // loaded is already true now, a frame before the game is told.
        later([w] { fire(w, &AdEvents::loaded); });
    }
    for (auto& b : banners_) {
        if (!b->readyAt || *b->readyAt > now_) continue;
        std::weak_ptr<Banner> w = b;
        b->readyAt.reset();
        b->loaded = true;
        if (b->hidden)
            b->drop();
        else
            b->put();
        later([w] { fire(w, &AdEvents::loaded); });
    }
    // Comes after the loads, so a strip put up just now has its place in the same frame.
    placeBanners();

    if (shown_)
        runFullScreen(dt);
    else
        for (auto& b : banners_) {
            if (!b->root || stage.sceneHeld()) continue;
            std::weak_ptr<Banner> w = b;
            if (b->taps.tapped(stage, b->strip)) {
                later([w] {
                    fire(w, &AdEvents::opening);
                    fire(w, &AdEvents::leavingApplication);
                });
                stage.gate().ask(stage, std::string(kClickAddress));
                // One tap asks the gate once, even where banners overlap.
                break;
            }
        }
}

void HouseAds::placeBanners() {
    if (!stage_) return;
    const Vec2 screen = stage_->screenSize();
    const float perUnit = 2 * Stage::kCameraHalfHeight / kScreenHeightUnits;  // world units per network unit
    const float halfW = Stage::kCameraHalfHeight * screen.x / screen.y, halfH = Stage::kCameraHalfHeight;
    for (auto& b : banners_) {
        Object* root = stage_->object(b->root);
        Object* strip = stage_->object(b->strip);
        if (!root || !strip) continue;
        const AdSize s = b->onScreen(screen);
        // A strip 50 units high covers 50/360 of the screen's height, whatever its resolution.
        const float bw = float(s.width) * perUnit, bh = float(s.height) * perUnit;
        // The strip's picture is 3.2 x 0.5 world units: stretch it to the banner's size.
        strip->localScale = {bw / 3.2f, bh / 0.5f, 1};
        // Offsets run from the middle of the screen to the strip's centre, hence half its size in
        // from each edge.
        float x = 0, y = 0;
        switch (b->position) {
            case AdPosition::Bottom:
                y = -halfH + bh / 2;
                break;
            case AdPosition::Top:
                y = halfH - bh / 2;
                break;
            case AdPosition::TopLeft:
                x = -halfW + bw / 2;
                y = halfH - bh / 2;
                break;
            case AdPosition::TopRight:
                x = halfW - bw / 2;
                y = halfH - bh / 2;
                break;
            case AdPosition::BottomLeft:
                x = -halfW + bw / 2;
                y = -halfH + bh / 2;
                break;
            case AdPosition::BottomRight:
                x = halfW - bw / 2;
                y = -halfH + bh / 2;
                break;
            case AdPosition::Center:
                break;
        }
        root->localPosition = {x, y, 0};
    }
}

}  // namespace stage

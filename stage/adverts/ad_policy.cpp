/*
 * Stands between the game and the advert networks and holds adverts back while the stage's state
 * forbids them. Full-screen calls ask the network first, then allowed, which takes its answer from
 * refusal and logs it; a show that passes notes its time through shown. Banners and interstitial
 * objects come back wrapped, with the inner object's events forwarded to the wrapper the game
 * holds. The frame call hides and restores banners as bannerHeld changes. Until attach supplies a
 * stage, nothing is held back.
 */
#include "stage/adverts/ad_policy.h"

#include <algorithm>
#include <cstdio>

#include "stage/core/stage.h"

namespace stage {

namespace {

std::string seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
}

// The game's handlers sit on our object; the network fires the inner one's.
template <class Outer>
void forwardEvents(AdEvents& inner, const std::shared_ptr<Outer>& outer) {
    // The wrapper owns the inner object, so a strong pointer in these handlers would form a cycle
    // and neither would be freed.
    std::weak_ptr<Outer> w = outer;
    auto pass = [w](std::function<void()> AdEvents::*event) {
        // The member is looked up when the event fires, so handlers the game attaches after
        // creation are still found.
        return [w, event] {
            if (auto o = w.lock(); o && o->events.*event) (o->events.*event)();
        };
    };
    inner.loaded = pass(&AdEvents::loaded);
    inner.opening = pass(&AdEvents::opening);
    inner.closed = pass(&AdEvents::closed);
    inner.leavingApplication = pass(&AdEvents::leavingApplication);
    inner.failedToLoad = [w](std::string_view message) {
        if (auto o = w.lock(); o && o->events.failedToLoad) o->events.failedToLoad(message);
    };
}

}  // namespace

// Keeps the game's wish (wanted) apart from the guard's own hiding (steppedAside), so a banner
// returns only if the game still wants it.
class AdPolicy::Banner final : public BannerView {
public:
    Banner(std::shared_ptr<BannerView> inner, std::weak_ptr<AdPolicy*> guard)
        : inner(std::move(inner)), guard(std::move(guard)) {}
    void LoadAd(const AdRequest& request) override {
        if (destroyed) return;
        wanted = true;
        inner->LoadAd(request);
        // Asked for where it may not show (the splash): it loads hidden and comes later.
        auto g = guard.lock();
        if (g && (*g)->bannerHeld()) {
            // Set along with the hide, so that frame shows the banner once it is no longer held.
            steppedAside = true;
            inner->Hide();
        }
    }
    void Hide() override {
        wanted = false;
        inner->Hide();
    }
    void Show() override {
        if (destroyed) return;
        wanted = true;
        // While stepped aside, only the wish is recorded; frame does the showing later.
        if (!steppedAside) inner->Show();
    }
    void Destroy() override {
        destroyed = true;
        wanted = false;
        inner->Destroy();
    }
    std::shared_ptr<BannerView> inner;
    std::weak_ptr<AdPolicy*> guard;
    bool wanted = false;  // the game asked for it, it has not failed and was not hidden
    bool destroyed = false;
    bool steppedAside = false;  // hidden by us while a full-screen advert or the gate shows
};

class AdPolicy::Interstitial final : public InterstitialAd {
public:
    Interstitial(std::shared_ptr<InterstitialAd> inner, std::weak_ptr<AdPolicy*> guard)
        : inner(std::move(inner)), guard(std::move(guard)) {}
    void LoadAd(const AdRequest& request) override { inner->LoadAd(request); }
    bool IsLoaded() const override {
        auto g = guard.lock();
        return inner->IsLoaded() && (!g || (*g)->allowed(false));
    }
    void Show() override {
        auto g = guard.lock();
        // Checked again at the show, since a finger may have come down after IsLoaded answered
        // true. Once the guard is gone, only the inner object decides.
        if (!inner->IsLoaded() || (g && !(*g)->allowed(false))) return;
        if (g) (*g)->shown(false);
        inner->Show();
    }
    std::shared_ptr<InterstitialAd> inner;
    std::weak_ptr<AdPolicy*> guard;
};

// alive_ holds this object's address, and the wrappers keep weak pointers to it: when the guard is
// destroyed their lock fails, so none follows a dangling pointer.
AdPolicy::AdPolicy(AdServices& networks, AdLimits limits)
    : networks_(networks), limits_(std::move(limits)), alive_(std::make_shared<AdPolicy*>(this)) {}

AdPolicy::~AdPolicy() = default;

void AdPolicy::attach(Stage& stage) {
    stage_ = &stage;
    stage.addOverlay(this);
}

// The first reason that applies wins. An asked video skips the splash and clock rules but still
// waits for a held scene or a finger.
std::optional<std::string> AdPolicy::refusal(bool asked) const {
    if (!stage_) return std::nullopt;
    const Stage& st = *stage_;
    if (st.sceneHeld()) return "another advert or the grown-ups' gate is on the screen";
    if (st.input().pointerDown || st.pressedObject()) return "a finger is on the screen";
    if (asked) return std::nullopt;
    if (st.sceneIndex() == limits_.splashScene) return "the splash is showing";
    if (st.time() < limits_.quietAfterLaunch)
        return "less than " + seconds(limits_.quietAfterLaunch) + " s since launch";
    // With a gap of 120 and a show at 100 s, 219 s is refused (119 < 120) and 220 s passes.
    if (lastShown_ && st.time() - *lastShown_ < limits_.betweenAdverts)
        return "less than " + seconds(limits_.betweenAdverts) + " s since the last advert";
    return std::nullopt;
}

bool AdPolicy::allowed(bool asked) {
    auto why = refusal(asked);
    if (!why) return true;
    // A chain of tries asks several times in one frame: one line says it.
    if (loggedFrame_ != stage_->frame() || loggedReason_ != *why) {
        // stage_ cannot be null here, because refusal gives a reason only when there is a stage.
        stage_->log().info("ads: held back: " + *why);
        loggedFrame_ = stage_->frame();
        loggedReason_ = *why;
    }
    return false;
}

// An asked video does not restart the gap, so it never delays the next unasked advert.
void AdPolicy::shown(bool asked) {
    if (!asked && stage_) lastShown_ = stage_->time();
}

bool AdPolicy::InterstitialReadyAt(std::string_view location) {
    // The network is asked first, so a refusal is logged only when an advert was really there to
    // hold back.
    return networks_.interstitialNetwork().InterstitialReadyAt(location) && allowed(false);
}

void AdPolicy::LoadInterstitialAt(std::string_view location) {
    networks_.interstitialNetwork().LoadInterstitialAt(location);
}

void AdPolicy::ShowInterstitialAt(std::string_view location) {
    InterstitialNetwork& net = networks_.interstitialNetwork();
    if (!net.InterstitialReadyAt(location) || !allowed(false)) return;
    // The gap runs from the start of the show, not from its close.
    shown(false);
    net.ShowInterstitialAt(location);
}

void AdPolicy::InitVideoAds(std::string_view gameId, bool testMode) {
    networks_.videoNetwork().InitVideoAds(gameId, testMode);
}

bool AdPolicy::VideoReady(std::string_view placement) {
    // Any other placement, the empty default included under the standard limits, counts as unasked
    // and obeys the clock.
    return networks_.videoNetwork().VideoReady(placement) && allowed(placement == limits_.askedPlacement);
}

void AdPolicy::ShowVideo(std::string_view placement, ShowResultHandler onResult) {
    const bool asked = placement == limits_.askedPlacement;
    VideoNetwork& net = networks_.videoNetwork();
    // A refused video drops onResult uncalled, so the caller must not wait for a result.
    if (!net.VideoReady(placement) || !allowed(asked)) return;
    shown(asked);
    net.ShowVideo(placement, std::move(onResult));
}

std::shared_ptr<BannerView> AdPolicy::CreateBannerView(std::string_view unitId, AdSize size,
                                                       AdPosition position) {
    auto banner =
        std::make_shared<Banner>(networks_.bannerNetwork().CreateBannerView(unitId, size, position), alive_);
    // Must run before the failure handler below is set, as that one replaces the plain forwarding.
    forwardEvents(banner->inner->events, banner);
    // A banner that failed to load stays away: coming back to the menu asks for nothing.
    banner->inner->events.failedToLoad = [w = std::weak_ptr<Banner>(banner)](std::string_view message) {
        auto b = w.lock();
        if (!b) return;
        // Cleared before the game's handler runs, so a LoadAd made inside it can set the flag
        // again.
        b->wanted = false;
        if (b->events.failedToLoad) b->events.failedToLoad(message);
    };
    // Destroyed banners leave the list only when the next one is created; until then frame passes
    // over them, as they are no longer wanted.
    std::erase_if(banners_, [](const auto& b) { return b->destroyed; });
    banners_.push_back(banner);
    return banner;
}

std::shared_ptr<InterstitialAd> AdPolicy::CreateInterstitialAd(std::string_view unitId) {
    auto ad = std::make_shared<Interstitial>(networks_.bannerNetwork().CreateInterstitialAd(unitId), alive_);
    forwardEvents(ad->inner->events, ad);
    return ad;
}

// With the default list, a scene named "moulding" holds the banner and "selection" does not,
// unless the scene is held.
bool AdPolicy::bannerHeld() const {
    if (!stage_) return false;
    const auto& where = limits_.bannerScenes;
    return stage_->sceneHeld() ||
           (!where.empty() && std::find(where.begin(), where.end(), stage_->sceneName()) == where.end());
}

void AdPolicy::frame(Stage&, double) {
    // One advert on the screen at a time, and none during play: the banner steps aside and
    // comes back after, as it was loaded (no new request).
    const bool held = bannerHeld();
    for (auto& b : banners_) {
        if (held && b->wanted && !b->steppedAside) {
            b->steppedAside = true;
            b->inner->Hide();
        } else if (!held && b->steppedAside) {
            b->steppedAside = false;
            if (b->wanted) b->inner->Show();
        }
    }
}

}  // namespace stage

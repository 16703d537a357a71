// The banner wrapper and the advert buttons' panel: what each asks of the networks and
// the lines they log.
#include "ads/ads_ids.h"
#include "ads/banner_ads.h"
#include "ads_fixture.h"
#include "stage/adverts/ad_policy.h"
#include "stage/adverts/house_ads.h"
#include "stage/core/stage.h"

namespace ads_test {
namespace {

using game::BannerAds;
using stage::AdPosition;
using stage::AdSize;
using stage::ShowResult;

class Wrapper : public AdsRun {
protected:
    // The ids and the layout are set before the scene is entered, because the script reads them as
    // it starts. Plain ints are cast to the game's enums, so a test row can name the raw numbers.
    void startWrapper(int position = 0, int size = 0) {
        BannerAds::bannerID = "banner-unit";
        BannerAds::interstitialID = "interstitial-unit";
        BannerAds::bannerPosition = game::BannerPosition(position);
        BannerAds::bannerSize = game::BannerSize(size);
        enter(addScene("wrapper", {Def("bannerAds").script("BannerAds")}));
    }
};

TEST_F(Wrapper, StartMapsTheLayoutOnceAndRequestsABannerAndAnInterstitial) {
    struct Layout {
        int position, size;
        AdPosition wantPosition;
        AdSize wantSize;
    };
    // The rows pair different position and size numbers, so a mix-up of the two would show: 5 with
    // 3 must give BottomRight and IABBanner.
    const Layout kLayouts[] = {
        {0, 0, AdPosition::Bottom, AdSize::Banner},  // 0 is the bottom, whatever the number suggests
        {1, 1, AdPosition::Top, AdSize::SmartBanner},
        {2, 2, AdPosition::TopLeft, AdSize::MediumRectangle},
        {5, 3, AdPosition::BottomRight, AdSize::IABBanner},
        {6, 4, AdPosition::Center, AdSize::Leaderboard},
    };
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.position);
        // Each row needs new networks: the call list is compared whole, and the numbering of
        // banners and interstitials has to begin again at 0.
        fresh();
        startWrapper(l.position, l.size);
        // Comparing the full list also fixes the order, banner before interstitial, and rules out
        // extra calls. A negative width or height is written as "auto", any other as its number.
        EXPECT_EQ(ads().calls,
                  (std::vector<std::string>{
                      "CreateBannerView banner-unit " +
                          std::string(l.wantSize.width < 0 ? "auto" : std::to_string(l.wantSize.width)) +
                          "x" + (l.wantSize.height < 0 ? "auto" : std::to_string(l.wantSize.height)) + " " +
                          stage::toString(l.wantPosition),
                      "banner 0 LoadAd", "CreateInterstitialAd interstitial-unit", "interstitial 0 LoadAd"}));
        EXPECT_TRUE(stage().object(stage().find("bannerAds"))->kept);
        // Mapped at the start only: a later change waits for the next start.
        BannerAds::bannerPosition = game::BannerPosition::Center;
        BannerAds::RequestBanner();
        // The last banner is the one RequestBanner has just made; it still gets the position
        // mapped at the start, not Center.
        EXPECT_EQ(ads().banners().back()->position, l.wantPosition);
    }
}

// Asking whether an interstitial is ready is not a plain query here: a "no" has a side effect, so
// the number of calls matters in this test.
TEST_F(Wrapper, ANotReadyAnswerRestartsTheLoadAndAShowAsksForTheNextAtOnce) {
    startWrapper();
    EXPECT_FALSE(BannerAds::IsInterstitialReady()) << "right after the start nothing has loaded";
    EXPECT_FALSE(BannerAds::IsInterstitialReady());
    // One interstitial comes from the start and one from each of the two "no" answers above: 1 + 2
    // = 3, so the newest has index 2.
    ASSERT_EQ(ads().interstitials().size(), 3u) << "each not-ready answer drops the load and starts another";
    EXPECT_EQ(ads().interstitials()[2]->loadRequests, 1);

    // Only the newest one is fired, as the wrapper has let go of the two before it.
    ads().interstitials()[2]->fireLoaded();
    EXPECT_TRUE(BannerAds::IsInterstitialReady());
    // A "yes" leaves the current interstitial in place; otherwise the one that had loaded would be
    // lost before it could be shown.
    EXPECT_EQ(ads().interstitials().size(), 3u);
    BannerAds::ShowInterstitial();
    EXPECT_EQ(ads().interstitials()[2]->shown, 1);
    ASSERT_EQ(ads().interstitials().size(), 4u) << "the next one is asked for while this one shows";
    // The wrapper now holds index 3, which has not loaded, so the answer is about that one and not
    // about the one on show.
    EXPECT_FALSE(BannerAds::IsInterstitialReady()) << "no second show without a fresh load";
}

// The wrapper holds one banner at a time. The second request takes the place of the first, so
// hiding and destroying reach banner 1 while banner 0 stays as it was.
TEST_F(Wrapper, ASecondBannerIsNoLongerHeldByTheFirst) {
    startWrapper();
    BannerAds::RequestBanner();
    BannerAds::HideBanner();
    BannerAds::DestroyBanner();
    ASSERT_EQ(ads().banners().size(), 2u);
    EXPECT_FALSE(ads().banners()[0]->hidden || ads().banners()[0]->destroyed) << "the first is out of reach";
    EXPECT_TRUE(ads().banners()[1]->hidden && ads().banners()[1]->destroyed);
}

TEST_F(Wrapper, EachOfTheTenEventsLogsItsLine) {
    startWrapper();
    // The events are fired straight on the fake adverts made at the start, so what is tested is
    // the handlers the wrapper attached to them.
    auto& banner = *ads().banners()[0];
    auto& inter = *ads().interstitials()[0];
    struct Event {
        std::function<void()> fire;
        std::string line;
    };
    const Event kEvents[] = {
        {[&] { banner.fireLoaded(); }, "HandleAdLoaded event received."},
        {[&] { banner.fireFailedToLoad("no fill"); },
         "HandleFailedToReceiveAd event received with message: no fill"},
        {[&] { banner.fireOpening(); }, "HandleAdOpened event received"},
        {[&] { banner.fireClosed(); }, "HandleAdClosed event received"},
        {[&] { banner.fireLeavingApplication(); }, "HandleAdLeftApplication event received"},
        {[&] { inter.fireLoaded(); }, "HandleInterstitialLoaded event received."},
        {[&] { inter.fireFailedToLoad("offline"); },
         "HandleInterstitialFailedToLoad event received with message: offline"},
        {[&] { inter.fireOpening(); }, "HandleInterstitialOpened event received"},
        {[&] { inter.fireClosed(); }, "HandleInterstitialClosed event received"},
        {[&] { inter.fireLeavingApplication(); }, "HandleInterstitialLeftApplication event received"},
    };
    for (const Event& e : kEvents) {
        // The count is taken before each event so that exactly one new line is demanded: a silent
        // handler and one that logs twice both fail.
        const size_t before = run().log().lines().size();
        e.fire();
        ASSERT_EQ(run().log().lines().size(), before + 1) << e.line;
        EXPECT_EQ(run().log().lines().back().text, e.line);
    }
    // Both failed-to-load events were among the ten, so a handler that asked again would have
    // raised one of these counts to 2.
    EXPECT_EQ(ads().banners().size(), 1u) << "no handler retries";
    EXPECT_EQ(ads().interstitials().size(), 1u);
}

// ---- the advert buttons ----

class Panel : public AdsRun {
protected:
    // "rewarded" begins active and "simple" off, so a later check that both are off also shows
    // that the script switched "rewarded". The banner object is there for the buttons that go
    // through the wrapper, and the item with its lock for the reward.
    void startPanel() {
        enter(addScene(
            "panel",
            {Def("bannerAds").script("BannerAds"), Def("simple").off(), Def("rewarded"),
             Def("adsPanel").script("ShowAds", {{"simple", V("simple")}, {"rewarded", V("rewarded")}}),
             Def("item", {Def("lock").script("WatchVideoCaller")}).sprite("box").touch(1, 1)}));
    }
    // Runs a button's operation by name on the script, with no button or tap in between.
    void call(std::string_view op) { stage().invoke(*stage().findScript("ShowAds"), op); }
};

TEST_F(Panel, StartCachesOnlyTheMenuLocationsThatAreNotLoaded) {
    // Readiness is set before the panel starts, since its start decides what to cache. With one
    // location ready and the other not, both branches run in one test.
    ads().setInterstitialReady("MainMenuEnd");
    startPanel();
    EXPECT_TRUE(logged("Cache FullScreen MM Start"));
    EXPECT_FALSE(logged("Cache FullScreen MM End"));
    EXPECT_EQ(ads().count("LoadInterstitialAt MainMenuStart"), 1u);
    EXPECT_EQ(ads().count("LoadInterstitialAt MainMenuEnd"), 0u);
}

TEST_F(Panel, InterstitialButtonsShowOrAskForALoad) {
    startPanel();
    // Set after the start, so both locations have already been asked for once. MainMenuStart can
    // now be shown, while MainMenuEnd takes the "not available" path and is asked for again.
    ads().setInterstitialReady("MainMenuStart");
    call("FullScreen");
    call("FullScreenMMEnd");
    EXPECT_TRUE(logged("FullScreen MainMenuStart"));
    EXPECT_TRUE(logged("FullScreen Shown MainMenuStart"));
    EXPECT_EQ(ads().count("ShowInterstitialAt MainMenuStart"), 1u);
    EXPECT_TRUE(logged("FullScreen MainMenuEnd"));
    EXPECT_TRUE(logged("FullScreen not available MainMenuEnd"));
    EXPECT_EQ(ads().count("LoadInterstitialAt MainMenuEnd"), 2u) << "once at the start, once by the button";

    // This is the wrapper's own interstitial, apart from the two named locations; it must have
    // loaded before the button can show it.
    ads().interstitials().back()->fireLoaded();
    call("BannerAdsInterstitial");
    // Looked up by index 0 and not as the last, because showing it makes the wrapper ask for
    // another.
    EXPECT_EQ(ads().interstitials()[0]->shown, 1);
    // This makes a second banner, so the hide and destroy that follow act on it and leave the one
    // from the start visible.
    call("BannerAdsBanner");
    call("HideBannerAdsBanner");
    call("DestroyBannerAdsBanner");
    EXPECT_TRUE(ads().banners().back()->hidden && ads().banners().back()->destroyed);
    EXPECT_FALSE(ads().banners()[0]->hidden);
}

TEST_F(Panel, VideoButtonsSwitchTheirObjectsAndOnlyTheRewardedOneRewards) {
    startPanel();
    call("ShowVideoAd");  // nothing ready: both stay off
    EXPECT_FALSE(active("simple") || active("rewarded"));
    ads().setVideoReady("");
    call("ShowVideoAd");
    EXPECT_TRUE(active("simple"));
    EXPECT_EQ(ads().count("ShowVideo"), 1u) << "the default placement, with no result wanted";
    call("EnableRewarded");
    EXPECT_TRUE(active("rewarded"));

    struct Outcome {
        ShowResult result;
        const char* line;
        bool error;
        int unlocked;
    };
    // Finished comes last on purpose: the unlock stays in the store, so the 0 expected for the
    // other two could not be seen after it.
    const Outcome kOutcomes[] = {
        {ShowResult::Failed, "The ad failed to be shown.", true, 0},
        {ShowResult::Skipped, "The ad was skipped before reaching the end.", false, 0},
        {ShowResult::Finished, "The ad was successfully shown.", false, 1},
    };
    ads().setVideoReady("rewardedVideo");
    // No lock is tapped here, so the name a tap would have stored is set by hand. The reward finds
    // "lock" by it and unlocks its parent, which is why the key checked below is "item".
    settings.setString("ObjectToFind", "lock");
    for (const Outcome& o : kOutcomes) {
        SCOPED_TRACE(o.line);
        // The log runs on through all three rows, so errors are counted as a difference.
        const size_t errorsBefore = errors().size();
        call("ShowVideoRewardedAd");
        // Both objects go off as the video is asked for, before its result is known.
        EXPECT_FALSE(active("simple") || active("rewarded"));
        ASSERT_TRUE(ads().deliverVideoResult(o.result));
        EXPECT_TRUE(logged(o.line));
        EXPECT_EQ(errors().size() - errorsBefore, o.error ? 1u : 0u);
        EXPECT_EQ(settings.getInt("item"), o.unlocked) << "a finished video unlocks as the lock's own would";
    }
    EXPECT_TRUE(logged("Reward Received"));
}


// The wrapper on our own stand-in networks behind the guard, as the game runs them: the
// banner made on the splash, a menu, a selection and a stage of play.
class OnTheHouse : public ::testing::Test {
protected:
    // This body runs before the members are destroyed, so the run-wide state is reset while the
    // networks and the stage still exist.
    ~OnTheHouse() override { game::ResetRunState(); }
    // Builds a whole new run. The old runner goes first, since it holds a plain pointer to the
    // policy, which in turn works on the house network.
    void make(stage::AdsMode mode) {
        game::ResetRunState();
        runner.reset();
        house = std::make_unique<stage::HouseAds>(mode, stage::HouseAdsTimes{});
        stage::AdLimits limits;
        // With both waits at zero the policy holds no advert back for time, so what a test sees
        // depends on the scene and the mode.
        limits.quietAfterLaunch = 0;
        limits.betweenAdverts = 0;
        policy = std::make_unique<stage::AdPolicy>(*house, limits);
        stage::Runner::Options o;
        o.registerScripts = game::RegisterGameScripts;
        o.ads = policy.get();
        runner = std::make_unique<stage::Runner>(std::move(o));
        // Both need the runner's stage, so they are attached once it exists, but before the first
        // scene starts and its script asks for adverts.
        house->attach(runner->stage());
        policy->attach(runner->stage());
        for (const char* name : {"splash", "Scene1", "selection", "jelly"}) {
            stage::SceneDef scene;
            scene.name = name;
            if (std::string_view(name) == "splash") scene.objects.push_back(Def("bannerAds").script("BannerAds").def);
            runner->content().addScene(std::move(scene));
        }
        BannerAds::bannerID = "banner-unit";
        BannerAds::interstitialID = "interstitial-unit";
        runner->start(0);
        runner->steps(3);
    }
    void go(const char* scene) {
        runner->stage().requestLoad(std::string_view(scene));
        runner->steps(3);
    }
    size_t count(std::string_view line) { return runner->log().count(line); }
    bool bannerDrawn() { return bool(runner->stage().find("AdBanner")); }

    // Declared in order of dependence: members are destroyed in reverse, so the runner goes before
    // the policy it points to, and the policy before the network.
    std::unique_ptr<stage::HouseAds> house;
    std::unique_ptr<stage::AdPolicy> policy;
    std::unique_ptr<stage::Runner> runner;
};

// "Showing" is said of a banner on the screen only; coming back to the menu shows the
// one loaded before, and a banner that failed is not asked for again.
TEST_F(OnTheHouse, TheBannerIsAskedForOnceAndSaysShowingOnlyWhenDrawn) {
    make(stage::AdsMode::Fill);
    EXPECT_FALSE(bannerDrawn());
    EXPECT_EQ(count("ads: showing banner"), 0u) << "nothing is drawn on the splash";
    EXPECT_EQ(count("HandleAdLoaded event received."), 1u);
    const char* kVisits[] = {"Scene1", "selection", "jelly", "Scene1", "jelly", "selection"};
    const bool kDrawn[] = {true, true, false, true, false, true};
    size_t showings = 0;
    for (size_t i = 0; i < std::size(kVisits); ++i) {
        SCOPED_TRACE(kVisits[i]);
        const bool wasDrawn = bannerDrawn();
        go(kVisits[i]);
        EXPECT_EQ(bannerDrawn(), kDrawn[i]);
        // A line is due only when the banner goes from hidden to drawn. Scene1 gives 1, selection
        // keeps it on screen and adds none, jelly hides it, the second Scene1 gives 2 and the last
        // selection 3.
        if (kDrawn[i] && !wasDrawn) ++showings;
        EXPECT_EQ(count("ads: showing banner"), showings);
    }
    EXPECT_EQ(count("HandleAdLoaded event received."), 1u) << "no second request";

    make(stage::AdsMode::Fail);
    for (const char* scene : kVisits) go(scene);
    // Six visits after one failure must not add a request. The text counted stops before the
    // network's own message.
    EXPECT_EQ(count("HandleFailedToReceiveAd event received with message"), 1u);
    EXPECT_EQ(count("ads: showing banner"), 0u);
}

// The next interstitial is asked for while one shows; the shown one still tells what
// happens to it, to its end.
TEST_F(OnTheHouse, AShownInterstitialReportsItsEventsToTheEnd) {
    struct Row {
        const char* how;
        const char* tap;
        bool leaves;
    };
    const Row kRows[] = {{"closed", "AdInterstitial/adClose", false}, {"tapped", "AdInterstitial/adCard", true}};
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.how);
        make(stage::AdsMode::Fill);
        go("Scene1");
        ASSERT_TRUE(BannerAds::IsInterstitialReady());
        BannerAds::ShowInterstitial();
        runner->steps(3);
        ASSERT_TRUE(runner->stage().find("AdInterstitial"));
        EXPECT_EQ(count("HandleInterstitialOpened event received"), 1u);
        // Waits 0.1 past the closing time of the same default times that the network was built
        // with, then taps.
        runner->runFor(stage::HouseAdsTimes{}.closeAfter + 0.1);
        runner->tap(runner->stage().worldPosition(runner->stage().findPath(r.tap)));
        runner->steps(3);
        EXPECT_FALSE(runner->stage().find("AdInterstitial"));
        EXPECT_EQ(count("HandleInterstitialClosed event received"), 1u);
        // A tap on the card closes the advert as well, so both rows expect the closed line and
        // only this one differs.
        EXPECT_EQ(count("HandleInterstitialLeftApplication event received"), r.leaves ? 1u : 0u);
        EXPECT_FALSE(BannerAds::shownInterstitial) << "let go once it has closed";
    }
}

}  // namespace
}  // namespace ads_test

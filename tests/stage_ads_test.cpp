// The advert stand-ins: the app's never-ready services, and the scriptable ones that
// the game's advert tests lean on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/adverts/ads.h"

using namespace stage;

TEST(NotReadyAds, NothingIsEverReadyAndNothingEverAnswers) {
    NotReadyAds ads;
    AdServices& services = ads;
    // The handlers below count into these by reference. Neither count can go below zero, so one
    // check of their sum at the end proves that no handler ran.
    int results = 0, events = 0;

    services.videoNetwork().InitVideoAds("game", false);
    EXPECT_FALSE(services.videoNetwork().VideoReady());
    EXPECT_FALSE(services.videoNetwork().VideoReady("rewardedVideo"));
    services.videoNetwork().ShowVideo("rewardedVideo", [&](ShowResult) { ++results; });

    for (const char* location : {"MainMenuStart", "MainMenuEnd", "GameLoopEnd", "Static"}) {
        services.interstitialNetwork().LoadInterstitialAt(location);
        EXPECT_FALSE(services.interstitialNetwork().InterstitialReadyAt(location)) << location;
        services.interstitialNetwork().ShowInterstitialAt(location);
    }

    auto banner = services.bannerNetwork().CreateBannerView("unit", AdSize::Banner, AdPosition::Bottom);
    auto interstitial = services.bannerNetwork().CreateInterstitialAd("unit");
    ASSERT_TRUE(banner && interstitial) << "the game may use the objects without checking";
    // Attached before LoadAd, so an event fired from inside LoadAd itself would be counted too.
    banner->events.loaded = [&] { ++events; };
    interstitial->events.loaded = [&] { ++events; };
    banner->LoadAd({});
    interstitial->LoadAd({});
    EXPECT_FALSE(interstitial->IsLoaded());
    interstitial->Show();
    banner->Hide();
    banner->Destroy();
    EXPECT_EQ(results + events, 0);
}

TEST(FakeAds, ReadinessPerLocationAndPlacementAndEveryCallRecorded) {
    FakeAds ads;
    AdServices& services = ads;
    InterstitialNetwork& net = services.interstitialNetwork();
    VideoNetwork& video = services.videoNetwork();

    // Readiness is set per exact name, and setting it is not logged: the list below starts with
    // the first query.
    ads.setInterstitialReady("Static");
    ads.setVideoReady("rewardedVideo");
    EXPECT_TRUE(net.InterstitialReadyAt("Static"));
    EXPECT_FALSE(net.InterstitialReadyAt("GameLoopEnd"));
    net.LoadInterstitialAt("GameLoopEnd");
    net.ShowInterstitialAt("Static");
    EXPECT_TRUE(net.InterstitialReadyAt("Static")) << "readiness stays until the test changes it";
    EXPECT_FALSE(video.VideoReady()) << "the default placement is its own";
    EXPECT_TRUE(video.VideoReady("rewardedVideo"));
    video.ShowVideo();
    video.InitVideoAds("1234", false);

    // Queries are logged as well as actions, so each readiness check above adds a line. A call
    // without a placement is logged by its bare name, and the test mode flag stays out of the
    // entry and is read from videoTestMode.
    EXPECT_EQ(ads.calls, (std::vector<std::string>{
                             "InterstitialReadyAt Static", "InterstitialReadyAt GameLoopEnd",
                             "LoadInterstitialAt GameLoopEnd", "ShowInterstitialAt Static",
                             "InterstitialReadyAt Static", "VideoReady", "VideoReady rewardedVideo",
                             "ShowVideo", "InitVideoAds 1234"}));
    EXPECT_EQ(ads.count("InterstitialReadyAt Static"), 2u);
    EXPECT_EQ(ads.videoGameId, "1234");
    EXPECT_FALSE(ads.videoTestMode);

    // With this flag off, "Static" was still ready after being shown. With it on, a show takes
    // away the readiness of the location or placement it names.
    ads.showUsesUp = true;
    ads.clearCalls();
    net.ShowInterstitialAt("Static");
    video.ShowVideo("rewardedVideo", {});
    EXPECT_FALSE(net.InterstitialReadyAt("Static"));
    EXPECT_FALSE(video.VideoReady("rewardedVideo"));
}

TEST(FakeAds, EachVideoResultGoesOnceToItsOwnHandlerInOrder) {
    FakeAds ads;
    VideoNetwork& video = ads.videoNetwork();
    std::vector<std::string> seen;

    // Three shows are made before the count below, yet only two results are pending, because this
    // one never joins the queue.
    video.ShowVideo();  // no handler: waits for nothing
    // Both handlers capture locals of the test and nothing that belongs to the outer handler, so
    // the inner one stays valid after the outer has returned.
    video.ShowVideo("rewardedVideo", [&](ShowResult r) {
        seen.push_back(std::string("first ") + toString(r));
        // A handler may show the next video at once; that one queues behind.
        video.ShowVideo("rewardedVideo", [&](ShowResult r2) { seen.push_back(std::string("third ") + toString(r2)); });
    });
    video.ShowVideo("rewardedVideo", [&](ShowResult r) { seen.push_back(std::string("second ") + toString(r)); });
    EXPECT_EQ(ads.pendingVideoResults(), 2u);
    EXPECT_EQ(ads.count("ShowVideo rewardedVideo +result"), 2u);

    // The queue holds first and second. Skipped goes to first, whose handler adds third behind
    // second, so Finished goes to second and Failed to third. The fourth delivery finds the queue
    // empty and returns false.
    EXPECT_TRUE(ads.deliverVideoResult(ShowResult::Skipped));
    EXPECT_TRUE(ads.deliverVideoResult(ShowResult::Finished));
    EXPECT_TRUE(ads.deliverVideoResult(ShowResult::Failed));
    EXPECT_FALSE(ads.deliverVideoResult(ShowResult::Finished));
    EXPECT_EQ(seen, (std::vector<std::string>{"first Skipped", "second Finished", "third Failed"}));
}

TEST(FakeAds, BannerObjectsOutliveTheGameAndDeliverTheirEvents) {
    FakeAds ads;
    BannerNetwork& net = ads.bannerNetwork();
    std::vector<std::string> seen;

    auto first = net.CreateBannerView("banner-unit", AdSize::SmartBanner, AdPosition::Top);
    first->events.failedToLoad = [&](std::string_view m) { seen.push_back("failed " + std::string(m)); };
    first->LoadAd(AdRequest{});
    // A second banner replaces the first in the game's hands; the network still has it.
    first = net.CreateBannerView("banner-unit", AdSize::Leaderboard, AdPosition::BottomRight);
    first->Hide();
    // An assert, because the lines below index both entries. The list is in order of creation: 0
    // is the replaced banner, 1 the one that was just hidden.
    ASSERT_EQ(ads.banners().size(), 2u);
    EXPECT_FALSE(ads.banners()[0]->hidden);
    EXPECT_TRUE(ads.banners()[1]->hidden);
    EXPECT_EQ(ads.banners()[0]->size, AdSize::SmartBanner);
    EXPECT_EQ(ads.banners()[1]->position, AdPosition::BottomRight);
    ads.banners()[0]->fireFailedToLoad("No fill");
    ads.banners()[1]->fireLoaded();  // no handler attached: ignored

    auto interstitial = net.CreateInterstitialAd("inter-unit");
    interstitial->events.loaded = [&] { seen.push_back("loaded"); };
    interstitial->events.closed = [&] { seen.push_back("closed"); };
    interstitial->LoadAd({});
    // LoadAd alone does not make it loaded. Only the event fired by the test does, which lets a
    // test hold the game in the waiting state.
    EXPECT_FALSE(interstitial->IsLoaded());
    ads.interstitials()[0]->fireLoaded();
    EXPECT_TRUE(interstitial->IsLoaded());
    interstitial->Show();
    EXPECT_FALSE(interstitial->IsLoaded()) << "a shown interstitial is used up";
    ads.interstitials()[0]->fireClosed();

    EXPECT_EQ(seen, (std::vector<std::string>{"failed No fill", "loaded", "closed"}));
    // Objects are numbered per kind from 0. Events fired by the test and the IsLoaded queries
    // leave no entry, unlike the readiness queries of the other networks.
    EXPECT_EQ(ads.calls, (std::vector<std::string>{
                             "CreateBannerView banner-unit autoxauto Top", "banner 0 LoadAd",
                             "CreateBannerView banner-unit 728x90 BottomRight", "banner 1 Hide",
                             "CreateInterstitialAd inter-unit", "interstitial 0 LoadAd", "interstitial 0 Show"}));
}

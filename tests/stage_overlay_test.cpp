// What the stage puts over every scene: our stand-in advert networks, the advert guard
// between the game and them, the grown-ups' gate, and the scene held still beneath.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include "stage/adverts/ad_policy.h"
#include "stage/adverts/house_ads.h"
#include "stage/overlays/parental_gate.h"
#include "stage/core/runner.h"
#include "support/support.h"

using namespace stage;
using testing_support::Def;
using testing_support::Journal;
using testing_support::Note;

namespace {

// Counts the scene's own time: a sequence, a delayed call and a looping sound.
class Ticker : public Script {
public:
    // Starts three clocks that must all stop together under an overlay: the sequence, the delayed
    // call and the tween along x.
    void Start() override {
        StartSequence(ticks());
        CallLater("late", 1.5);
        MoveXTo(object(), 10, 4);
    }
    // Falls between the first and second tick, so a journal holding just "tick 1" also shows that
    // this call has not run yet.
    void late() { Note("late " + std::to_string(Time())); }
    // Notes a tick after each second of the scene's time, three in all, and then ends.
    Sequence ticks() {
        for (int i = 1; i <= 3; ++i) {
            co_await Wait(1);
            Note("tick " + std::to_string(i));
        }
    }
    // CallLater names its target by string, so the method has to be registered here under the same
    // name.
    static void Describe(ScriptClass<Ticker>& c) { c.op("late", &Ticker::late); }
};

// The scene's share of the back key: each step back and each release it is told of.
class BackProbe : public Script {
public:
    // Writes both back key signals to the journal, where the back key test counts them.
    void Update() override {
        if (BackKeyStep()) Note("back step");
        if (BackKeyReleased()) Note("back released");
    }
};

// Builds a whole stage for each table row: make() wires the adverts, the guard and two scenes
// together, startPlay() enters the play scene, and the helpers look at the result or tap on it.
class Overlays : public ::testing::Test {
public:  // the rule tables below reach in
    // The app's arrangement: the stand-ins behind the guard. Without a guard when asked.
    void make(AdsMode mode, AdLimits limits = {}, bool guarded = true) {
        // The journal is shared by all tests and rows, so it is emptied first; otherwise notes
        // from the row before would be counted again.
        Journal().clear();
        HouseAdsTimes times;
        times.closeAfter = std::min(times.closeAfter, limits.closeWithin);
        house = std::make_unique<HouseAds>(mode, times);
        policy = std::make_unique<AdPolicy>(*house, limits);
        Runner::Options o;
        // The two branches are pointers to different classes; casting one to the common interface
        // gives the conditional a single type.
        o.ads = guarded ? static_cast<AdServices*>(policy.get()) : house.get();
        o.registerScripts = [](ScriptRegistry& r) {
            r.add<Ticker>("Ticker");
            r.add<BackProbe>("BackProbe");
        };
        runner = std::make_unique<Runner>(std::move(o));
        // Attaching has to wait until the runner exists, because the stage belongs to it. The
        // guard is attached only when the runner was given it.
        house->attach(runner->stage());
        if (guarded) policy->attach(runner->stage());
        runner->assets().addSprite("box", {1, 1});
        // The order in which these are added below gives the scene numbers used throughout: splash
        // is 0 and play is 1.
        SceneDef splash, play;
        splash.name = "splash";
        play.name = "play";
        Def ticker("ticker");
        ticker.script("Ticker");
        play.objects.push_back(ticker);
        Def back("back");
        back.script("BackProbe");
        play.objects.push_back(back);
        Def tune("tune");
        SoundSource sound;
        sound.clip = "tune";
        sound.loop = true;
        sound.playOnWake = true;
        tune.def.sound = sound;
        play.objects.push_back(tune);
        runner->content().addScene(splash);
        runner->content().addScene(play);
        runner->assets().addClip("tune", 10);
    }
    // Enters the play scene and runs one frame, so the tests begin with the scene already under
    // way.
    void startPlay() {
        runner->start(1);
        runner->step();
    }
    AdServices& ads() { return runner->stage().ads() ? *runner->stage().ads() : *house; }
    Stage& stage() { return runner->stage(); }
    bool logged(std::string_view line) { return runner->log().contains(line); }
    bool shown(std::string_view root) { return bool(stage().find(root)); }
    // Taps at the object's world position, so the tap passes through the same hit testing as a
    // finger and can be caught by whatever lies on top.
    void tapPath(const std::string& path) { runner->tap(stage().worldPosition(stage().findPath(path))); }

    std::unique_ptr<HouseAds> house;
    std::unique_ptr<AdPolicy> policy;
    std::unique_ptr<Runner> runner;
};

// Takes the timing rules away so that a test meets only the rule it is about. An empty
// bannerScenes means no scene is barred: with these limits the banner shows in the play scene.
// closeWithin keeps its default.
AdLimits NoClock() {
    AdLimits l;
    l.quietAfterLaunch = 0;
    l.betweenAdverts = 0;
    l.bannerScenes.clear();
    return l;
}

// ---- the stand-ins ----

TEST_F(Overlays, EachModeLoadsAsItSays) {
    struct Row {
        AdsMode mode;
        bool readyAtOnce, readyAfterLoad;
        const char* bannerLine;  // what the banner's events say after the load time
    };
    // Off stays silent and reports neither success nor failure, while Fail answers with an error.
    // House needs the load time, and Fill is ready without it.
    const Row kRows[] = {
        {AdsMode::Off, false, false, ""},
        {AdsMode::House, false, true, "loaded"},
        {AdsMode::Fill, true, true, "loaded"},
        {AdsMode::Fail, false, false, "failed: the house network has no advert to give"},
    };
    for (const Row& r : kRows) {
        SCOPED_TRACE(toString(r.mode));
        make(r.mode, NoClock(), false);
        startPlay();
        std::string heard;
        auto banner = ads().bannerNetwork().CreateBannerView("unit", AdSize::Banner, AdPosition::Bottom);
        banner->events.loaded = [&] { heard = "loaded"; };
        banner->events.failedToLoad = [&](std::string_view m) { heard = "failed: " + std::string(m); };
        banner->LoadAd({});
        // Only the interstitial is asked to load. The video is never requested, yet in House mode
        // it too must be ready after the load time.
        ads().interstitialNetwork().LoadInterstitialAt("Static");
        EXPECT_EQ(ads().interstitialNetwork().InterstitialReadyAt("Static"), r.readyAtOnce);
        EXPECT_EQ(ads().videoNetwork().VideoReady("rewardedVideo"), r.readyAtOnce);
        EXPECT_EQ(heard, "") << "answers come in a later frame, never inside the call";
        // The extra 0.1 s carries the run past the load time, so the check does not hang on a
        // single frame.
        runner->runFor(house->times().load + 0.1);
        EXPECT_EQ(ads().interstitialNetwork().InterstitialReadyAt("Static"), r.readyAfterLoad);
        EXPECT_EQ(ads().videoNetwork().VideoReady("rewardedVideo"), r.readyAfterLoad);
        EXPECT_EQ(heard, r.bannerLine);
        // The banner object exists only in the modes that gave it an advert, so a failed load
        // leaves nothing on the screen.
        EXPECT_EQ(shown("AdBanner"), r.readyAfterLoad);
    }
}

TEST_F(Overlays, AnInterstitialHoldsTheSceneUntilItsCloseButtonIsTapped) {
    make(AdsMode::Fill, NoClock());
    startPlay();
    // Uses up half a second of the ticker's first second. The advert then has to freeze the other
    // half, which is measured at the end.
    runner->runFor(0.5);
    ASSERT_EQ(stage().object(stage().find("tune"))->sound->state, SoundSource::State::Playing);
    ads().interstitialNetwork().ShowInterstitialAt("Static");
    EXPECT_TRUE(logged("ads: showing interstitial fullscreen Static"));
    EXPECT_EQ(house->fullScreen(), "interstitial");

    // The close button comes within the guard's limit, and the scene waits meanwhile.
    const double limit = policy->limits().closeWithin;
    // Looks 0.1 s before the button is due and, after 0.2 s more, 0.1 s past it. The first check
    // would also pass if the button did not exist, so the second is needed with it.
    runner->runFor(house->times().closeAfter - 0.1);
    EXPECT_FALSE(stage().activeInHierarchy(stage().findPath("AdInterstitial/adClose")));
    runner->runFor(0.2);
    EXPECT_TRUE(stage().activeInHierarchy(stage().findPath("AdInterstitial/adClose")));
    EXPECT_LE(house->times().closeAfter, limit);
    EXPECT_TRUE(Journal().empty()) << "no tick while the advert shows";
    // Remembers where the tween stands, for two uses: it must not change while the advert shows,
    // and must grow after the advert has gone.
    const float heldX = stage().worldPosition(stage().find("ticker")).x;
    runner->runFor(0.5);
    EXPECT_EQ(stage().worldPosition(stage().find("ticker")).x, heldX) << "its tween waits too";
    EXPECT_EQ(stage().object(stage().find("tune"))->sound->state, SoundSource::State::Paused);
    EXPECT_TRUE(stage().busy()) << "a window keeps drawing the advert";

    // Taken while the advert still shows, to compare with the stage's clock once the scene has
    // gone on.
    const double before = stage().time();
    tapPath("AdInterstitial/adClose");
    // One frame handles the tap, and by its end the advert is gone and the sound plays again. The
    // tween is looked at only after another frame, which gives it time to move.
    runner->step();
    EXPECT_EQ(house->fullScreen(), "");
    EXPECT_EQ(stage().object(stage().find("tune"))->sound->state, SoundSource::State::Playing);
    runner->step();
    EXPECT_GT(stage().worldPosition(stage().find("ticker")).x, heldX);
    // The scene picks up where it was: half a second in, so its first tick is half a second on.
    runner->runFor(0.43);
    // 0.5 s before the advert and 0.43 s after it make 0.93 s; with the few single frames this is
    // still short of the first tick at 1 s. The next 0.1 s takes it over.
    EXPECT_TRUE(Journal().empty());
    runner->runFor(0.1);
    // Compares the whole journal, so a second tick or an early delayed call would fail as well.
    EXPECT_EQ(Journal(), std::vector<std::string>{"tick 1"});
    EXPECT_GT(stage().time(), before) << "game time went on for the replays";
}

TEST_F(Overlays, AVideoFinishesAtItsEndOrIsSkippedWhenClosedEarly) {
    struct Row {
        bool closeEarly;
        ShowResult want;
    };
    for (const Row r : {Row{false, ShowResult::Finished}, Row{true, ShowResult::Skipped}}) {
        make(AdsMode::Fill, NoClock());
        startPlay();
        // Stays empty until the callback runs, so a show that never answers fails the comparison
        // with either result.
        std::optional<ShowResult> got;
        ads().videoNetwork().ShowVideo("rewardedVideo", [&](ShowResult x) { got = x; });
        EXPECT_TRUE(logged("ads: showing video rewardedVideo"));
        // Past closeAfter, because the early close below needs the button to be active. The clip
        // is still playing then: the first ring piece is lit and the twentieth is still faint at
        // 0.25.
        runner->runFor(house->times().closeAfter + 0.1);
        const Object* ring = stage().object(stage().findPath("AdVideo/ring1"));
        ASSERT_TRUE(ring);
        EXPECT_FLOAT_EQ(ring->sprite->alpha, 1) << "the ring fills as the clip plays";
        EXPECT_FLOAT_EQ(stage().object(stage().findPath("AdVideo/ring20"))->sprite->alpha, 0.25f);
        if (r.closeEarly)
            tapPath("AdVideo/adClose");
        else
            runner->runFor(house->times().video);
        // Leaves two frames for the result to be delivered and the advert's objects to be taken
        // away.
        runner->steps(2);
        EXPECT_EQ(got, r.want);
        EXPECT_FALSE(shown("AdVideo"));
    }
}

TEST_F(Overlays, AVideoThatCannotPlayFails) {
    // The two modes fail for different reasons: Fail has no advert to give, while House would have
    // one but is asked before its load time has passed. The caller must get an answer in both
    // cases and not wait forever.
    for (AdsMode mode : {AdsMode::Fail, AdsMode::House}) {
        SCOPED_TRACE(toString(mode));
        make(mode, NoClock(), false);
        startPlay();
        std::optional<ShowResult> got;
        ads().videoNetwork().ShowVideo("rewardedVideo", [&](ShowResult x) { got = x; });  // not loaded yet
        runner->step();
        EXPECT_EQ(got, ShowResult::Failed);
        EXPECT_FALSE(shown("AdVideo"));
    }
}

TEST_F(Overlays, ABannerStandsAtItsPlaceInItsSize) {
    struct Row {
        AdPosition position;
        AdSize size;
        const char* line;
        float x, y;
    };
    // 1280 x 720: the network's 360 units of height are the camera's 10 world units.
    const Row kRows[] = {
        {AdPosition::Bottom, AdSize::Banner, "Bottom 320x50", 0, -5 + 25 / 36.f},
        {AdPosition::Top, AdSize::SmartBanner, "Top 640x50", 0, 5 - 25 / 36.f},
        {AdPosition::TopLeft, AdSize::Banner, "TopLeft 320x50", -80 / 9.f + 160 / 36.f, 5 - 25 / 36.f},
        {AdPosition::Center, AdSize::MediumRectangle, "Center 300x250", 0, 0},
    };
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.line);
        make(AdsMode::Fill, NoClock());
        startPlay();
        // The returned view is not kept, so the banner has to stand on the stage without the
        // caller holding on to it.
        ads().bannerNetwork().CreateBannerView("unit", r.size, r.position)->LoadAd({});
        runner->step();
        EXPECT_TRUE(logged(std::string("ads: showing banner ") + r.line));
        const Vec3 at = stage().worldPosition(stage().find("AdBanner"));
        // 360 units over 10 world units make 36 units to one. A banner 50 high has a half height
        // of 25/36, about 0.69, so at the bottom its centre lies at -5 + 0.69 = -4.31. At the top
        // left, the screen's edge at -80/9 plus half of 320 units gives -8.89 + 4.44 = -4.44.
        EXPECT_NEAR(at.x, r.x, 1e-3);
        EXPECT_NEAR(at.y, r.y, 1e-3);
    }
}

// ---- the guard ----

TEST_F(Overlays, TheGuardHoldsBackWhatAChildsGameMustNotShow) {
    // One row for each rule. A row that names no limits gets NoClock(), so that the timing rules
    // cannot be the cause of a refusal meant to come from another rule.
    struct Rule {
        const char* what;
        std::function<void(Overlays&)> setUp;  // after the play scene started
        bool asked;                            // the child's own rewarded video
        const char* reason;                    // nothing: it shows
        AdLimits limits = NoClock();
    };
    // The two limits each keep one timing rule at its default and lift the other: quiet keeps the
    // pause after launch, spaced keeps the gap between adverts.
    AdLimits quiet;
    quiet.betweenAdverts = 0;
    AdLimits spaced;
    spaced.quietAfterLaunch = 0;
    const Rule kRules[] = {
        {"on the splash",
         [](Overlays& t) {
             // The load is only a request; the scene changes in the step that follows.
             t.stage().requestLoad(0);
             t.runner->step();
         },
         false, "the splash is showing"},
        {"in the first minute", [](Overlays&) {}, false, "less than 60 s since launch", quiet},
        {"after the first minute", [](Overlays& t) { t.runner->runFor(60); }, false, nullptr, quiet},
        {"a child's video in the first minute", [](Overlays&) {}, true, nullptr, quiet},
        {"two minutes apart",
         [](Overlays& t) {
             // This first advert has to show and be closed properly, or the refusal that follows
             // would come from the advert on the screen and not from the gap. The 100 s after it
             // are still short of 120.
             t.ads().interstitialNetwork().ShowInterstitialAt("Static");
             t.runner->runFor(t.house->times().closeAfter + 0.1);
             t.tapPath("AdInterstitial/adClose");
             t.runner->runFor(100);
         },
         false, "less than 120 s since the last advert", spaced},
        {"a finger down",
         [](Overlays& t) {
             // The finger is never lifted. This row uses the child's own video, which is free of
             // the launch pause but not of this rule.
             t.runner->press({0, 0, 0});
             t.runner->step();
         },
         true, "a finger is on the screen"},
        {"over another advert",
         [](Overlays& t) { t.ads().interstitialNetwork().ShowInterstitialAt("Static"); }, true,
         "another advert or the grown-ups' gate is on the screen"},
        {"over the gate", [](Overlays& t) { Ops(&t.stage()).OpenUrl("https://example.org"); }, false,
         "another advert or the grown-ups' gate is on the screen"},
    };
    for (const Rule& r : kRules) {
        SCOPED_TRACE(r.what);
        make(AdsMode::Fill, r.limits);
        startPlay();
        r.setUp(*this);
        // Only the video branch uses the placement; the interstitial names its own.
        const std::string placement = r.asked ? "rewardedVideo" : "";
        // In the "over another advert" row something is already showing, and without this flag it
        // would be taken for the new advert.
        const bool wasShowing = house->fullScreen() != "";
        const bool ready = r.asked ? ads().videoNetwork().VideoReady(placement)
                                   : ads().interstitialNetwork().InterstitialReadyAt("Static");
        // The guard already answers "not ready" while a rule holds, and logs the reason then, so a
        // game that asks first never gets as far as showing.
        EXPECT_EQ(ready, r.reason == nullptr);
        if (r.reason) EXPECT_TRUE(logged(std::string("ads: held back: ") + r.reason));
        // A show that comes anyway is refused the same way.
        if (r.asked)
            ads().videoNetwork().ShowVideo(placement, {});
        else
            ads().interstitialNetwork().ShowInterstitialAt("Static");
        // True only for a newly shown advert. Over another advert, fullScreen() is not empty but
        // wasShowing is true, so the result is false, as the row's reason demands.
        EXPECT_EQ(house->fullScreen() != "" && !wasShowing, r.reason == nullptr);
    }
}

// Hiding for a video and hiding by the game are separate: the first ends with the video, the
// second must outlast it.
TEST_F(Overlays, TheBannerStepsAsideWhileAFullScreenAdvertShows) {
    make(AdsMode::Fill, NoClock());
    startPlay();
    auto banner = ads().bannerNetwork().CreateBannerView("unit", AdSize::Banner, AdPosition::Bottom);
    banner->LoadAd({});
    runner->step();
    ASSERT_TRUE(shown("AdBanner"));
    ads().videoNetwork().ShowVideo();
    runner->steps(2);
    EXPECT_FALSE(shown("AdBanner"));
    runner->runFor(house->times().video + 0.1);
    runner->steps(2);
    EXPECT_TRUE(shown("AdBanner")) << "back once the video has gone";
    // The second video checks that the guard, when it brings banners back, leaves alone one that
    // the game has hidden.
    banner->Hide();
    ads().videoNetwork().ShowVideo();
    runner->runFor(house->times().video + 0.2);
    EXPECT_FALSE(shown("AdBanner")) << "one the game hid stays hidden";
}

TEST_F(Overlays, TheBannerShowsOnlyWhereNoPlayGoesOn) {
    AdLimits limits = NoClock();
    // A filled list works the other way from the empty one in NoClock(): the banner may show only
    // in the scenes named.
    limits.bannerScenes = {"splash"};
    make(AdsMode::Fill, limits);
    runner->start(0);  // the splash stands in for a menu here
    auto banner = ads().bannerNetwork().CreateBannerView("unit", AdSize::Banner, AdPosition::Bottom);
    banner->LoadAd({});
    runner->steps(2);
    EXPECT_TRUE(shown("AdBanner"));
    // The same banner view lives on through both scene changes. It is not created or loaded again,
    // so its coming back at the end is the guard's doing.
    stage().requestLoad(1);
    runner->steps(3);
    EXPECT_FALSE(shown("AdBanner")) << "away while the child plays";
    stage().requestLoad(0);
    runner->steps(3);
    EXPECT_TRUE(shown("AdBanner"));
}

// ---- the gate ----

TEST_F(Overlays, TheGateOpensNothingUnlessAGrownUpAnswers) {
    // Reads the digit the gate expects at place i and taps that key or the next one up. The
    // remainder turns 9 into 0, so the wrong key always exists and is never the right one.
    auto key = [](Overlays& t, size_t i, bool right) {
        const int d = t.stage().gate().answer()[i];
        t.tapPath(ParentalGate::keyPath(right ? d : (d + 1) % 10));
    };
    // A null line means that the gate has not decided and must still be showing.
    struct Row {
        const char* what;
        std::function<void(Overlays&)> answer;
        bool opens;
        const char* line;
    };
    const Row kRows[] = {
        {"the right numbers in order", [](Overlays& t) { EXPECT_TRUE(t.runner->passGate()); }, true,
         "gate: passed"},
        {"a wrong first key", [&](Overlays& t) { key(t, 0, false); }, false, "gate: not passed, nothing opened"},
        {"a wrong last key",
         [&](Overlays& t) {
             // Two right digits earn nothing by themselves: one wrong key at the third place ends
             // the whole attempt.
             key(t, 0, true);
             key(t, 1, true);
             key(t, 2, false);
         },
         false, "gate: not passed, nothing opened"},
        {"the close button", [](Overlays& t) { t.tapPath("ParentalGate/gateClose"); }, false,
         "gate: closed, nothing opened"},
        {"the back key",
         [](Overlays& t) {
             // Press and release each get a frame of their own, so the row holds whichever of the
             // two closes the gate.
             t.runner->holdBack(true);
             t.runner->step();
             t.runner->holdBack(false);
             t.runner->step();
         },
         false, "gate: closed, nothing opened"},
        {"a tap beside the panel", [](Overlays& t) { t.runner->tap({0, -4.5f, 0}); }, false,
         "gate: closed, nothing opened"},
        {"a tap on the panel between the keys, after a right key",
         [&](Overlays& t) {
             // The right key comes first so that there is progress to lose. The tap between the
             // keys must neither close the gate nor change the count, which stays at 1.
             key(t, 0, true);
             t.runner->tap({0, 0.55f, 0});
         },
         false, nullptr},
    };
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.what);
        make(AdsMode::Off);
        startPlay();
        Ops(&stage()).OpenUrl("https://example.org/store");
        runner->step();
        ASSERT_TRUE(shown(ParentalGate::kRoot));
        // Before any answer the scene already stands still and the address has not been opened;
        // asking alone has no effect outside the gate.
        EXPECT_TRUE(stage().sceneHeld());
        EXPECT_TRUE(runner->services().opened.empty());
        r.answer(*this);
        runner->step();
        EXPECT_EQ(runner->services().opened.size(), r.opens ? 1u : 0u);
        if (r.line) {
            EXPECT_TRUE(logged(r.line));
            EXPECT_FALSE(shown(ParentalGate::kRoot));
        } else {
            EXPECT_TRUE(shown(ParentalGate::kRoot)) << "still waiting for an answer";
            EXPECT_EQ(stage().gate().tappedSoFar(), 1u);
        }
    }
}

// What runs after the gate: the address first, then the caller's own step; nothing at
// all for a gate that was not passed.
TEST_F(Overlays, OnlyAPassedGateRunsWhatWaitsBehindIt) {
    // The three rows separate the two things that wait behind the gate: both run, only the step
    // runs, or neither does.
    struct Row {
        const char* what;
        std::string address;
        bool pass;
        size_t opened;
    };
    const Row kRows[] = {
        {"an address", "https://example.org/store", true, 1},
        {"no address, only the step", "", true, 0},
        {"closed", "https://example.org/store", false, 0},
    };
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.what);
        make(AdsMode::Off);
        startPlay();
        int ran = 0;
        // A count that no row expects, so it cannot match by accident if the step never runs.
        size_t openedBefore = 99;
        // The step records how many addresses were open at the moment it ran. With an address that
        // must already be 1; had the step run first, it would be 0.
        stage().gate().ask(stage(), r.address, [&](Stage&) {
            ++ran;
            openedBefore = runner->services().opened.size();
        });
        runner->step();
        if (r.pass)
            EXPECT_TRUE(runner->passGate());
        else
            tapPath("ParentalGate/gateClose");
        runner->steps(2);
        EXPECT_EQ(ran, r.pass ? 1 : 0);
        EXPECT_EQ(runner->services().opened.size(), r.opened);
        if (r.pass) EXPECT_EQ(openedBefore, r.opened) << "the address is open before the step runs";
    }
}

TEST_F(Overlays, AfterAWrongAnswerTheGateRestsTenSeconds) {
    make(AdsMode::Off);
    startPlay();
    // Asks for the address and tells whether the gate came up; false means the request was turned
    // away.
    auto ask = [&] {
        Ops(&stage()).OpenUrl("https://example.org/store");
        runner->step();
        return shown(ParentalGate::kRoot);
    };
    ASSERT_TRUE(ask());
    tapPath("ParentalGate/gateClose");
    runner->step();
    EXPECT_TRUE(ask()) << "closing is no wrong answer";
    // The next digit up from the first expected one, with 9 wrapping to 0, is certain to be wrong.
    tapPath(ParentalGate::keyPath((stage().gate().answer()[0] + 1) % 10));
    runner->step();
    ASSERT_FALSE(shown(ParentalGate::kRoot));
    // The rest is probed from both sides: half a second before its end a request is refused, and
    // 0.6 s later, 0.1 s past the end, the gate opens again.
    runner->runFor(ParentalGate::kRestAfterWrong - 0.5);
    EXPECT_FALSE(ask());
    EXPECT_TRUE(logged("gate: resting after a wrong answer; not opening https://example.org/store"));
    runner->runFor(0.6);
    EXPECT_TRUE(ask());
    EXPECT_TRUE(runner->passGate());
    runner->step();
    // Of all the requests only the last was answered rightly. A count of 1 also shows that the one
    // refused during the rest was dropped and not kept for later.
    EXPECT_EQ(runner->services().opened.size(), 1u);
}

TEST_F(Overlays, TheGateAsksInTheSystemsLanguage) {
    struct Row {
        const char* locale;
        const char* title;
        std::array<const char*, 10> digits;
    };
    // The language comes from the start of the locale, so a region or an encoding after it makes
    // no difference: de_AT.UTF-8 reads as German. A language without a table of its own falls back
    // to English.
    const Row kRows[] = {
        {"", "For grown-ups", {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"}},
        {"en_GB", "For grown-ups", {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"}},
        {"de_AT.UTF-8", "Für Erwachsene",
         {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"}},
        {"fr", "Pour les adultes",
         {"zéro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"}},
        {"es_MX", "Para adultos",
         {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"}},
        {"ja_JP", "For grown-ups", {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"}},
    };
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.locale);
        make(AdsMode::Off);
        // Set after make(), which builds new services, and before the scene starts.
        runner->services().language = r.locale;
        startPlay();
        // The digits differ from one opening to the next, so five openings try more of the number
        // words than one would.
        for (int i = 0; i < 5; ++i) {
            stage().gate().ask(stage(), "https://example.org");
            runner->step();
            const auto& a = stage().gate().answer();
            // Spells the answer as the gate should. An answer of 3, 0, 7 in German gives "drei,
            // null, sieben".
            const std::string words =
                std::string(r.digits[size_t(a[0])]) + ", " + r.digits[size_t(a[1])] + ", " + r.digits[size_t(a[2])];
            EXPECT_EQ(stage().object(stage().findPath("ParentalGate/gateQuestion"))->text->text, words);
            EXPECT_EQ(stage().object(stage().findPath("ParentalGate/gateTitle"))->text->text, r.title);
            // Leaves by the close button, because a wrong key would start the rest and the next
            // opening would be refused.
            tapPath("ParentalGate/gateClose");
            runner->step();
        }
    }
}

// Each key shows its own digit, and the keypad is laid out anew at every opening.
TEST_F(Overlays, TheKeypadIsShuffledAndTheCloseButtonFitsAFinger) {
    make(AdsMode::Off);
    runner->assets().addSprite("ads/close", {1, 1});  // the close art is 100 px: one world unit
    startPlay();
    // Each layout is the x and y of all ten keys in digit order, 20 numbers, so two openings count
    // as one only if every key stands in the same place.
    std::set<std::vector<float>> layouts;
    for (int i = 0; i < 8; ++i) {
        stage().gate().ask(stage(), "https://example.org");
        runner->step();
        std::vector<float> layout;
        for (int d = 0; d < 10; ++d) {
            const ObjectId k = stage().findPath(ParentalGate::keyPath(d));
            // A key is found by its digit and not by its place, so the label has to travel with it
            // when the keys are shuffled.
            EXPECT_EQ(stage().object(stage().findPath(ParentalGate::keyPath(d) + "/number"))->text->text,
                      std::to_string(d));
            layout.push_back(stage().worldPosition(k).x);
            layout.push_back(stage().worldPosition(k).y);
        }
        layouts.insert(layout);
        // At 720p the close button is at least 64 px each way, drawn and touched.
        const ObjectId close = stage().findPath("ParentalGate/gateClose");
        // The drawn bounds go through the camera to give pixels. At 720p ten world units fill the
        // height, 72 px to a unit, so 64 px is about 0.89 units.
        const Rect drawn = stage().spriteBounds(close);
        const float drawnPx = stage().worldToScreen({drawn.maxX, 0, 0}).x - stage().worldToScreen({drawn.minX, 0, 0}).x;
        const Vec3 at = stage().worldPosition(close);
        // The touch area has a size of its own apart from the picture, and the object's scale
        // applies to it too. Half of it is laid to each side of the centre before both edges are
        // turned into pixels.
        const float half = stage().object(close)->touch->size.x * stage().worldScale(close).x / 2;
        const float touchPx =
            stage().worldToScreen({at.x + half, 0, 0}).x - stage().worldToScreen({at.x - half, 0, 0}).x;
        EXPECT_GE(drawnPx, 64);
        EXPECT_GE(touchPx, 64);
        tapPath("ParentalGate/gateClose");
        runner->step();
    }
    // At least seven of the eight openings must differ, which leaves room for one chance repeat.
    EXPECT_GT(layouts.size(), 6u);
}

// A child who cannot read, tapping at random for as long as the gate stays open. On the
// narrowest screen (4:3, the least room beside the panel), a hundred thousand openings.
// Then a child who hits only keys: the best a non-reader can do is a blind guess of three
// digits, about one in a thousand.
TEST_F(Overlays, ARandomTapperPassesTheGateAtMostOnceInAThousand) {
    struct Row {
        const char* who;
        bool keysOnly;
        int atMost;
    };
    // 100 in 100,000 is one in a thousand. Guessing three digits blindly gives about 100 passes
    // with a spread of about 10, so the keys-only row allows 140, four spreads above.
    const Row kRows[] = {{"taps anywhere", false, 100}, {"taps only keys", true, 140}};
    constexpr int kTrials = 100000;
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.who);
        make(AdsMode::Off);
        runner->services().screen = {1024, 768};
        startPlay();
        // A fixed seed makes the run repeatable, so a failure comes from a change in the gate or
        // its layout and not from luck.
        Rng rng(2026);
        // With a half height of 5 this is 5 * 4 / 3, about 6.67 world units, so the random taps
        // cover the whole screen and nothing beyond it.
        const float halfWidth = Stage::kCameraHalfHeight * 1024.f / 768.f;
        int passes = 0, taps = 0;
        for (int trial = 0; trial < kTrials; ++trial) {
            stage().gate().ask(stage(), "https://example.org/store");
            // Stops the test if the gate did not open. Otherwise the loop below would be skipped
            // and the opening would count as a failed guess.
            ASSERT_TRUE(stage().gate().showing());
            // Goes on until the gate closes by itself: passed, a wrong key, the close button or a
            // tap beside the panel. Taps that hit nothing on the panel only add to the count.
            while (stage().gate().showing()) {
                if (r.keysOnly) {
                    tapPath(ParentalGate::keyPath(int(rng.next() % 10)));
                } else {
                    runner->tap({float(rng.between(-halfWidth, halfWidth)),
                                 float(rng.between(-Stage::kCameraHalfHeight, Stage::kCameraHalfHeight)), 0});
                }
                ++taps;
            }
            // The list of opened addresses grows over the whole row, so its size is already the
            // total and is assigned, not added.
            passes = int(runner->services().opened.size());
            // One long step on the stage itself in place of hundreds of frames, which keeps a
            // hundred thousand openings quick.
            stage().step(ParentalGate::kRestAfterWrong + 0.01);  // past the rest after a wrong key
        }
        RecordProperty(std::string(r.keysOnly ? "keys" : "anywhere") + "_passes", passes);
        std::printf("%s: %d passes in %d openings, %d taps\n", r.who, passes, kTrials, taps);
        EXPECT_LE(passes, r.atMost);
        // A lower bound as well, four spreads under 100: far fewer passes would mean that the taps
        // no longer reach the keys and the upper bound proves nothing.
        if (r.keysOnly) EXPECT_GE(passes, 60) << "a blind guess of three digits is one in a thousand";
    }
}

// A back press taken by the gate or a full-screen advert is theirs, press and release:
// the scene under it gets no step and no release, also when the overlay goes while the
// key is still down and the key's repeat would have walked the scene back.
TEST_F(Overlays, ABackPressTakenByAnOverlayNeverReachesTheScene) {
    // Sets the key's state and lets that many frames pass with it, so a press and its release
    // always fall in different frames.
    auto back = [](Overlays& t, bool down, int frames) {
        t.runner->holdBack(down);
        t.runner->steps(frames);
    };
    struct Row {
        const char* what;
        std::function<void(Overlays&)> open, keys;
        const char* root;
    };
    const Row kRows[] = {
        {"the gate closed by the key",
         [](Overlays& t) { Ops(&t.stage()).OpenUrl("https://example.org/store"); },
         [&](Overlays& t) {
             back(t, true, 1);
             back(t, false, 1);
         },
         ParentalGate::kRoot},
        {"the gate closed by its button under a held key",
         [](Overlays& t) { Ops(&t.stage()).OpenUrl("https://example.org/store"); },
         [&](Overlays& t) {
             // The key goes down while the gate is up, the gate is closed by touch, and the key
             // stays down. For those 40 frames no overlay is left to take the key, so the press
             // must still be remembered as spent.
             back(t, true, 1);
             t.tapPath("ParentalGate/gateClose");
             back(t, true, 40);  // past the key's repeat delay
             back(t, false, 1);
         },
         ParentalGate::kRoot},
        {"an advert pressed before it can close, closed by the release",
         [](Overlays& t) { t.ads().interstitialNetwork().ShowInterstitialAt("Static"); },
         [&](Overlays& t) {
             // The press comes before the close button does. Holding on past closeAfter and then
             // letting go closes the advert, and that release must not reach the scene either.
             back(t, true, 1);
             t.runner->runFor(t.house->times().closeAfter + 0.1);
             back(t, false, 1);
         },
         "AdInterstitial"},
        {"a video that ends under a held key",
         [](Overlays& t) { t.ads().videoNetwork().ShowVideo("rewardedVideo", [](ShowResult) {}); },
         [&](Overlays& t) {
             // Here nothing the player does closes the overlay: the video runs out while the key
             // is down, and the scene is live again for the rest of the hold.
             back(t, true, 1);
             t.runner->runFor(t.house->times().video + 0.7);
             back(t, false, 1);
         },
         "AdVideo"},
    };
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.what);
        make(AdsMode::Fill, NoClock());
        startPlay();
        r.open(*this);
        runner->step();
        ASSERT_TRUE(shown(r.root));
        r.keys(*this);
        runner->steps(2);
        EXPECT_FALSE(shown(r.root));
        EXPECT_FALSE(testing_support::Noted("back step"));
        EXPECT_FALSE(testing_support::Noted("back released"));
        // The earlier press must not leave the key blocked. After the release a fresh press gives
        // the scene exactly one step back and one release.
        back(*this, true, 1);  // the scene's own press is the scene's again
        back(*this, false, 1);
        EXPECT_EQ(testing_support::CountNoted("back step"), 1u);
        EXPECT_EQ(testing_support::CountNoted("back released"), 1u);
    }
}

TEST_F(Overlays, ATapOnAnAdvertGoesThroughTheGate) {
    make(AdsMode::Fill, NoClock());
    startPlay();
    ads().interstitialNetwork().ShowInterstitialAt("Static");
    runner->step();
    // A tap on the card, not on the close button. The advert makes way for the gate, and the
    // address opens only once the gate is passed.
    tapPath("AdInterstitial/adCard");
    runner->step();
    EXPECT_FALSE(shown("AdInterstitial"));
    EXPECT_TRUE(shown(ParentalGate::kRoot));
    EXPECT_TRUE(runner->services().opened.empty());
    EXPECT_TRUE(runner->passGate());
    // Compares the whole list, so the click opens its one address once and nothing besides.
    EXPECT_EQ(runner->services().opened, std::vector<std::string>{std::string(HouseAds::kClickAddress)});
}

}  // namespace

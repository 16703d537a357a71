// The rate prompt's counted starts, the call-out's parity across runs, the bite flag.
#include <unistd.h>

#include <filesystem>
#include <limits>

#include "ads/ads_ids.h"
#include "stage/overlays/parental_gate.h"
#include "flow/game_manager.h"
#include "flow_fixture.h"

using flow_test::GameRun;
using game::GameManager;

namespace {

// Starts scenes that carry the prompt one after another and says on which it showed.
std::vector<bool> PromptShownPerStart(GameRun& run, int starts) {
    const std::string_view scenes[] = {"selection", "jelly", "lollipop", "chocolate"};
    std::vector<bool> shown;
    for (int i = 0; i < starts; ++i) {
        run.load(scenes[i % 4]);
        run.runner().step();
        shown.push_back(run.active("rateUs/panel"));
    }
    return shown;
}

}  // namespace

TEST(RatePrompt, ShowsOnTheThirdFifthSeventhStartOfARun) {
    GameRun run;
    run.enter("Scene1");
    EXPECT_EQ(PromptShownPerStart(run, 8), (std::vector<bool>{false, false, true, false, true, false, true, false}));
    run.call("RateUs", "HideAllPanel");
    EXPECT_FALSE(run.active("rateUs/panel"));

    GameRun next;  // a new run counts from the start again
    next.enter("Scene1");
    EXPECT_EQ(PromptShownPerStart(next, 3), (std::vector<bool>{false, false, true}));
}

TEST(RatePrompt, NeverAfterTheStorePageWasOpened) {
    GameRun run;
    run.settings().setInt("RateUs", 1);
    run.enter("Scene1");
    EXPECT_EQ(PromptShownPerStart(run, 6), std::vector<bool>(6, false));
}

TEST(RatePrompt, ItsRateButtonSilencesItForGood) {
    GameRun run;
    run.enter("Scene1");
    PromptShownPerStart(run, 3);
    ASSERT_TRUE(run.active("rateUs/panel"));
    run.tap("rateUs/panel/yes");
    EXPECT_TRUE(run.runner().passGate());
    EXPECT_EQ(run.settings().getInt("RateUs"), 1);
    EXPECT_EQ(run.services().opened, std::vector<std::string>{game::AdsIds::appId});
    EXPECT_EQ(PromptShownPerStart(run, 4), std::vector<bool>(4, false));
}

// Two runs share one data folder: the call-out's count goes on from the first run.
TEST(RateCallOut, EverySecondOfferCountedAcrossRuns) {
    const auto dir = std::filesystem::temp_directory_path() / ("sweetlab-flow-rate-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    struct Visit { std::string_view scene; bool shown; };
    const Visit visits[] = {{"eatjelly", false}, {"eatcandy", true}, {"eatchocolate", false}, {"eatjelly", true}};
    int count = 0;
    for (int runIndex = 0; runIndex < 2; ++runIndex) {
        stage::Logger log;
        auto settings = stage::SqliteSettings::open(dir, log);
        if (runIndex == 0) settings->setInt("RateUs", 1);  // rating does not silence the call-out
        GameRun run(settings.get());
        for (int v = 0; v < 2; ++v) {
            const Visit& visit = visits[runIndex * 2 + v];
            SCOPED_TRACE(std::string(visit.scene));
            if (v == 0) run.enter(visit.scene);
            else run.load(visit.scene);
            EXPECT_FALSE(run.active("rateCall/callOut"));
            run.runner().runFor(3.05);
            EXPECT_EQ(settings->getInt("ratecount"), ++count);
            EXPECT_EQ(run.active("rateCall/callOut"), visit.shown);
            const stage::Object* chime = run.object("rateCall/chime");
            EXPECT_EQ(chime->sound->state != stage::SoundSource::State::Stopped, visit.shown);
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(RateCallOut, LeavingBeforeItIsOfferedCountsNothing) {
    GameRun run;
    run.enter("eatjelly");
    run.runner().runFor(2.5);
    run.backFrames(1);
    run.runner().runFor(2);
    EXPECT_EQ(run.settings().getInt("ratecount"), 0);
}

// The bite flag: true from the start, false while the call-out is up, true once closed.
TEST(RateCallOut, BiteFlagFollowsTheCallOut) {
    GameRun run;
    run.settings().setInt("ratecount", 1);
    GameManager::Instance().b_isRateCall = false;
    run.enter("eatchocolate");
    run.runner().step();
    EXPECT_TRUE(GameManager::Instance().b_isRateCall);
    run.runner().runFor(3.05);
    ASSERT_TRUE(run.active("rateCall/callOut"));
    EXPECT_FALSE(GameManager::Instance().b_isRateCall);
    run.tap("rateCall/callOut/rate");  // opens the store, stays open
    EXPECT_TRUE(run.runner().passGate());
    EXPECT_TRUE(run.active("rateCall/callOut"));
    EXPECT_FALSE(GameManager::Instance().b_isRateCall);
    EXPECT_EQ(run.services().opened, std::vector<std::string>{game::StorePageAddress(run.services().appId)});
    EXPECT_EQ(run.settings().getInt("RateUs"), 0);
    run.tap("rateCall/callOut/close");
    EXPECT_FALSE(run.active("rateCall/callOut"));
    EXPECT_TRUE(GameManager::Instance().b_isRateCall);
}

// The flag is also false after an offer that showed nothing.
TEST(RateCallOut, OddOfferShowsNothingButStillStopsTheBites) {
    GameRun run;
    run.enter("eatcandy");
    run.runner().runFor(3.05);
    EXPECT_FALSE(run.active("rateCall/callOut"));
    EXPECT_FALSE(GameManager::Instance().b_isRateCall);
}

// A tampered counter at the largest integer goes on counting, never overflows.
TEST(RateCallOut, CounterAtTheLargestIntegerCountsOn) {
    GameRun run;
    run.settings().setInt("ratecount", std::numeric_limits<int>::max());
    run.enter("eatjelly");
    run.runner().runFor(3.05);
    EXPECT_TRUE(run.active("rateCall/callOut"));
    EXPECT_EQ(run.settings().getInt("ratecount"), 2);
}

TEST(RateCallOut, ALastSceneWithoutCallOutIsAContentError) {
    GameRun run;
    run.runner().start(run.addScene("bareEnd", {{"end", "LastScene"}}));
    run.runner().runFor(3.1);
    EXPECT_TRUE(run.logged("no RateUSDailouge for RateUsCall"));
    EXPECT_EQ(run.settings().getInt("ratecount"), 0);
}

// A child who taps "yes" and then fails the grown-ups' gate has rated nothing: the
// prompts keep coming until a grown-up has passed the gate and the store page is open.
TEST(RateButtons, ARateCountsOnlyOnceTheStorePageWasOpened) {
    struct Row {
        const char* button;
        void (*reach)(GameRun&);
    };
    const Row kRows[] = {
        {"the menu's rate dialog",
         [](GameRun& run) {
             run.enter("Scene1");
             run.runner().runFor(3);
             run.tap("rate");
             run.tap("ratePanel/yes");
         }},
        {"the pause panel",
         [](GameRun& run) {
             run.enter("jelly");
             run.tap("pause");
             run.tap("pausePanel/rate");
         }},
        {"the rate prompt",
         [](GameRun& run) {
             run.enter("Scene1");
             PromptShownPerStart(run, 3);
             run.tap("rateUs/panel/yes");
         }},
    };
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.button);
        GameRun run;
        r.reach(run);
        const stage::ParentalGate& gate = run.stage().gate();
        ASSERT_TRUE(gate.showing());
        EXPECT_EQ(run.settings().getInt("RateUs"), 0) << "not before the gate";
        run.tap(stage::ParentalGate::keyPath((gate.answer()[0] + 1) % 10));  // a child's wrong guess
        run.runner().step();
        EXPECT_FALSE(gate.showing());
        EXPECT_EQ(run.settings().getInt("RateUs"), 0);
        EXPECT_TRUE(run.services().opened.empty());

        // The prompts come back: the menu's back key offers the rate dialog again.
        if (std::string_view(r.button) == "the menu's rate dialog") {
            run.call("MainMenuButton", "HideAllPanel");
            run.backPress();
            EXPECT_TRUE(run.active("ratePanel"));
        }
    }
}

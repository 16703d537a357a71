// Back key and finish-stage handovers of every scene.
#include "flow/scene_flow.h"
#include "flow_fixture.h"

using flow_test::GameRun;

namespace {

struct BackCase {
    std::string_view scene;
    std::string_view expect;  // after one frame with the key down
};

const BackCase kBackCases[] = {
    {"splash", "splash"},  // no rule
    {"Scene1", "Scene1"},  // acts on the release, not the press
    {"selection", "Scene1"},
    {"jelly", "Scene1"}, {"lollipop", "Scene1"}, {"chocolate", "Scene1"},
    {"jellymoulding", "jelly"}, {"moulding", "lollipop"}, {"chocolatemoulding", "chocolate"},
    {"jellyfreezing", "jellymoulding"}, {"freezing", "moulding"}, {"chocolatefreezing", "chocolatemoulding"},
    {"jellydecoration", "jellyfreezing"}, {"decoration", "freezing"}, {"chocolatedecoration", "chocolatefreezing"},
    {"eatjelly", "jellydecoration"}, {"eatcandy", "decoration"}, {"eatchocolate", "chocolatedecoration"},
};

}  // namespace

TEST(BackKey, EverySceneFollowsItsRule) {
    for (const BackCase& c : kBackCases) {
        SCOPED_TRACE(std::string(c.scene));
        GameRun run;
        if (c.scene == "splash") run.runner().start(0), run.runner().step();
        else run.enter(c.scene);
        ASSERT_EQ(run.scene(), c.scene);
        run.backFrames(1);
        EXPECT_EQ(run.scene(), c.expect);
        EXPECT_EQ(run.flowErrors(), flow_test::kNoErrors);
    }
}

TEST(BackKey, SelectionTakesTheMusicAlongAndTheMenuBringsItsOwn) {
    GameRun run;
    run.enter("selection");
    const stage::ObjectId music = run.stage().find("BGS");
    ASSERT_TRUE(music);
    run.backFrames(1);
    EXPECT_EQ(run.scene(), "Scene1");
    EXPECT_EQ(run.stage().object(music), nullptr);
    const stage::ObjectId fresh = run.stage().find("BGS");
    ASSERT_TRUE(fresh);
    run.runner().step();
    EXPECT_TRUE(run.stage().object(fresh)->sound->state != stage::SoundSource::State::Stopped);
}

// The key walks like a keyboard's key repeats: a short press is one step, however many
// frames it spans; held, it steps again after 0.4 s and then every 0.1 s. It leaves the
// chain at the mixing scene and stops at the main menu, where it does nothing: the menu
// acts on a release, and it did not see this press.
TEST(BackKey, AHeldKeyWalksBackAStepAtEachRepeat) {
    struct Hold {
        std::string_view scene;
        double seconds;
        std::vector<std::string> walk;
    };
    const Hold holds[] = {
        {"freezing", 0.02, {"moulding"}},
        {"eatjelly", 0.1, {"jellydecoration"}},
        {"eatcandy", 0.35, {"decoration"}},
        {"eatcandy", 0.45, {"decoration", "freezing"}},
        {"eatchocolate",
         1,
         {"chocolatedecoration", "chocolatefreezing", "chocolatemoulding", "chocolate", "Scene1"}},
    };
    for (const Hold& h : holds) {
        SCOPED_TRACE(std::string(h.scene) + " " + std::to_string(h.seconds));
        GameRun run;
        run.enter(h.scene);
        std::vector<std::string> seen;
        run.runner().holdBack(true);
        for (int frame = 0; frame < int(h.seconds * 60 + 0.5); ++frame) {
            run.runner().step();
            if (run.scene() != (seen.empty() ? h.scene : seen.back())) seen.push_back(run.scene());
        }
        run.runner().holdBack(false);
        run.runner().runFor(0.5);
        EXPECT_EQ(seen, h.walk);
        EXPECT_EQ(run.scene(), h.walk.back());
        EXPECT_FALSE(run.active("ratePanel"));
        EXPECT_FALSE(run.active("exitPanel"));
    }
}

// The key goes down in the selection, which loads the menu; its release lands in the
// menu, which must not take it for a press of its own.
TEST(BackKey, OneShortPressInTheSelectionOnlyGoesBackToTheMenu) {
    GameRun run;
    run.enter("selection");
    run.backPress();
    run.runner().runFor(0.5);
    EXPECT_EQ(run.scene(), "Scene1");
    EXPECT_FALSE(run.active("ratePanel"));
    run.backPress();  // a press of the menu's own opens its dialog
    EXPECT_TRUE(run.active("ratePanel"));
}

TEST(FinishStage, StarsThenTheNextStageASecondLater) {
    for (const auto& r : game::kStageRules) {
        if (r.next.empty()) continue;
        SCOPED_TRACE(std::string(r.script));
        GameRun run;
        run.enter(r.script);
        run.call(r.script, "next");  // as the stage's content does once it is complete
        run.runner().step();
        EXPECT_TRUE(run.stage().object(run.stage().find("star"))->particles->playing);
        run.runner().runFor(0.9);
        EXPECT_EQ(run.scene(), r.script);
        run.runner().runFor(0.15);
        EXPECT_EQ(run.scene(), r.next);
    }
}

TEST(FinishStage, BackKeyDuringTheWaitWinsAndTheWaitEndsWithTheScene) {
    GameRun run;
    run.enter("moulding");
    run.call("moulding", "next");
    run.call("moulding", "next");  // twice: both ask for the same stage
    run.runner().runFor(0.5);
    run.backFrames(1);
    EXPECT_EQ(run.scene(), "lollipop");
    run.runner().runFor(1.5);
    EXPECT_EQ(run.scene(), "lollipop");
}

// A scene without a script of its own can borrow the step-back rule.
TEST(BackKey, StepBackScriptsGoOneIndexBack) {
    for (const char* script : {"SceneThree", "SceneFour", "SceneFive"}) {
        SCOPED_TRACE(script);
        GameRun run;
        const int index = run.addScene("borrowed", {{"holder", script}});
        run.runner().start(index);
        run.runner().step();
        run.backFrames(1);
        EXPECT_EQ(run.stage().sceneIndex(), index - 1);
    }
}

// A whole play-through from a replay file, as the app plays it headless.
#include "flow_fixture.h"
#include "stage/record/replay.h"

using flow_test::GameRun;

// The stage is stepped directly here, so each frame's input has to be set before its step. Scene
// names are recorded only when they change, which means a reload of the same scene would not show
// in the list.
TEST(PlayThrough, SplashToTheEatingSceneAndHomeAgain) {
    GameRun run;
    stage::ReplayPlayer player(stage::LoadReplay(std::filesystem::path(SWEETLAB_SOURCE_DIR) /
                                                 "tests/replays/flow_play_through.replay"));
    run.runner().start(0);
    std::vector<std::string> loads{run.scene()};
    // The loop always runs to 90 s of stage time, even if the replay ends sooner; whether it ended
    // is checked afterwards.
    while (run.stage().time() < 90) {
        stage::ReplayPlayer::Actions actions;
        run.stage().setInput(player.next(run.stage(), actions));
        ASSERT_FALSE(actions.failure) << *actions.failure;
        run.stage().step(stage::Runner::kStep);
        if (loads.back() != run.scene()) loads.push_back(run.scene());
    }
    EXPECT_TRUE(player.finished());
    EXPECT_EQ(loads, (std::vector<std::string>{"splash", "Scene1", "selection", "jelly", "jellymoulding",
                                                "jellyfreezing", "jellydecoration", "eatjelly", "Scene1"}));
    EXPECT_EQ(run.flowErrors(), flow_test::kNoErrors);
}

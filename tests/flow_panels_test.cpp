// Panels over a scene take every touch: the pause panel, the rate prompt and the menu's
// dialogs. Nothing behind them reacts to a press, a drag or a tap.
#include "flow/rate.h"
#include "flow_fixture.h"

using flow_test::GameRun;

namespace {

// A jelly scene whose water is on offer.
void JellyWithWaterOnOffer(GameRun& run) {
    run.enter("jelly");
    run.runner().runFor(3);
    ASSERT_TRUE(run.object("water")->button->on);
}

// Taps the water and says whether it started to pour (its button goes off for good).
bool WaterPours(GameRun& run) {
    run.tap("water");
    return !run.object("water")->button->on;
}

}  // namespace

TEST(Panels, ThePausePanelTakesTheTapsMeantForTheSceneBehind) {
    GameRun run;
    JellyWithWaterOnOffer(run);
    run.tap("pause");
    ASSERT_TRUE(run.active("pausePanel"));
    EXPECT_FALSE(WaterPours(run));
    run.runner().tap(stage::Vec3{-8.5f, -4.5f, 0});  // a corner beyond the dim's picture: still the panel's
    EXPECT_TRUE(run.active("pausePanel"));
    run.tap("pausePanel/resume");
    run.runner().runFor(0.5);
    ASSERT_FALSE(run.active("pausePanel"));
    EXPECT_TRUE(WaterPours(run));
}

// The prompt comes up as the scene starts: until it is answered the ingredients stay
// where they are and the pause button and the whisk take no touch either.
TEST(Panels, TheRatePromptHoldsTheMixingSceneUntilItIsAnswered) {
    GameRun run;
    game::RateUs::counter = 3;  // the next counted start shows it
    JellyWithWaterOnOffer(run);
    ASSERT_TRUE(run.active("rateUs/panel"));
    EXPECT_FALSE(WaterPours(run));
    run.tap("pause");
    EXPECT_FALSE(run.active("pausePanel"));
    const stage::Vec3 whisk = run.stage().worldPosition(run.stage().findPath("mixer2"));
    run.runner().press(whisk);
    run.runner().step();
    EXPECT_NE(run.stage().pressedObject(), run.stage().findPath("mixer2"));
    run.runner().release();
    run.runner().step();
    run.tap("rateUs/panel/no");
    ASSERT_FALSE(run.active("rateUs/panel"));
    EXPECT_TRUE(WaterPours(run));
}

TEST(Panels, TheMenusDialogsTakeTheTapsMeantForTheMenu) {
    for (const char* dialog : {"exitPanel", "ratePanel"}) {
        SCOPED_TRACE(dialog);
        GameRun run;
        run.enter("Scene1");
        run.runner().runFor(3);  // the play button has jumped in
        run.stage().setActive(run.stage().findAny(dialog), true);
        run.tap("play");
        run.runner().runFor(1.5);
        EXPECT_EQ(run.scene(), "Scene1");
        const int sounds = run.settings().getInt("sounds");
        run.tap("sound");
        EXPECT_EQ(run.settings().getInt("sounds"), sounds);
        EXPECT_TRUE(run.active(dialog));
    }
}

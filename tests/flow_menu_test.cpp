// Splash, main menu intro and music, the sound button, the dialogs and play.
#include <algorithm>
#include <cmath>

#include "ads/ads_ids.h"
#include "flow/main_menu.h"
#include "flow_fixture.h"

using flow_test::GameRun;

namespace {
// False as well when no object has that name or it carries no sound, so a missing music object
// fails the expectation instead of crashing the test.
bool soundRunning(GameRun& run, std::string_view name) {
    const stage::Object* o = run.stage().object(run.stage().find(name));
    return o && o->sound && o->sound->state != stage::SoundSource::State::Stopped &&
           o->sound->state != stage::SoundSource::State::Paused;
}
// Measured in the picture plane only: z is left out.
float distance(stage::Vec3 a, stage::Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

// The last run was muted and quit through the exit dialog, which left "escbtn" at 1:
// this one starts with sound and with the dialogs closed, so the first back press in
// the menu opens its dialog.
TEST(Splash, TurnsSoundOnClosesTheDialogsAndMovesToTheMenuAfterItsTime) {
    // The store is declared before the run, which is given only a pointer to it, so it outlives
    // the run and can be read directly afterwards.
    stage::MemorySettings settings;
    settings.setInt("sounds", 0);
    settings.setInt("escbtn", 1);
    GameRun run(&settings);
    // Started at index 0 by hand, because enter() begins at the menu and would skip the splash.
    run.runner().start(0);
    run.runner().step();
    EXPECT_EQ(settings.getInt("sounds"), 1);
    EXPECT_EQ(settings.getInt("escbtn"), 0);
    // With the 0.2 s below, this brackets the change of scene: not yet at about 2.9 s, done by
    // about 3.1 s.
    run.runner().runFor(2.9);
    EXPECT_EQ(run.scene(), "splash");
    run.runner().runFor(0.2);
    EXPECT_EQ(run.scene(), "Scene1");
    // If "escbtn" were still 1, this release would only reset it to 0 and no dialog would open.
    run.backPress();
    EXPECT_TRUE(run.active("ratePanel"));
}

TEST(MainMenu, IntroJumpsAndMusic) {
    GameRun run;
    run.enter("Scene1");
    EXPECT_TRUE(soundRunning(run, "BGS"));
    const stage::Vec3 playStart = run.runner().position("play");
    run.runner().runFor(1.6);
    EXPECT_EQ(run.runner().position("play"), playStart);  // still waiting for its turn
    run.runner().runFor(1.4);
    EXPECT_LT(distance(run.runner().position("play"), {1.02f, -0.85f, 0}), 1e-3f);
    // The jar and the ball hop on without end.
    const stage::Vec3 jar = run.runner().position("botal");
    run.runner().runFor(0.5);
    EXPECT_GT(distance(run.runner().position("botal"), jar), 0.01f);
    // Takes in every error line of the log, not just those flowErrors() picks out, so an object
    // the menu misses fails here too.
    EXPECT_EQ(run.errors(), flow_test::kNoErrors);
}

// Once the play button has landed, the hopping jar and ball never cover its tap circle,
// and the jar never hops into the logo.
TEST(MainMenu, IntroObjectsStayApartWhileTheyHop) {
    GameRun run;
    run.enter("Scene1");
    run.runner().runFor(3);
    // The comparisons are strict, so two pictures that merely touch count as not apart.
    auto apart = [](stage::Rect a, stage::Rect b) {
        return a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY;
    };
    // Measures from the circle's centre to the nearest point of the rectangle. On each axis the
    // gap is 0 while the centre lies within the rectangle's span. For x from 1 to 2 and a centre
    // at x 0, dx is max(1, 0, -2) = 1; with the centre level with the rectangle dy is 0, so a
    // radius of 0.8 is clear and one of 1 is not.
    auto clearOfCircle = [](stage::Rect r, stage::Vec3 c, float radius) {
        const float dx = std::max({r.minX - c.x, 0.f, c.x - r.maxX});
        const float dy = std::max({r.minY - c.y, 0.f, c.y - r.maxY});
        return std::hypot(dx, dy) > radius;
    };
    const stage::ObjectId play = run.stage().find("play");
    // The touch radius is in the object's own units, so it is scaled to world units before it is
    // compared with world rectangles: 0.5 at scale 2 covers 1.
    const float tapRadius = run.object("play")->touch->radius * run.stage().worldScale(play).x;
    // At 60 frames a second this watches 2.5 s of hopping, checking every frame so that a brief
    // overlap cannot slip between samples.
    for (int frame = 0; frame < 150; ++frame) {
        SCOPED_TRACE(frame);
        run.runner().step();
        const stage::Rect jar = run.stage().spriteBounds(run.stage().find("botal"));
        const stage::Rect ball = run.stage().spriteBounds(run.stage().find("ball"));
        const stage::Vec3 at = run.stage().worldPosition(play);
        ASSERT_TRUE(clearOfCircle(jar, at, tapRadius));
        ASSERT_TRUE(clearOfCircle(ball, at, tapRadius));
        ASSERT_TRUE(apart(jar, run.stage().spriteBounds(run.stage().find("logo"))));
    }
}

TEST(MainMenu, SoundSettingIsAppliedWhenTheMenuWakes) {
    struct Case { int sounds; std::string_view look; float volume; };
    const Case cases[] = {
        {0, "ui/sound_off", 0},
        {1, "ui/sound_on", 1},
        {7, "ui/sound_on", 0.5f},  // an unknown value leaves things as they were
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sounds);
        stage::MemorySettings settings;
        settings.setInt("sounds", c.sounds);
        GameRun run(&settings);
        // Half volume is neither of the values the menu sets, so the three outcomes can be told
        // apart: 0 mutes, 1 gives full volume, and 7 must leave 0.5.
        run.stage().setMasterVolume(0.5f);
        run.enter("Scene1");
        EXPECT_EQ(run.object("sound")->sprite->asset, c.look);
        EXPECT_EQ(run.stage().masterVolume(), c.volume);
    }
}

TEST(MainMenu, SoundButtonTogglesAndTheMuteLastsIntoLaterScenes) {
    GameRun run;
    // enter() goes past the splash, which would otherwise have turned the sound on, so the
    // starting value is set here.
    run.settings().setInt("sounds", 1);
    run.enter("Scene1");
    run.tap("sound");
    EXPECT_EQ(run.settings().getInt("sounds"), 0);
    EXPECT_EQ(run.stage().masterVolume(), 0);
    EXPECT_EQ(run.object("sound")->sprite->asset, "ui/sound_off");
    // load() carries on in the same run, whereas enter() would start again from the menu.
    run.load("selection");
    run.load("jelly");
    EXPECT_EQ(run.stage().masterVolume(), 0);
    run.load("Scene1");
    EXPECT_EQ(run.object("sound")->sprite->asset, "ui/sound_off");
    run.tap("sound");
    EXPECT_EQ(run.settings().getInt("sounds"), 1);
    EXPECT_EQ(run.stage().masterVolume(), 1);
    EXPECT_EQ(run.object("sound")->sprite->asset, "ui/sound_on");
}

// The back-key release in the menu, step by step: what it opens or closes and what
// "escbtn" says afterwards.
TEST(MainMenu, BackKeyReleaseOpensAndClosesTheDialogs) {
    enum Act { Release, TapNo, TapRate };
    // The three values are what must hold after the act, not before it.
    struct Step { Act act; bool rateOpen, exitOpen; int escbtn; };
    struct Case { std::string_view name; int rated; std::vector<Step> steps; };
    const Case cases[] = {
        {"not rated: rate dialog, then closed", 0, {{Release, true, false, 1}, {Release, false, false, 0}}},
        {"rated: exit dialog", 1, {{Release, false, true, 1}, {Release, false, false, 0}}},
        {"closed by its button: one release only resets, the next opens", 0,
         {{Release, true, false, 1}, {TapNo, false, false, 1}, {Release, false, false, 0}, {Release, true, false, 1}}},
        {"opened by the rate button: a release closes it", 1,
         {{TapRate, true, false, 0}, {Release, false, false, 0}, {Release, false, true, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        GameRun run;
        // This flag picks the dialog a release opens: the rate dialog at 0, the exit dialog at 1.
        run.settings().setInt("RateUs", c.rated);
        run.enter("Scene1");
        run.runner().runFor(3);  // the play button is in place
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& s = c.steps[i];
            if (s.act == Release) run.backPress();
            else if (s.act == TapNo) run.tap(run.active("ratePanel") ? "ratePanel/no" : "exitPanel/no");
            else run.tap("rate");
            EXPECT_EQ(run.active("ratePanel"), s.rateOpen);
            EXPECT_EQ(run.active("exitPanel"), s.exitOpen);
            // "escbtn" does not simply mirror an open dialog. The rate button opens one and leaves
            // it at 0, while the dialog's own "no" closes one and leaves it at 1, which costs the
            // next release.
            EXPECT_EQ(run.settings().getInt("escbtn"), s.escbtn);
            // Menu buttons are off exactly while a dialog is open.
            EXPECT_EQ(run.object("play")->button->on, !(s.rateOpen || s.exitOpen));
        }
    }
}

TEST(MainMenu, LongBackPressIsOneAction) {
    GameRun run;
    run.enter("Scene1");
    // 40 frames are about 0.67 s, beyond the 0.4 s after which a held key repeats in other scenes.
    // backFrames() lets go without stepping, so the menu sees the release only in the step below.
    run.backFrames(40);
    EXPECT_FALSE(run.active("ratePanel"));
    run.runner().step();
    EXPECT_TRUE(run.active("ratePanel"));
}

// Outside the menu's own index the handler only closes what it opened.
TEST(MainMenu, BackKeyOutsideTheMenuIndexOpensNothing) {
    GameRun run;
    // An added scene comes after the catalogue, so its index differs from the menu's. It holds the
    // script alone, with no panels to look at.
    run.runner().start(run.addScene("menuElsewhere", {{"menu", "MainMenuButton"}}));
    run.runner().step();
    run.backPress();
    EXPECT_EQ(run.settings().getInt("escbtn"), 0);
    // findScript() gives the base type; the cast is needed to call the operation and read the flag
    // that stands in for the panels here.
    auto* menu = dynamic_cast<game::MainMenuButton*>(run.stage().findScript("MainMenuButton"));
    ASSERT_NE(menu, nullptr);
    menu->RateUsShow();
    run.backPress();
    EXPECT_FALSE(menu->DialgouOpen);
}

TEST(MainMenu, PlaySwitchesTheButtonsOffAndLoadsTheSelectionASecondLater) {
    GameRun run;
    run.enter("Scene1");
    run.runner().runFor(3);
    run.tap("play");
    for (std::string_view b : {"play", "sound", "rate", "moreGames", "privacy"}) {
        EXPECT_FALSE(run.object(b)->button->on) << b;
        EXPECT_FALSE(run.object(b)->touch->on) << b;
    }
    // The second tap falls within the wait and must do nothing. It also uses up frames of that
    // second, which is why the next run is 0.85 s and not closer to 1.
    run.tap("rate");
    EXPECT_FALSE(run.active("ratePanel"));
    run.runner().runFor(0.85);
    EXPECT_EQ(run.scene(), "Scene1");
    run.runner().runFor(0.15);
    EXPECT_EQ(run.scene(), "selection");
}

TEST(MainMenu, AddressesComeFromTheAdvertSetUp) {
    GameRun run;
    // Set before the menu is entered, because the store address is put together with this id as
    // the menu comes up.
    run.services().appId = "org.example.sweets";
    run.enter("Scene1");
    // The store is the build's setting, not a name written into the content.
    EXPECT_EQ(game::AdsIds::appId, SWEETLAB_STORE_WEB_ADDRESS "/store/apps/details?id=org.example.sweets");
    EXPECT_EQ(game::BannerAds::bannerID, "sweetlab-banner-unit");
    EXPECT_EQ(game::BannerAds::interstitialID, "sweetlab-banner-interstitial-unit");
    EXPECT_EQ(game::BannerAds::bannerSize, game::BannerSize::Banner);
    EXPECT_EQ(game::BannerAds::bannerPosition, game::BannerPosition::Bottom);
    EXPECT_EQ(run.ads.videoGameId, "sweetlab-video-game");
    EXPECT_FALSE(run.ads.videoTestMode);

    run.runner().runFor(3);
    // Each address waits for a grown-up at the gate.
    run.tap("privacy");
    // The gate is passed before the next button is tapped, so the addresses open one at a time and
    // in a known order.
    EXPECT_TRUE(run.runner().passGate());
    run.tap("moreGames");
    EXPECT_TRUE(run.runner().passGate());
    run.tap("rate");
    run.tap("ratePanel/yes");
    EXPECT_TRUE(run.runner().passGate());
    // Comparing the whole list checks the order too, and that nothing else was opened.
    EXPECT_EQ(run.services().opened,
              (std::vector<std::string>{"https://sweetlab.example/privacy", "https://sweetlab.example/more-games",
                                        game::AdsIds::appId}));
    // From now on a back release in the menu leads to the exit dialog instead of the rate dialog.
    EXPECT_EQ(run.settings().getInt("RateUs"), 1);
}

TEST(HidePanel, ClosesItsPanelAMomentAfterTheTap) {
    GameRun run;
    run.runner().start(run.addScene("panelOnly", {{"panel", "HidePanel"}}));
    run.runner().step();
    run.call("HidePanel", "PanelOff");
    // The panel must still show at 0.15 s and be gone by 0.25 s, so the delay has to fall between
    // the two.
    run.runner().runFor(0.15);
    EXPECT_TRUE(run.active("panel"));
    run.runner().runFor(0.1);
    EXPECT_FALSE(run.active("panel"));
}

// The pause panel: its close and its delayed scene changes.
#include "ads/ads_ids.h"
#include "flow_fixture.h"

using flow_test::GameRun;

// Counted from the tap on the panel's button, the checks fall at 0.05 s (panel still up), 0.2 s
// (panel gone), 0.9 s (old scene still there) and 1.05 s (new scene). So the close must land
// between the first two and the scene change between the last two; changing either delay means
// moving these waits.
TEST(PausePanel, LeavingClosesAtOnceAndChangesTheSceneASecondLater) {
    struct Case { std::string_view scene, button, expect; };
    const Case cases[] = {
        {"jelly", "home", "Scene1"},
        {"jelly", "back", "selection"},     // the first stage of a chain: where the child came from
        {"lollipop", "back", "selection"},  // ... not the stage before it in the build order
        {"chocolate", "back", "selection"},
        {"decoration", "back", "freezing"},  // every other stage: the one before it
        {"moulding", "back", "lollipop"},
        {"chocolatemoulding", "restart", "chocolatemoulding"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + std::string(c.button));
        GameRun run;
        run.enter(c.scene);
        // Both ids are taken before leaving. The scene name can't reveal a restart, since
        // chocolatemoulding leads to chocolatemoulding, but a rebuilt scene has a pause button
        // with a new id.
        const stage::ObjectId before = run.stage().find("pause");
        const stage::ObjectId music = run.stage().find("BGS");
        run.tap("pause");
        ASSERT_TRUE(run.active("pausePanel"));
        // A nonzero value is planted so that the later check for 0 passes only if leaving writes
        // the setting, not because it was 0 all along.
        run.settings().setInt("pause", 3);
        run.tap(std::string("pausePanel/") + std::string(c.button));
        run.runner().runFor(0.05);
        EXPECT_TRUE(run.active("pausePanel"));
        run.runner().runFor(0.15);
        EXPECT_FALSE(run.active("pausePanel"));
        EXPECT_EQ(run.settings().getInt("pause"), 0);
        run.runner().runFor(0.7);
        EXPECT_EQ(run.scene(), c.scene);
        EXPECT_EQ(run.stage().find("pause"), before);
        run.runner().runFor(0.15);
        EXPECT_EQ(run.scene(), c.expect);
        EXPECT_NE(run.stage().find("pause"), before);  // a restart starts from scratch
        EXPECT_TRUE(run.stage().object(music));        // no path here removes the music
    }
}

TEST(PausePanel, ResumeClosesAndPutsTimeBackToNormal) {
    GameRun run;
    run.enter("chocolatedecoration");
    run.tap("pause");
    // Set after the pause tap, so the 1 expected below has to come from resuming and can't be left
    // over from before.
    run.stage().setTimeScale(0.5f);
    run.tap("pausePanel/resume");
    run.runner().runFor(0.5);
    EXPECT_FALSE(run.active("pausePanel"));
    EXPECT_EQ(run.stage().timeScale(), 1);
    EXPECT_EQ(run.scene(), "chocolatedecoration");
}

TEST(PausePanel, HomeThenRestartWithinTheWaitGoesHome) {
    GameRun run;
    run.enter("freezing");
    run.tap("pause");
    run.tap("pausePanel/home");
    run.runner().runFor(0.1);
    run.call("Paused_Menu", "Restart_Fun");  // the panel is already on its way out
    run.runner().runFor(0.95);
    EXPECT_EQ(run.scene(), "Scene1");
    run.runner().runFor(1.5);
    EXPECT_EQ(run.scene(), "Scene1");
}

// The panel shows one of its two sound buttons at a time, the one for the change that is still
// possible: soundOff while sound is on, soundOn while muted. A tap must move the master volume,
// the stored setting and both buttons together.
TEST(PausePanel, SoundButtonsSwapAndTheMenuWakesMuted) {
    GameRun run;
    run.settings().setInt("sounds", 1);
    run.enter("jellyfreezing");
    run.tap("pause");
    EXPECT_FALSE(run.active("pausePanel/soundOn"));
    run.tap("pausePanel/soundOff");
    EXPECT_EQ(run.stage().masterVolume(), 0);
    EXPECT_EQ(run.settings().getInt("sounds"), 0);
    EXPECT_TRUE(run.active("pausePanel/soundOn"));
    EXPECT_FALSE(run.active("pausePanel/soundOff"));
    run.tap("pausePanel/home");
    run.runner().runFor(1.1);
    ASSERT_EQ(run.scene(), "Scene1");
    // The mute has to survive the scene change in two places: the picture on the menu's own button
    // and the master volume.
    EXPECT_EQ(run.object("sound")->sprite->asset, "ui/sound_off");
    EXPECT_EQ(run.stage().masterVolume(), 0);

    // Muted, the panel offers the switch that brings the sound back.
    run.load("jellyfreezing");
    run.tap("pause");
    EXPECT_TRUE(run.active("pausePanel/soundOn"));
    EXPECT_FALSE(run.active("pausePanel/soundOff"));
    run.tap("pausePanel/soundOn");
    EXPECT_EQ(run.stage().masterVolume(), 1);
    EXPECT_EQ(run.settings().getInt("sounds"), 1);
    EXPECT_FALSE(run.active("pausePanel/soundOn"));
}

TEST(PausePanel, RateAndMoreGamesOpenTheConfiguredAddresses) {
    GameRun run;
    run.enter("eatcandy");
    run.tap("pause");
    run.tap("pausePanel/rate");
    EXPECT_TRUE(run.runner().passGate());
    EXPECT_EQ(run.settings().getInt("RateUs"), 1);
    run.tap("pausePanel/moreGames");
    // After 0.4 s the list still holds just the store page. The gate for more games is passed
    // after 0.55 s, and only then may the second address appear. Comparing whole lists also
    // catches a page opened twice or in the wrong order.
    run.runner().runFor(0.4);
    EXPECT_EQ(run.services().opened, std::vector<std::string>{game::AdsIds::appId});
    run.runner().runFor(0.15);
    EXPECT_TRUE(run.runner().passGate());
    EXPECT_EQ(run.services().opened, (std::vector<std::string>{game::AdsIds::appId, game::AdsIds::moreGames}));
    EXPECT_TRUE(run.active("pausePanel"));  // neither closes the panel
}

// However the menu is reached, exactly one music plays: the one already playing goes on
// (no restart) at the menu's level, and the menu's own copy goes.
TEST(Music, OneMusicPlaysHoweverTheMenuIsReached) {
    // Music can live among the scene's objects or among those kept across scene changes, so both
    // lists are searched. An object waiting to be destroyed is left out, because the menu's
    // surplus copy may still exist for a moment. Any state other than Stopped counts as playing.
    auto playingMusic = [](GameRun& run) {
        std::vector<stage::ObjectId> all = run.stage().sceneObjects();
        for (stage::ObjectId k : run.stage().keptObjects()) all.push_back(k);
        int n = 0;
        for (stage::ObjectId id : all) {
            const stage::Object* o = run.stage().object(id);
            if (o && o->name == "BGS" && !o->destroyPending && o->sound &&
                o->sound->state != stage::SoundSource::State::Stopped)
                ++n;
        }
        return n;
    };
    struct Way {
        const char* what;
        void (*leave)(GameRun&);
    };
    const Way ways[] = {
        {"home from the pause panel", [](GameRun& run) { run.tap("pause"), run.tap("pausePanel/home"); }},
        {"back from the selection", [](GameRun& run) { run.load("selection"), run.backPress(); }},
        {"back from a mixing scene", [](GameRun& run) { run.backPress(); }},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.what);
        GameRun run;
        run.settings().setInt("RateUs", 1);  // no rate prompt over the pause button
        run.enter("jelly");
        // Going round three times shows up copies that pile up: one leftover per visit would give
        // a count of 2, then 3.
        for (int round = 0; round < 3; ++round) {
            const stage::ObjectId before = run.stage().find("BGS");
            w.leave(run);
            run.runner().runFor(1.2);
            ASSERT_EQ(run.scene(), "Scene1");
            EXPECT_EQ(playingMusic(run), 1) << "round " << round;
            const stage::Object* music = run.stage().object(run.stage().find("BGS"));
            ASSERT_TRUE(music);
            EXPECT_FLOAT_EQ(music->sound->volume, 0.7f);
            // The way through the selection loads another scene after the id was noted, so it is
            // held to one music at the right volume but not to the same object. Rows are told
            // apart by their function pointer, so this index must follow any reordering of the
            // table.
            if (w.leave != ways[1].leave)
                EXPECT_EQ(run.stage().find("BGS"), before) << "the same music goes on";
            run.load("jelly");
        }
    }
}

// A run may begin in any stage scene (a replay, a developer's start): the panel's links
// know their addresses all the same.
TEST(PausePanel, ItsLinksKnowTheirAddressesInARunBegunInAStageScene) {
    for (const char* scene : {"jelly", "chocolatemoulding", "eatchocolate"}) {
        SCOPED_TRACE(scene);
        GameRun run;
        // Starting by build index makes the stage the first scene of the run, so nothing an
        // earlier scene would have set up can be relied on.
        run.runner().start(run.runner().content().indexOf(scene));
        run.runner().step();
        run.tap("pause");
        run.tap("pausePanel/rate");
        EXPECT_TRUE(run.runner().passGate());
        run.tap("pausePanel/moreGames");
        run.runner().runFor(0.6);
        EXPECT_TRUE(run.runner().passGate());
        EXPECT_EQ(run.services().opened,
                  (std::vector<std::string>{game::StorePageAddress(run.services().appId),
                                            "https://sweetlab.example/more-games"}));
        EXPECT_FALSE(run.runner().log().contains("OpenUrl refused"));
    }
}

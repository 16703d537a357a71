// The grown-ups' corner: the lock and its gate, the panel's settings and what each does,
// that they outlast a restart, the play-time limit and the rest screen, calmer motion.
#include <algorithm>
#include <functional>

#include "flow/parents.h"
#include "flow_fixture.h"
#include "stage/care/care.h"
#include "support/gate.h"
#include "support/temp_dir.h"

using flow_test::GameRun;
using testing_support::AnswerGate;
using testing_support::GateShowing;
using testing_support::RefuseGate;

namespace {

constexpr const char* kPanel = "parents/parentsPanel";
constexpr const char* kSettings = "parents/parentsPanel/settings/";

// The menu with sound on, as every launch finds it after the splash.
stage::MemorySettings& withSound(stage::MemorySettings& s) {
    s.setInt("sounds", 1);
    return s;
}

void openPanel(GameRun& run) {
    run.runner().runFor(3);  // the intro has landed
    run.tap("parents/grownUps");
    ASSERT_TRUE(AnswerGate(run.runner()));
    run.runner().step();
    ASSERT_TRUE(run.active(kPanel));
}

void tapSetting(GameRun& run, const std::string& name) { run.tap(kSettings + name); }

std::string assetOf(GameRun& run, const std::string& path) { return run.object(path)->sprite->asset; }

float heard(GameRun& run, bool music) { return run.stage().heardVolume(music); }

}  // namespace

// Each grown-up operation, asked and turned away, then asked and answered.
TEST(ParentsCorner, NoGrownUpOperationOpensWithoutTheGate) {
    struct Case {
        const char* what;
        std::function<void(GameRun&)> reach;  // up to the tap that asks the gate
        std::function<bool(GameRun&)> opened;
    };
    auto inPanel = [](const char* button) {
        return [button](GameRun& run) {
            openPanel(run);
            run.tap(std::string(kSettings) + button);
        };
    };
    const Case cases[] = {
        {"the panel", [](GameRun& run) { run.runner().runFor(3); run.tap("parents/grownUps"); },
         [](GameRun& run) { return run.active(kPanel); }},
        {"rate", inPanel("parentsRate"), [](GameRun& run) { return !run.services().opened.empty(); }},
        {"more games", inPanel("parentsMoreGames"), [](GameRun& run) { return !run.services().opened.empty(); }},
        {"privacy on the web",
         [](GameRun& run) {
             openPanel(run);
             tapSetting(run, "parentsPrivacy");
             run.tap("parents/parentsPanel/privacy/privacyWeb");
         },
         [](GameRun& run) { return !run.services().opened.empty(); }},
        {"leaving the rest",
         [](GameRun& run) {
             run.load("rest");
             run.runner().runFor(6);
             run.tap("grownUps");
         },
         [](GameRun& run) { return run.scene() == "Scene1"; }},
    };
    for (const Case& c : cases) {
        for (bool answered : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (answered ? ", answered" : ", turned away"));
            stage::MemorySettings settings;
            GameRun run(&withSound(settings));
            run.enter("Scene1");
            c.reach(run);
            ASSERT_TRUE(GateShowing(run.runner()));
            if (answered) ASSERT_TRUE(AnswerGate(run.runner()));
            else ASSERT_TRUE(RefuseGate(run.runner()));
            run.runner().steps(2);
            EXPECT_EQ(c.opened(run), answered);
        }
    }
}

// What each setting does, tapped once in the panel from a first launch.
TEST(ParentsPanel, EverySettingHasItsEffect) {
    struct Case {
        const char* tap;
        std::string_view key;
        int stored;
        float music, effects;  // how loud each is heard afterwards
        std::function<void(GameRun&)> more;
    };
    const Case cases[] = {
        {"musicSwitch", "music", 0, 0, 1, {}},
        {"effectsSwitch", "effects", 0, 1, 0, {}},
        {"soundOffSwitch", "parentSoundOff", 1, 0, 0,
         [](GameRun& run) {
             EXPECT_FALSE(run.active("sound")) << "the child's sound button is out of the way";
             run.call("MainMenuButton", "Enable_Sound");  // and the child's own switch cannot undo it
             EXPECT_EQ(heard(run, true), 0);
             EXPECT_EQ(heard(run, false), 0);
         }},
        {"assistSwitch", "assist", 1, 1, 1, {}},
        {"calmSwitch", "calmMotion", 1, 1, 1, [](GameRun& run) { EXPECT_TRUE(run.stage().care().calmMotion); }},
        {"limit20", "playLimit", 20, 1, 1,
         [](GameRun& run) {
             EXPECT_EQ(run.stage().playClock().limitMinutes(), 20);
             EXPECT_EQ(assetOf(run, std::string(kSettings) + "limit20"), "ui/chip_on");
             EXPECT_EQ(assetOf(run, std::string(kSettings) + "limit0"), "ui/chip_off");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tap);
        stage::MemorySettings settings;
        GameRun run(&withSound(settings));
        run.enter("Scene1");
        openPanel(run);
        EXPECT_EQ(heard(run, true), 1);
        EXPECT_EQ(heard(run, false), 1);
        tapSetting(run, c.tap);
        EXPECT_EQ(settings.getInt(c.key), c.stored);
        EXPECT_EQ(heard(run, true), c.music);
        EXPECT_EQ(heard(run, false), c.effects);
        if (std::string_view(c.tap).ends_with("Switch")) {
            const bool on = c.stored != 0;
            EXPECT_EQ(assetOf(run, std::string(kSettings) + c.tap), on ? "ui/switch_on" : "ui/switch_off");
            tapSetting(run, c.tap);  // and back
            EXPECT_EQ(settings.getInt(c.key), on ? 0 : 1);
            tapSetting(run, c.tap);
        }
        if (c.more) c.more(run);
        EXPECT_EQ(run.errors(), flow_test::kNoErrors);
    }
}

// Every setting is kept in the store on disk: the next launch, splash and all, obeys it and
// the panel shows it. The splash turns "sounds" on as it always does; the parent's wins.
TEST(ParentsPanel, EachSettingSurvivesARestart) {
    testing_support::TempDir dir("parents");
    // One launch of the game on the store in `dir`, from the splash to the menu.
    struct Launch {
        stage::Logger log;
        std::unique_ptr<stage::SqliteSettings> store;
        std::unique_ptr<GameRun> run;
        explicit Launch(const std::filesystem::path& dir)
            : store(stage::SqliteSettings::open(dir, log)), run(std::make_unique<GameRun>(store.get())) {
            run->runner().start(0);
            run->runner().runFor(3.2);
        }
    };
    {
        Launch first(dir.path());
        GameRun& run = *first.run;
        ASSERT_EQ(run.scene(), "Scene1");
        openPanel(run);
        for (const char* s : {"musicSwitch", "effectsSwitch", "soundOffSwitch", "assistSwitch", "calmSwitch"})
            tapSetting(run, s);
        tapSetting(run, "limit30");
    }
    Launch next(dir.path());
    GameRun& run = *next.run;
    const auto& store = next.store;
    ASSERT_EQ(run.scene(), "Scene1");
    EXPECT_EQ(store->getInt("sounds"), 1);
    const stage::Care& care = run.stage().care();
    EXPECT_FALSE(care.music);
    EXPECT_FALSE(care.effects);
    EXPECT_TRUE(care.soundKeptOff);
    EXPECT_TRUE(care.calmMotion);
    EXPECT_EQ(run.stage().playClock().limitMinutes(), 30);
    EXPECT_EQ(store->getInt("assist"), 1);
    EXPECT_EQ(heard(run, true), 0);
    EXPECT_FALSE(run.active("sound"));
    openPanel(run);
    for (const char* s : {"musicSwitch", "effectsSwitch"}) EXPECT_EQ(assetOf(run, std::string(kSettings) + s), "ui/switch_off");
    for (const char* s : {"soundOffSwitch", "assistSwitch", "calmSwitch"})
        EXPECT_EQ(assetOf(run, std::string(kSettings) + s), "ui/switch_on");
    EXPECT_EQ(assetOf(run, std::string(kSettings) + "limit30"), "ui/chip_on");
}

// Ten minutes of game time run out in the middle of mixing: the child finishes the jelly's
// mixing, and where the moulding would come, the goodbye comes, then the rest, which the
// back key and a restart of the game do not leave; the gate does.
TEST(PlayLimit, EndsPlayAfterTheSceneUnderWayAndRestsUntilAGrownUpComes) {
    stage::MemorySettings settings;
    settings.setInt("playLimit", 10);
    {
        GameRun run(&withSound(settings));
        run.enter("jelly");
        run.runner().runFor(9 * 60);
        run.call("jelly", "next");  // finished in time: on to the moulding
        run.runner().runFor(1.2);
        ASSERT_EQ(run.scene(), "jellymoulding");
        run.runner().runFor(61);  // the limit passes in the moulding
        EXPECT_EQ(run.scene(), "jellymoulding");
        run.call("jellymoulding", "next");
        run.runner().runFor(1.2);
        ASSERT_EQ(run.scene(), "rest");
        EXPECT_TRUE(run.logged("care: play time is over"));
        EXPECT_EQ(settings.getInt("resting"), 1);
        // Goodbye: the calm picture and the lullaby; the music rests.
        EXPECT_TRUE(run.active("picture"));
        EXPECT_NE(run.object("goodbye")->sound->state, stage::SoundSource::State::Stopped);
        EXPECT_EQ(run.object("BGS")->sound->state, stage::SoundSource::State::Stopped);
        EXPECT_FALSE(run.active("grownUps"));
        run.runner().runFor(5);
        EXPECT_TRUE(run.active("grownUps"));
        run.backFrames(90);  // a long press walks back nowhere
        run.runner().steps(3);
        EXPECT_EQ(run.scene(), "rest");
        EXPECT_EQ(run.errors(), flow_test::kNoErrors);
    }
    // The game killed and started again: still resting, straight after the splash.
    GameRun run(&settings);
    run.runner().start(0);
    run.runner().runFor(0.2);
    ASSERT_EQ(run.scene(), "rest");
    run.runner().runFor(6);
    run.tap("grownUps");
    ASSERT_TRUE(AnswerGate(run.runner()));
    run.runner().steps(2);
    EXPECT_EQ(run.scene(), "Scene1");
    EXPECT_EQ(settings.getInt("resting"), 0);
    // A whole play time again from here.
    run.runner().runFor(9.9 * 60);
    run.load("selection");
    EXPECT_EQ(run.scene(), "selection");
}

// A child who never finishes the scene under way (the menu waits for ever) is sent to rest
// once the grace is over; a limit set later counts from when it is set.
TEST(PlayLimit, AnUnfinishedSceneEndsAfterItsGraceAndANewLimitCountsFromNow) {
    stage::MemorySettings settings;
    GameRun run(&withSound(settings));
    run.enter("Scene1");
    run.runner().runFor(8 * 60);
    openPanel(run);
    tapSetting(run, "limit10");
    run.tap(std::string(kPanel) + "/parentsClose");
    run.runner().runFor(10 * 60 + stage::care::kFinishGrace - 5);
    EXPECT_EQ(run.scene(), "Scene1");
    run.runner().runFor(6);
    EXPECT_EQ(run.scene(), "rest");
}

TEST(ParentsPanel, PrivacyPageShowsTheTextFileAndScrolls) {
    stage::MemorySettings settings;
    GameRun run(&withSound(settings));
    run.enter("Scene1");
    openPanel(run);
    tapSetting(run, "parentsPrivacy");
    const std::string page = "parents/parentsPanel/privacy/page";
    ASSERT_TRUE(run.active(page));
    EXPECT_FALSE(run.active(std::string(kPanel) + "/settings"));
    std::vector<std::string> lines;
    for (stage::ObjectId id : run.stage().sceneObjects())
        if (run.stage().pathOf(id) == page + "/line" && run.stage().activeInHierarchy(id))
            lines.push_back(run.stage().object(id)->text->text);
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(lines.front(), "Sweet Lab and your child's privacy");
    const stage::ScrollArea& area = *run.object(page)->scroll;
    EXPECT_GT(area.contentSize.y, area.viewSize.y * 2) << "a long page: the finger scrolls it";
    const stage::Vec3 at = run.stage().worldPosition(run.stage().findPath(page));
    run.runner().press(at);
    for (int i = 1; i <= 20; ++i) {
        run.runner().move({at.x, at.y + 0.15f * float(i), 0});
        run.runner().step();
    }
    run.runner().release();
    run.runner().runFor(1);
    EXPECT_LT(area.vertical, 0.95f);
    run.tap("parents/parentsPanel/privacy/privacyBack");
    EXPECT_TRUE(run.active(std::string(kPanel) + "/settings"));
    // The back key closes the panel and opens none of the menu's dialogs.
    run.backPress();
    EXPECT_FALSE(run.active(kPanel));
    EXPECT_FALSE(run.active("ratePanel"));
    EXPECT_FALSE(run.active("exitPanel"));
}

TEST(ParentsPanel, PrivacyTextWrapsAtItsWidthAndKeepsItsParagraphs) {
    EXPECT_EQ(game::WrapText("one two three four", 9), "one two\nthree\nfour");
    EXPECT_EQ(game::WrapText("Title\n\nA para\r\ngraph", 20), "Title\n\nA para\ngraph");
    EXPECT_EQ(game::WrapText("unbreakably", 4), "unbreakably");
}

// At every screen shape the whole panel, both of its pages, stands on the screen.
TEST(ParentsPanel, StandsWhollyOnEveryScreenShape) {
    const stage::Vec2 shapes[] = {{1024, 768}, {1280, 800}, {1280, 720}, {2400, 1080}, {2520, 1080}};
    for (const stage::Vec2 px : shapes) {
        SCOPED_TRACE(std::to_string(int(px.x)) + "x" + std::to_string(int(px.y)));
        stage::MemorySettings settings;
        GameRun run(&withSound(settings));
        run.services().screen = px;
        run.enter("Scene1");
        openPanel(run);
        const float halfH = stage::Stage::kCameraHalfHeight, halfW = halfH * px.x / px.y;
        for (const char* page : {"parentsClose", "settings/parentsRate", "privacy/privacyBack"}) {
            if (std::string_view(page).starts_with("privacy")) tapSetting(run, "parentsPrivacy");
            for (stage::ObjectId id : run.stage().sceneObjects()) {
                const stage::Object* o = run.stage().object(id);
                if (!run.stage().activeInHierarchy(id) || !(o->button || o->text || o->sprite)) continue;
                if (!run.stage().pathOf(id).starts_with(kPanel) || run.stage().pathOf(id).ends_with("/dim")) continue;
                const stage::Rect b = run.stage().spriteBounds(id);
                if (b.minX == b.maxX) continue;  // a label: its button or row is checked
                EXPECT_TRUE(b.minX >= -halfW && b.maxX <= halfW && b.minY >= -halfH && b.maxY <= halfH)
                    << run.stage().pathOf(id);
            }
        }
    }
}

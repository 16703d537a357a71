// Replay files: the parser's table of good and bad lines, and the player driving a
// tiny stage frame by frame.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

#include "stage/record/dump.h"
#include "stage/record/replay.h"
#include "stage/core/runner.h"
#include "support/temp_dir.h"

namespace {

using stage::ReplayEvent;
using Kind = ReplayEvent::Kind;

// ---- parser ----------------------------------------------------------------------

TEST(ReplayParse, GoodLines) {
    const auto events = stage::ParseReplay(
        "# comment line\n"
        "\n"
        "0 down 1 -2   # trailing comment\n"
        "0.25 move 1.5 -2\n"
        "1 up\n"
        "2 tap 0 0\n"
        "0 tap-object play\n"
        "1 drag -1 -1 2 3 0.5\n"
        "0 drag-object mixer 4 -1 1.5\n"
        "0 drag-object-to jar fridge 2\n"
        "0 hold-object pipe 3\n"
        "0 press-object pipe2\n"
        "0 move-to-object candy 1.5\n"
        "0 back 0.2\n"
        "3 dump out/state.json\n"
        "3 screenshot shot.png\n"
        "wait-scene jelly\n"
        "wait-visible f1 2.5\n"
        "wait-button play 4\n"
        "9 quit\n",
        "good.replay");
    // Twenty lines go in, and the comment and the blank one yield no event, so event k stems from
    // line k + 3 of the text. The indexes below rest on this: a line added in the middle shifts
    // them.
    ASSERT_EQ(events.size(), 18u);
    EXPECT_EQ(events[0].kind, Kind::Down);
    EXPECT_EQ(events[0].place, "good.replay:3");
    EXPECT_FLOAT_EQ(events[0].from.y, -2);
    EXPECT_DOUBLE_EQ(events[1].time, 0.25);
    EXPECT_EQ(events[4].name, "play");
    // In "1 drag -1 -1 2 3 0.5" the first pair is the start, the second pair the end, and the last
    // number the length in seconds.
    EXPECT_FLOAT_EQ(events[5].to.y, 3);
    EXPECT_DOUBLE_EQ(events[5].seconds, 0.5);
    EXPECT_EQ(events[6].name, "mixer");
    EXPECT_FLOAT_EQ(events[6].to.x, 4);
    EXPECT_EQ(events[7].target, "fridge");
    EXPECT_DOUBLE_EQ(events[8].seconds, 3);
    EXPECT_EQ(events[9].kind, Kind::PressObject);
    EXPECT_EQ(events[9].name, "pipe2");
    EXPECT_EQ(events[10].name, "candy");
    EXPECT_DOUBLE_EQ(events[10].seconds, 1.5);
    EXPECT_EQ(events[12].file, "out/state.json");
    EXPECT_EQ(events[14].kind, Kind::WaitScene);
    // A wait line without a number of its own takes the default timeout; the line after it writes
    // out 2.5.
    EXPECT_DOUBLE_EQ(events[14].timeout, ReplayEvent::kDefaultTimeout);
    EXPECT_DOUBLE_EQ(events[15].timeout, 2.5);
    EXPECT_EQ(events[16].kind, Kind::WaitButton);
    EXPECT_EQ(events[17].kind, Kind::Quit);
}

TEST(ReplayParse, BadLinesNameFileLineAndFault) {
    // expect is searched for within the message, so some rows stop early and leave the rest of the
    // wording free.
    struct Case { const char* text; const char* expect; };
    // The good first line of the first row shows that the reported number is that of the faulty
    // line. The words nan and inf are tried because the C number readers accept them, while times,
    // lengths and coordinates here must be finite. "1e" is a number cut short.
    const Case cases[] = {
        {"0 tap 1 2\nfly 1 2\n", "bad.replay:2: expected a time or a wait line, got \"fly\""},
        {"0 wobble 1\n", "bad.replay:1: unknown event \"wobble\""},
        {"0.5\n", "bad.replay:1: no event after the time"},
        {"-1 up\n", "bad.replay:1: negative time"},
        {"0 tap 1\n", "bad.replay:1: \"tap\" takes 2 argument(s)"},
        {"0 tap 1 2 3\n", "bad.replay:1: \"tap\" takes 2"},
        {"0 tap 1 x\n", "bad.replay:1: \"tap\": \"x\" is not a number"},
        {"0 drag-object mixer 1 2\n", "bad.replay:1: \"drag-object\" takes 4"},
        {"0 hold-object pipe -1\n", "bad.replay:1: negative length"},
        {"# ok\n\nwait-scene\n", "bad.replay:3: \"wait-scene\" takes 1 or 2"},
        {"wait-visible f1 soon\n", "bad.replay:1: timeout \"soon\" is not a positive number"},
        {"wait-button play 0\n", "bad.replay:1: timeout \"0\""},
        {"0 up now\n", "bad.replay:1: \"up\" takes 0"},
        {"1e 2 3\n", "bad.replay:1: expected a time"},
        {"nan up\n", "bad.replay:1: expected a time"},
        {"0 drag 0 0 inf 1 1\n", "bad.replay:1: \"drag\": \"inf\" is not a number"},
        {"0 hold-object pipe nan\n", "bad.replay:1: \"hold-object\": \"nan\" is not a number"},
        {"wait-scene jelly inf\n", "bad.replay:1: timeout \"inf\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            stage::ParseReplay(c.text, "bad.replay");
            // Reached when the parser returns instead of throwing; without it a bad line that
            // parses would pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const stage::ReplayError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
        }
    }
}

TEST(ReplayParse, MissingFileIsAReplayError) {
    EXPECT_THROW(stage::LoadReplay("/nonexistent/none.replay"), stage::ReplayError);
}

// A folder would play as an empty replay, a pipe or a device would block or never end.
TEST(ReplayParse, WhatIsNotAPlainFileIsRefused) {
    testing_support::TempDir dir("replay");
    const auto fifo = dir.path() / "pipe.replay";
    // Opening a pipe to read waits until someone opens it to write, and nobody does so here. A
    // loader that opened the file before looking at its kind would hang this test instead of
    // failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string file, says;
    } cases[] = {
        {dir.path().string(), ":0: is a folder, not a replay file"},
        {fifo.string(), ":0: is a pipe, not a replay file"},
        {"/dev/zero", "/dev/zero:0: is a device or other special file"},
        {"/nonexistent/none.replay", "/nonexistent/none.replay:0: no such replay file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            stage::LoadReplay(c.file);
            ADD_FAILURE() << "no error";
        } catch (const stage::ReplayError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// ---- player ----------------------------------------------------------------------

// Records what its object's touch area saw, in world units.
class Probe final : public stage::Script {
public:
    struct Press { double time; stage::Vec3 at; };
    std::vector<Press> begins, ends;
    std::vector<stage::Vec3> path;
    void OnPressBegin() override { begins.push_back({Time(), world()}); }
    // Because the object moves along with the pointer, it stays where the press ended, and a later
    // hold-object finds it there.
    void OnPressMove() override {
        path.push_back(world());
        SetPosition(object(), path.back());  // follows, as a dragged sweet does
    }
    void OnPressEnd() override { ends.push_back({Time(), world()}); }

private:
    // Brings the pointer from screen into world coordinates, the units in which the replay texts
    // give their points, so expected values can be read straight from the text.
    stage::Vec3 world() const {
        stage::Vec2 p = PointerPosition();
        return ScreenToWorld(p.x, p.y, 0);
    }
};

// Gives each test a runner of its own with two scenes built alike: "one" has the box at (2, 1),
// "two" has it at (-2, 0). play() turns a replay text into steps of the stage, and the Probe on
// the box tells what arrived there.
class ReplayPlayerTest : public ::testing::Test {
protected:
    ReplayPlayerTest() {
        stage::Runner::Options o;
        // The scenes refer to the script by its name, so the name has to be known before start
        // builds the first scene.
        o.registerScripts = [](stage::ScriptRegistry& r) { r.add<Probe>("Probe"); };
        runner_ = std::make_unique<stage::Runner>(o);
        // A square of one unit: the box at (2, 1) spans 1.5 to 2.5 across and 0.5 to 1.5 upwards,
        // which the dump test relies on.
        runner_->assets().addSprite("box", {1, 1});
        runner_->content().addScene(scene("one", {2, 1}));
        // Scenes are numbered in the order they are added: "one" is 0, which start loads below,
        // and "two" is 1.
        runner_->content().addScene(scene("two", {-2, 0}));
        runner_->start(0);
    }

    static stage::SceneDef scene(const std::string& name, stage::Vec3 boxAt) {
        stage::SceneDef s;
        s.name = name;
        stage::ObjectDef box;
        box.name = "box";
        box.position = boxAt;
        box.sprite = stage::SpriteRenderer{};
        box.sprite->asset = "box";
        box.touch = stage::TouchArea{};
        box.scripts.push_back({"Probe", {}, true, {}});
        stage::ObjectDef target;
        target.name = "target";
        target.position = {-3, -2, 0};
        target.sprite = stage::SpriteRenderer{};
        target.sprite->asset = "box";
        target.button = stage::TapButton{};
        // The button is there but off, so a wait-button on it times out and a dump shows it as
        // false, not null.
        target.button->on = false;
        s.objects = {box, target};
        return s;
    }

    // Steps until the player is done (or fails); the actions of every frame are kept.
    stage::ReplayPlayer::Actions play(const std::string& text, int maxFrames = 2000) {
        stage::ReplayPlayer player(stage::ParseReplay(text, "t.replay"));
        stage::ReplayPlayer::Actions all;
        // The limit ends the loop for a player that does not finish. Running into it sets neither
        // failure nor quit, so tests also look at what the probe saw.
        for (int i = 0; i < maxFrames && !player.finished(); ++i) {
            stage::ReplayPlayer::Actions act;
            // The player sees the stage as the last step left it, and its input goes into the step
            // that follows. A dump noted here therefore carries the time before that step.
            stage::InputFrame in = player.next(stage(), act);
            // Adds 1 for a frame with back held down. The sum is not reset by play(), so it runs
            // on over several plays in one test.
            backFrames += in.backDown;
            for (auto& f : act.dumps) all.dumps.push_back(f + "@" + std::to_string(stage().time()));
            for (auto& f : act.screenshots) all.screenshots.push_back(f);
            // Leaves before the step, so the frame that fails or quits does not move the clock on.
            if (act.failure) { all.failure = act.failure; break; }
            if (act.quit) { all.quit = true; break; }
            stage().setInput(in);
            stage().step(stage::Runner::kStep);
        }
        return all;
    }

    stage::Stage& stage() { return runner_->stage(); }
    // Looked up on each call, because loading another scene brings another Probe with empty
    // records. The current scene must have one, as the result is dereferenced at once.
    Probe& probe() { return *dynamic_cast<Probe*>(stage().findScript("Probe")); }

    std::unique_ptr<stage::Runner> runner_;
    int backFrames = 0;
};

TEST_F(ReplayPlayerTest, TapObjectPressesTheSpriteCentreForOneFrame) {
    auto act = play("0.5 tap-object box\n");
    ASSERT_FALSE(act.failure) << *act.failure;
    ASSERT_EQ(probe().begins.size(), 1u);
    ASSERT_EQ(probe().ends.size(), 1u);
    EXPECT_NEAR(probe().begins[0].at.x, 2, 1e-3);
    EXPECT_NEAR(probe().begins[0].at.y, 1, 1e-3);
    // A press can come no finer than the frames do; 1.5 steps leave room for the next frame and
    // for rounding.
    EXPECT_NEAR(probe().begins[0].time, 0.5, 1.5 * stage::Runner::kStep);
    EXPECT_NEAR(probe().ends[0].time - probe().begins[0].time, stage::Runner::kStep, 1e-6);
}

TEST_F(ReplayPlayerTest, DragEndsPressedOnTheEndPointThenLetsGo) {
    auto act = play("0 drag-object box -1 -3 0.5\n");
    ASSERT_FALSE(act.failure) << *act.failure;
    ASSERT_EQ(probe().ends.size(), 1u);
    EXPECT_NEAR(probe().ends[0].at.x, -1, 1e-3);
    EXPECT_NEAR(probe().ends[0].at.y, -3, 1e-3);
    EXPECT_NEAR(stage().worldPosition(stage().find("box")).x, -1, 1e-3);
    // The path moves steadily from the start towards the end: no jumps back.
    ASSERT_GE(probe().path.size(), 25u);
    // The drag runs from x 2 to x -1, so x may not grow from one point to the next. The 1e-4 takes
    // up rounding between screen and world.
    for (size_t i = 1; i < probe().path.size(); ++i) EXPECT_LE(probe().path[i].x, probe().path[i - 1].x + 1e-4);
    // The pointer spends one more frame pressed on the end point, so the release comes a step
    // after the 0.5 s of the drag.
    EXPECT_NEAR(probe().ends[0].time, 0.5 + stage::Runner::kStep, 1.5 * stage::Runner::kStep);
}

TEST_F(ReplayPlayerTest, DragObjectToEndsOnTheTargetCentre) {
    auto act = play("0 drag-object-to box target 0.3\n");
    ASSERT_FALSE(act.failure) << *act.failure;
    EXPECT_NEAR(probe().ends.at(0).at.x, -3, 1e-3);
    EXPECT_NEAR(probe().ends.at(0).at.y, -2, 1e-3);
}

TEST_F(ReplayPlayerTest, RawDownMoveUpAndHold) {
    // The last line asks for 0.1 s, which has long passed when the up at 0.4 s is done. Lines run
    // in the order of the text, so the hold comes after the up and does not cut into the first
    // press.
    auto act = play("0 down 2 1\n0.2 move 0 0\n0.4 up\n0.1 hold-object box 0.5\n");
    ASSERT_FALSE(act.failure) << *act.failure;
    ASSERT_EQ(probe().begins.size(), 2u);
    EXPECT_NEAR(probe().ends[0].at.x, 0, 1e-3);
    // The hold starts where the box now is (the probe followed the pointer) and stays put.
    EXPECT_NEAR(probe().begins[1].at.x, 0, 1e-3);
    // Like a drag, a hold lets go one step after its length.
    EXPECT_NEAR(probe().ends[1].time - probe().begins[1].time, 0.5 + stage::Runner::kStep, 1.5 * stage::Runner::kStep);
}

// A press that stays down: it glides to another object, waits may pass while it is held,
// and only `up` lets go, where the glide ended.
TEST_F(ReplayPlayerTest, PressObjectStaysDownThroughAGlideAndAWaitUntilUp) {
    // Times count from the start: pressed at 0.2 s, there at 0.7 s, the wait holds at 1 s.
    auto act = play("0.2 press-object box\n0 move-to-object target 0.5\n1 dump held.json\n"
                    "wait-visible target 1\n0.3 up\n");
    ASSERT_FALSE(act.failure) << *act.failure;
    // One begin and one end: the glide, the dump and the wait did not let go in between.
    ASSERT_EQ(probe().begins.size(), 1u);
    ASSERT_EQ(probe().ends.size(), 1u);
    EXPECT_NEAR(probe().begins[0].at.x, 2, 1e-3);
    EXPECT_NEAR(probe().ends[0].at.x, -3, 1e-3);
    EXPECT_NEAR(probe().ends[0].at.y, -2, 1e-3);
    // The wait that holds at 1 s starts the count anew, so the up falls at 1.3 s, and 1.3 - 0.2 =
    // 1.1. Several times are rounded to frames on the way, hence the wider tolerance.
    EXPECT_NEAR(probe().ends[0].time - probe().begins[0].time, 1.1, 2.5 * stage::Runner::kStep);
    for (size_t i = 1; i < probe().path.size(); ++i) EXPECT_LE(probe().path[i].x, probe().path[i - 1].x + 1e-4);
    EXPECT_EQ(act.dumps.size(), 1u);
}

TEST_F(ReplayPlayerTest, TimesCountFromTheLastWaitThatHeld) {
    // The scene changes at 1 s; the tap comes 0.5 s after the wait saw it.
    stage().requestLoad(1);
    // The load is only a request until a step carries it out. loadedAt is thus the time at which
    // the player first looks, finds "two" loaded and starts counting.
    stage().step(stage::Runner::kStep);
    const double loadedAt = stage().time();
    auto act = play("wait-scene two 1\n0.5 tap -2 0\n0.5 dump d.json\n");
    ASSERT_FALSE(act.failure) << *act.failure;
    // probe() now gives the one in "two", whose box lies under the tap at (-2, 0).
    ASSERT_EQ(probe().begins.size(), 1u);
    EXPECT_NEAR(probe().begins[0].time, loadedAt + 0.5, 1.5 * stage::Runner::kStep);
    ASSERT_EQ(act.dumps.size(), 1u);
}

TEST_F(ReplayPlayerTest, WaitsThatNeverHoldFailNamingTheLine) {
    struct Case { const char* text; const char* expect; };
    const Case cases[] = {
        {"0 tap 0 0\nwait-scene nowhere 0.5\n", "t.replay:2: wait-scene nowhere timed out after 0.5 s"},
        {"wait-visible ghost 0.2\n", "t.replay:1: wait-visible ghost timed out"},
        {"wait-button target 0.2\n", "t.replay:1: wait-button target timed out"},  // its button is off
        {"0 tap-object ghost\n", "t.replay:1: no active object \"ghost\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The player is new for each row but the stage is shared, so its clock has already moved
        // on when a later row starts.
        auto act = play(c.text);
        ASSERT_TRUE(act.failure);
        EXPECT_NE(act.failure->find(c.expect), std::string::npos) << *act.failure;
    }
}

TEST_F(ReplayPlayerTest, WaitThatAlreadyHoldsGoesOnAtOnce) {
    auto act = play("wait-scene one 0.1\nwait-visible box 0.1\n0 quit\n");
    EXPECT_FALSE(act.failure);
    EXPECT_TRUE(act.quit);
    // Less than the 0.1 s that either wait may take, so neither can have run to its limit.
    EXPECT_LT(stage().time(), 0.05);
}

TEST_F(ReplayPlayerTest, BackIsHeldForItsLengthAndCapturesComeInOrder) {
    auto act = play("0 back 0.5\n1 screenshot a.png\n0 dump b.json\n");
    // At 60 steps a second 0.5 s makes 30 frames; one more or less is left to rounding.
    EXPECT_NEAR(backFrames, 30, 1);
    EXPECT_EQ(act.screenshots, std::vector<std::string>{"a.png"});
    // The dump's time of 0 has passed when its line comes up after the screenshot at 1 s; it is
    // still taken, not dropped.
    ASSERT_EQ(act.dumps.size(), 1u);
    // play() appends "@" and the time to the name, so the comparison stops after the seven
    // characters of "b.json@".
    EXPECT_EQ(act.dumps[0].substr(0, 7), "b.json@");
}

// ---- dump ------------------------------------------------------------------------

TEST(Json, QuoteEscapesWhatJsonNeeds) {
    // Quote, backslash, newline and tab have short escapes in JSON; the control character 1 has
    // none and is written as a four-digit code.
    EXPECT_EQ(stage::JsonQuote("a\"b\\c\n\t\x01"), "\"a\\\"b\\\\c\\n\\t\\u0001\"");
    EXPECT_EQ(stage::JsonQuote("crème"), "\"crème\"");
    EXPECT_EQ(stage::JsonQuote("\xf0\x9f\x8d\xac sweet"), "\"\xf0\x9f\x8d\xac sweet\"");
    // Bytes that are no UTF-8 (a stray one, a cut-off, an overlong, a surrogate) become U+FFFD.
    EXPECT_EQ(stage::JsonQuote("a\xff" "b\xc3"), "\"a\\ufffdb\\ufffd\"");
    // Each bad byte gets a mark of its own: two for the overlong pair and three for the surrogate
    // make five.
    EXPECT_EQ(stage::JsonQuote("\xc0\xaf" "\xed\xa0\x80"), "\"\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\"");
    // JSON has no way to write NaN, and a bare nan would make the whole dump unreadable to a
    // parser.
    EXPECT_EQ(stage::JsonNumber(std::nan("")), "null");
    EXPECT_EQ(stage::JsonNumber(-0.0), "0");
    EXPECT_EQ(stage::JsonNumber(0.25), "0.25");
}

TEST_F(ReplayPlayerTest, DumpShowsSceneObjectsPartsAndSettings) {
    stage().settings().setInt("sounds", 1);
    stage().settings().setString("ObjectToFind", "lock \"3\"");
    stage().settings().setString("filled", std::string(5'000'000, 'f'));  // by something else
    // The hook is set without naming a stage, so it would outlast the one of this test; it is
    // emptied again once the dump is made.
    stage::SetGameManagerJson([] { return std::string(R"({"eye":null})"); });
    // A sound asked to play after a delay is not playing yet, as IsSoundPlaying says.
    stage::SoundSource& sound = stage().object(stage().find("target"))->sound.emplace();
    sound.state = stage::SoundSource::State::Scheduled;
    stage().setMasterVolume(0);
    stage().log().info("a line of the log");
    const std::string dump = stage::DumpState(stage());
    stage::SetGameManagerJson({});
    // null means that the object lacks the part, false that it has the part but off or idle: the
    // box has no button, while the target's is off and its sound merely scheduled. Bounds are the
    // position give or take half the sprite size, so the target at x -3 spans -3.5 to -2.5.
    for (const char* part :
         {R"("scene":{"index":0,"name":"one"})", R"("name":"box")", R"("position":[2,1,0])",
          R"("bounds":[1.5,0.5,2.5,1.5])", R"("bounds":[-3.5,-2.5,-2.5,-1.5])", R"("button":null)",
          R"("button":false)", R"("collider":true)", R"("soundPlaying":null)", R"("soundPlaying":false)",
          R"("particlesPlaying":null)", R"("class":"Probe")", R"("kept":[])", R"("sounds":1)",
          R"("ObjectToFind":"lock \"3\"")", R"("gameManager":{"eye":null})", R"("timeScale":1)",
          R"("masterVolume":0)", R"("a line of the log")", "ffff... (5000000 bytes)\""})
        EXPECT_NE(dump.find(part), std::string::npos) << part << "\n" << dump.substr(0, 4000);
    // The stored text alone is 50 times this limit, so a dump that wrote it in full could not
    // pass.
    EXPECT_LT(dump.size(), 100'000u) << "a stored text is shown by its head";
}

// A line written every frame for minutes (a held drag) keeps only the recent window in
// memory and in dumps; the sinks (stderr, the log file) still get every line.
TEST_F(ReplayPlayerTest, TheLogKeepsARecentWindowWhileItsSinksGetEveryLine) {
    size_t streamed = 0;
    stage().log().addSink([&](stage::Logger::Level, std::string_view) { ++streamed; });
    // Three windows' worth of lines, so the first two thirds must have been dropped, along with
    // anything logged before.
    const size_t n = 3 * stage::Logger::kRecentLines;
    for (size_t i = 0; i < n; ++i) stage().log().info("in drage " + std::to_string(i));
    EXPECT_EQ(streamed, n);
    const auto& kept = stage().log().lines();
    ASSERT_EQ(kept.size(), stage::Logger::kRecentLines);
    // Numbering starts at 0, so the oldest line kept is n - kRecentLines, which is twice
    // kRecentLines.
    EXPECT_EQ(kept.front().text, "in drage " + std::to_string(n - stage::Logger::kRecentLines));
    EXPECT_EQ(kept.back().text, "in drage " + std::to_string(n - 1));
    const std::string dump = stage::DumpState(stage());
    // The quotes are part of the search, so it matches a whole logged text and not the start of a
    // longer one.
    EXPECT_EQ(dump.find("\"in drage 0\""), std::string::npos);
    EXPECT_NE(dump.find("\"in drage " + std::to_string(n - 1) + "\""), std::string::npos);
}

}  // namespace

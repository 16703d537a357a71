// Scripts on the stage: timed sequences, delayed calls, calls by name, authored fields.
#include <cmath>
#include <functional>

#include "support/support.h"

using namespace stage;
using namespace testing_support;  // Def, the journal and its checks

namespace {

// One list shared by the Timer objects and the tests, made on first use. It outlives scenes and
// tests, so SetUp empties it, and tests with two parts clear it in between.
std::vector<double>& Times() {
    static std::vector<double> t;
    return t;
}

// Sequences of every shape the tests need, started by operation name.
class Timer : public Script {
public:
    void chain() { StartSequence(waits({0.5, 3, 1, 1})); }
    void zero() { StartSequence(waits({0})); }
    void frames() { StartSequence(frameThenWait()); }
    void forever() { StartSequence(ticking()); }
    // The call is booked by name, so it depends on "ping" being listed in Describe.
    void later() { CallLater("ping", 0.5); }
    void laterNow() { CallLater("ping", 0); }
    // Leaves two traces: the time for tests of due times, and the note for tests that just ask
    // whether the call came.
    void ping() { Times().push_back(Time()); Note("ping"); }
    void selfDestroy() { StartSequence(destroyOwn()); }
    void selfOff() { StartSequence(switchOwnOff()); }
    void nested() { StartSequence(outer()); }

    // Ties names to methods. A method can be reached by name only through its entry here, so a new
    // sequence needs one before run() can start it.
    static void Describe(ScriptClass<Timer>& c) {
        c.op("chain", &Timer::chain).op("zero", &Timer::zero).op("frames", &Timer::frames)
            .op("forever", &Timer::forever).op("later", &Timer::later).op("laterNow", &Timer::laterNow)
            .op("ping", &Timer::ping).op("selfDestroy", &Timer::selfDestroy).op("selfOff", &Timer::selfOff)
            .op("nested", &Timer::nested);
    }

private:
    // The list has to come by value: a coroutine copies its parameters into its own frame, and
    // this one is still read after the caller's temporary is gone. A reference would dangle after
    // the first wait. It leaves one time more than there are waits.
    Sequence waits(std::vector<double> list) {
        Times().push_back(Time());
        for (double w : list) {
            co_await Wait(w);
            Times().push_back(Time());
        }
    }
    Sequence frameThenWait() {
        Times().push_back(Time());
        co_await NextFrame();
        Times().push_back(Time());
        co_await Wait(0.25);
        Times().push_back(Time());
    }
    // Has no end of its own, so it ticks until the stage drops it. That makes it the measure for
    // what ends a sequence.
    Sequence ticking() {
        for (;;) {
            co_await Wait(0.1);
            Note("tick");
        }
    }
    // The ticking sequence is started first, so two of them must end with the object. The object
    // lives until the frame ends, hence the first note is still written, while the code after the
    // wait is not reached.
    Sequence destroyOwn() {
        StartSequence(ticking());
        DestroyObject(object());
        Note("destroy asked");
        co_await Wait(0.1);
        Note("after destroy");
    }
    // Switching off does not cut the running code short: it goes on to its next co_await and is
    // not resumed from there.
    Sequence switchOwnOff() {
        co_await Wait(0.1);
        SetActive(object(), false);
        Note("switched off");
        co_await Wait(0.1);
        Note("after off");
    }
    Sequence outer() {
        Note("outer begins");
        StartSequence(inner());
        Note("outer goes on");
        // Longer than the wait in inner(), which therefore ends first although it was started
        // second.
        co_await Wait(0.2);
        Note("outer ends");
    }
    Sequence inner() {
        Note("inner begins");
        co_await Wait(0.1);
        Note("inner ends");
    }
};

// Another class on the same object, to see SendByName reach every script.
class Echo : public Script {
public:
    // Shares the operation name with Timer but not the note, so the journal tells which of the two
    // was reached.
    void ping() { Note("echo ping"); }
    void show(const std::string& arg) { Note("show " + arg); }
    // One method takes a text and the other nothing. Nothing here says so, so the registry has to
    // learn it from the types of the methods.
    static void Describe(ScriptClass<Echo>& c) { c.op("ping", &Echo::ping).op("show", &Echo::show); }
};

// Has a field for each type that the tests read from authored values. They are set from outside,
// through the setters that Describe binds to their names.
class Fields : public Script {
public:
    bool b = false;
    int i = 0;
    float f = 0;
    double d = 0;
    std::string s;
    Vec3 v;
    Color c;
    ObjectId panel;
    std::vector<ObjectId> buttons;
    std::vector<std::string> names;
    static void Describe(ScriptClass<Fields>& k) {
        k.field("b", &Fields::b).field("i", &Fields::i).field("f", &Fields::f).field("d", &Fields::d)
            .field("s", &Fields::s).field("v", &Fields::v).field("c", &Fields::c).field("panel", &Fields::panel)
            .field("buttons", &Fields::buttons).field("names", &Fields::names);
    }
};

class ScriptTest : public testing_support::StageTest {
protected:
    void registerScripts(ScriptRegistry& r) override {
        r.add<Timer>("Timer");
        r.add<Echo>("Echo");
        r.add<Fields>("Fields");
    }
    // The scenes must be added before start, which loads number 0. The step after it lets the
    // tests begin on a stage that has already run a frame.
    void SetUp() override {
        Times().clear();
        // Timer has to come first, as timer() takes scripts[0].
        addScene("one", {Def("t").script("Timer").script("Echo")});
        addScene("two", {Def("other")});
        runner().start(0);
        runner().step();
    }
    // Fetched by name on each call, since a reloaded scene has a new "t" and a reference kept from
    // before could dangle.
    Script& timer() { return *obj("t")->scripts[0]; }
    void run(std::string_view op) { stage().invoke(timer(), op); }
};

// Has to match the length of a runner step, as the bounds for "the first frame at or after"
// subtract it.
constexpr double kFrame = 1.0 / 60;

TEST_F(ScriptTest, WaitsAddUpFromTheDueTimeNotFromTheResumingFrame) {
    run("chain");
    runner().runFor(6);
    ASSERT_EQ(Times().size(), 5u);
    const double t0 = Times()[0];
    // Running sums of the waits 0.5, 3, 1 and 1. If a wait counted from the frame that resumed the
    // one before, each could add up to a frame of delay, and the later bounds could fail.
    const double offsets[] = {0.5, 3.5, 4.5, 5.5};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const double due = t0 + offsets[k];
        // The 1e-9 takes up the rounding that builds up when frame times are summed.
        EXPECT_GE(Times()[k + 1], due - 1e-9);          // never early
        EXPECT_LT(Times()[k + 1] - kFrame, due - 1e-9);  // on the first frame at or after
    }
}

TEST_F(ScriptTest, ASequenceNeverResumesInTheFrameItSuspendedIn) {
    run("zero");
    EXPECT_EQ(Times().size(), 1u);  // ran at once up to its wait
    runner().step();
    ASSERT_EQ(Times().size(), 2u);
    // A wait of 0 still costs exactly one frame.
    EXPECT_NEAR(Times()[1] - Times()[0], kFrame, 1e-12);

    // NextFrame rebases: the next wait counts from the frame it resumed in.
    Times().clear();
    run("frames");
    runner().runFor(0.5);
    ASSERT_EQ(Times().size(), 3u);
    EXPECT_NEAR(Times()[1] - Times()[0], kFrame, 1e-12);
    EXPECT_GE(Times()[2], Times()[1] + 0.25 - 1e-9);
    EXPECT_LT(Times()[2] - kFrame, Times()[1] + 0.25 - 1e-9);
}

TEST_F(ScriptTest, DelayedCallsRunOnTheFirstFrameAtOrAfterTheirDueTime) {
    // later() records no time when it is called, so the start is read from the stage.
    const double t0 = stage().time();
    run("later");
    runner().runFor(1);
    ASSERT_EQ(Times().size(), 1u);
    EXPECT_GE(Times()[0], t0 + 0.5 - 1e-9);
    EXPECT_LT(Times()[0] - kFrame, t0 + 0.5 - 1e-9);

    // Asked for with no delay: not in the same frame, in the next one.
    Times().clear();
    run("laterNow");
    EXPECT_TRUE(Times().empty());
    runner().step();
    EXPECT_EQ(Times().size(), 1u);
}

// How the owner's end (or pause) reaches its sequences and delayed calls.
struct Ending {
    const char* name;
    // Looks its objects up when called, so it acts on those of the current round and not on those
    // present when the table was built.
    std::function<void(Stage&)> act;
    // Expected results. Switching off stops sequences but leaves delayed calls booked; destroying
    // the owner or changing the scene drops both.
    bool sequencesGoOn, delayedCallsRun;
};

TEST_F(ScriptTest, SequencesAndDelayedCallsEndWithTheirOwner) {
    const Ending endings[] = {
        {"scene change", [](Stage& s) { s.requestLoad("two"); }, false, false},
        {"owner destroyed", [](Stage& s) { s.destroy(s.find("t")); }, false, false},
        {"owner switched off", [](Stage& s) { s.setActive(s.find("t"), false); }, false, true},
        {"parent switched off", [](Stage& s) { s.setActive(s.find("p"), false); }, false, true},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        Journal().clear();
        // Brings a fresh "t", as the round before left it gone or switched off.
        stage().requestLoad("one");
        runner().step();
        // Put the timer under a parent so that a switch further up counts too.
        ObjectId p = stage().createObject("p");
        stage().setParent(find("t"), p);
        run("forever");
        stage().invoke(timer(), "later");
        // By 0.25 s the ticks of 0.1 and 0.2 s are in, while the delayed call, due at 0.5 s, is
        // still open. The ending has to fall in between.
        runner().runFor(0.25);
        const size_t ticks = CountNoted("tick");
        ASSERT_GE(ticks, 2u);

        e.act(stage());
        // Long enough to pass the due time of the call and to show further ticks if the sequence
        // were alive.
        runner().runFor(1);
        EXPECT_EQ(CountNoted("tick") > ticks, e.sequencesGoOn);
        EXPECT_EQ(Noted("ping"), e.delayedCallsRun);
    }
}

TEST_F(ScriptTest, SwitchingBackOnDoesNotRestartStoppedSequences) {
    run("forever");
    runner().runFor(0.25);
    stage().setActive(find("t"), false);
    runner().step();
    const size_t ticks = CountNoted("tick");
    // findAny also sees objects that are switched off, as this one is now.
    stage().setActive(stage().findAny("t"), true);
    runner().runFor(1);
    // A sequence still alive would have added about ten ticks in that second.
    EXPECT_EQ(CountNoted("tick"), ticks);
}

TEST_F(ScriptTest, ASequenceMayStartOthersAndEndItsOwnObject) {
    run("nested");
    // Both ran at once up to their first wait, the inner one inside the outer one.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"outer begins", "inner begins", "outer goes on"}));
    runner().runFor(0.5);
    EXPECT_TRUE(Noted("inner ends"));
    EXPECT_TRUE(Noted("outer ends"));

    Journal().clear();
    run("selfDestroy");
    EXPECT_TRUE(Noted("destroy asked"));
    EXPECT_TRUE(find("t"));  // still there until the frame ends
    runner().runFor(1);
    EXPECT_FALSE(stage().findAny("t"));
    EXPECT_FALSE(Noted("after destroy"));
    // The ticking sequence, started before the object was destroyed, is gone as well.
    EXPECT_FALSE(Noted("tick"));
}

TEST_F(ScriptTest, ASequenceThatSwitchesItsOwnObjectOffStopsThere) {
    run("selfOff");
    runner().runFor(1);
    EXPECT_TRUE(Noted("switched off"));
    EXPECT_FALSE(Noted("after off"));
    EXPECT_FALSE(stage().activeInHierarchy(stage().findAny("t")));
}

TEST_F(ScriptTest, CallsByNameReachEveryScriptAndReportMissingOperationsOnce) {
    ops().SendByName("t", "ping");
    EXPECT_TRUE(Noted("ping"));
    EXPECT_TRUE(Noted("echo ping"));

    const std::string arg = "menu/star";
    stage().sendByName(find("t"), "show", &arg);
    EXPECT_TRUE(Noted("show menu/star"));

    // invoke() asks one script and returns false if it lacks the operation, whereas SendByName
    // asks the whole object.
    EXPECT_FALSE(stage().invoke(timer(), "show"));  // Echo has it, Timer does not
    EXPECT_FALSE(stage().invoke(timer(), "show"));
    ops().SendByName("t", "nothing");
    ops().SendByName("t", "nothing");
    // Four failing calls give two messages: a repeat with the same object and operation is not
    // logged again.
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "content: scene \"one\": object \"t\" has no operation \"show\"",
                            "content: scene \"one\": object \"t\" has no operation \"nothing\"",
                        }));
}

TEST_F(ScriptTest, RegistryListsAndFindsClasses) {
    const ScriptRegistry& r = stage().registry();
    // Sorted by name, not in the order of registration, which was Timer, Echo, Fields.
    EXPECT_EQ(r.names(), (std::vector<std::string>{"Echo", "Fields", "Timer"}));
    ASSERT_NE(r.find("Timer"), nullptr);
    EXPECT_TRUE(r.find("Timer")->operations.count("chain"));
    EXPECT_FALSE(r.find("Echo")->takesArgument.at("ping"));
    EXPECT_TRUE(r.find("Echo")->takesArgument.at("show"));
    EXPECT_EQ(r.find("timer"), nullptr);  // names are exact
}

// ---- authored fields ----

Value S(std::string t) { return Value::scalar(std::move(t)); }
// The authored values in these tests are texts or lists of texts; a number or a truth value takes
// shape when a typed read such as asInt() parses the text.
Value L(std::vector<Value> items) { return Value::list(std::move(items)); }

TEST_F(ScriptTest, AuthoredFieldsAreSetWhenTheObjectIsMade) {
    // The paths lead into the very tree being made, so they can be resolved only once its children
    // exist. "b2" is off to show that such an object is found too.
    stage::ObjectDef def = Def("holder", {Def("menu", {Def("panel"), Def("b1"), Def("b2").off()})})
                               .script("Fields", {{"b", S("true")},
                                                  {"i", S("3")},
                                                  {"f", S("0.25")},
                                                  {"d", S("-2.5")},
                                                  {"s", S("hello")},
                                                  {"v", L({S("1"), S("2")})},
                                                  {"c", S("#ff000080")},
                                                  {"panel", S("holder/menu/panel")},
                                                  {"buttons", L({S("holder/menu/b1"), S("b2")})},
                                                  {"names", L({S("a"), S("b")})}});
    ObjectId id = stage().instantiate(def);
    // The cast is unchecked and holds because Fields is the only script on this object.
    auto& f = static_cast<Fields&>(*stage().object(id)->scripts[0]);
    EXPECT_TRUE(f.b);
    EXPECT_EQ(f.i, 3);
    EXPECT_FLOAT_EQ(f.f, 0.25f);
    EXPECT_DOUBLE_EQ(f.d, -2.5);
    EXPECT_EQ(f.s, "hello");
    // Two numbers are enough for a Vec3; z is then 0.
    EXPECT_EQ(f.v, (Vec3{1, 2, 0}));
    // The fourth pair of digits is the alpha: 80 in hex is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(f.c.a, 128 / 255.0, 1e-6);
    EXPECT_EQ(f.c.r, 1);
    EXPECT_EQ(f.panel, stage().findPath("holder/menu/panel"));
    // A bare name finds the object anywhere in the scene, switched off or not.
    EXPECT_EQ(f.buttons, (std::vector<ObjectId>{stage().findPath("holder/menu/b1"), stage().findAny("b2")}));
    EXPECT_EQ(f.names, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(errors().empty());
}

struct BadField { const char* field; Value value; const char* message; };

TEST_F(ScriptTest, WrongFieldValuesAreMessagesNotCrashes) {
    const BadField cases[] = {
        {"b", S("maybe"), "expected true or false, got \"maybe\""},
        {"i", S("2.5"), "expected a whole number, got \"2.5\""},
        {"f", S("x1"), "expected a number, got \"x1\""},
        {"s", L({}), "expected a text, got a list"},
        {"v", L({S("1")}), "expected [x, y] or [x, y, z], got a list"},
        {"c", S("#12345"), "expected a colour"},
        {"panel", S("nowhere/at/all"), "no object \"nowhere/at/all\""},
        {"buttons", S("b1"), "expected a list of object paths"},
    };
    FieldContext ctx;
    // Finds nothing, so the "panel" row fails on the empty id. The "buttons" row fails on its
    // shape instead, a text where a list is due.
    ctx.resolveObject = [](const std::string&) { return ObjectId{}; };
    const ScriptClassInfo* info = stage().registry().find("Fields");
    Fields f;
    for (const BadField& c : cases) {
        SCOPED_TRACE(c.field);
        // The setter hands the fault back as a text, or nothing when it took the value.
        auto err = info->fields.at(c.field)(f, c.value, ctx);
        ASSERT_TRUE(err.has_value());
        EXPECT_NE(err->find(c.message), std::string::npos) << *err;
    }
    // Made in a scene, the fault is logged naming scene, object and field.
    stage().instantiate(Def("h").script("Fields", {{"panel", S("ghost")}}));
    // The setter's message knows neither scene nor object; they are put in front on the way to the
    // log.
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0], "content: scene \"one\": object \"h\": field \"panel\" of Fields: no object \"ghost\"");
}

TEST(Values, TypedReadsAcceptTheirFormsOnly) {
    EXPECT_EQ(S(" 2.5 ").asNumber(), 2.5);
    EXPECT_EQ(S("1e3").asNumber(), 1000);
    EXPECT_FALSE(S("2.5x").asNumber());
    EXPECT_FALSE(S("").asNumber());
    EXPECT_FALSE(L({S("1")}).asNumber());
    EXPECT_EQ(S("-7").asInt(), -7);
    // The value counts and not the spelling: "4.0" is whole, "4.5" below is not.
    EXPECT_EQ(S("4.0").asInt(), 4);
    EXPECT_FALSE(S("4.5").asInt());
    // A whole number, but beyond what a 32-bit int can hold.
    EXPECT_FALSE(S("1e12").asInt());
    for (const char* t : {"true", "True", "yes", "on", "1"}) EXPECT_EQ(S(t).asBool(), true) << t;
    // Compared with false and not put in EXPECT_FALSE, which an unreadable word would pass too: an
    // empty optional does not equal false.
    for (const char* t : {"false", "No", "off", "0"}) EXPECT_EQ(S(t).asBool(), false) << t;
    EXPECT_FALSE(S("2").asBool());
    EXPECT_EQ(L({S("1"), S("2"), S("3")}).asVec3(), (Vec3{1, 2, 3}));
    EXPECT_FALSE(L({S("1"), S("a")}).asVec3());
    EXPECT_FALSE(L({S("1"), S("2"), S("3"), S("4")}).asVec3());
    // Three parts give an opaque colour, with alpha 1.
    EXPECT_EQ(L({S("0"), S("0.5"), S("1")}).asColor(), (Color{0, 0.5f, 1, 1}));
    EXPECT_FALSE(L({S("0"), S("2"), S("1")}).asColor());  // out of 0..1
    EXPECT_EQ(S("#000000").asColor(), (Color{0, 0, 0, 1}));
    EXPECT_FALSE(S("#00000g").asColor());
    EXPECT_FALSE(S("000000").asColor());

    Value m = Value::map({{"a", S("1")}, {"b", S("2")}}, {"scene.yaml", 4, 7});
    // get() returns null for a missing key, so the pointer is checked before the text is read
    // through it.
    ASSERT_NE(m.get("b"), nullptr);
    EXPECT_EQ(m.get("b")->text(), "2");
    EXPECT_EQ(m.get("c"), nullptr);
    EXPECT_EQ(m.at().str(), "scene.yaml:4:7");
    EXPECT_EQ(ContentError(m.at(), "bad").what(), std::string("scene.yaml:4:7: bad"));
}

TEST(Values, FieldsWriteJson) {
    EXPECT_EQ(fields::json(std::string("a\"b\n")), "\"a\\\"b\\n\"");
    // Whole numbers are written without a decimal point, even from floats.
    EXPECT_EQ(fields::json(Vec3{1, 0.5f, -2}), "[1,0.5,-2]");
    EXPECT_EQ(fields::json(std::vector<std::string>{"x", "y"}), "[\"x\",\"y\"]");
    // An id that refers to no object becomes null.
    EXPECT_EQ(fields::json(ObjectId{}), "null");
    EXPECT_EQ(fields::json(true), "true");
    EXPECT_EQ(fields::json(7), "7");
}

}  // namespace

// The drag controller on small fixture scenes: following the finger, the rule table,
// the mixer, pipe, stick and fridge rules, and the subscriber lists.
#include <atomic>
#include <sstream>
#include <thread>

#include "drag/drag.h"
#include "flow/game.h"
#include "stage/content/assets.h"
#include "stage/content/content.h"
#include "support/support.h"

using namespace stage;
using game::Drag;
using testing_support::Def;
using testing_support::Note;

namespace {

// Stands in for the freezing scene scripts: only `co` is needed here.
template <const char* kName>
class FakeFreezing : public Script {
public:
    void co() { Note(std::string("co ") + kName); }
    static void Describe(ScriptClass<FakeFreezing>& c) { c.op("co", &FakeFreezing::co); }
};
constexpr char kFreezing[] = "freezing";
constexpr char kChocolateFreezing[] = "chocolatefreezing";
constexpr char kJellyFreezing[] = "jellyfreezing";

// Notes the end of a preset tween, so a test sees that its group played.
class Marker : public Script {
public:
    void played() { Note("played " + stage().object(object())->name); }
    static void Describe(ScriptClass<Marker>& c) { c.op("played", &Marker::played); }
};

Def Dragged(std::string name, float x, float y) {
    Def d(std::move(name));
    d.at(x, y).sprite("box").touch(1, 1).script("Drag");
    return d;
}

Def Emitter(std::string name) {
    Def d(std::move(name));
    ParticleEmitter e;
    e.rate = 0;  // nothing alive after a stop: playing means playing
    e.looping = true;
    d.def.particles = e;
    return d;
}

Def Sound(std::string name, bool loop = false) {
    Def d(std::move(name));
    SoundSource s;
    s.clip = "clip";
    s.loop = loop;
    d.def.sound = s;
    return d;
}

Def Hint(std::string name) {
    Def d(std::move(name));
    d.sprite("box", "UI");
    d.def.touch.reset();
    return d;
}

Def Faded(std::string name, float x, float y, float alpha) {
    Def d(std::move(name));
    d.at(x, y).sprite("box");
    d.def.sprite->alpha = alpha;
    return d;
}

Def WithAnimator(Def d) {
    Animator a;
    a.clip.tracks.push_back({AnimationClip::Channel::RotZ, {{0, 0}, {0.5f, 20}, {1, 0}}});
    d.def.animator = a;
    return d;
}

// A zero-length preset tween of the group that notes when it plays.
Def GroupMarker(std::string name, std::string group) {
    Def d(std::move(name));
    d.script("Marker");
    PresetTween t;
    t.spec.property = TweenProperty::Scale;
    t.spec.to = {1, 1, 1};
    t.spec.duration = 0;
    t.group = std::move(group);
    t.onDone = "played";
    d.def.tweens.push_back(t);
    return d;
}

class DragTest : public testing_support::StageTest {
protected:
    void registerScripts(ScriptRegistry& r) override {
        game::RegisterDragScripts(r);
        r.add<FakeFreezing<kFreezing>>(kFreezing);
        r.add<FakeFreezing<kChocolateFreezing>>(kChocolateFreezing);
        r.add<FakeFreezing<kJellyFreezing>>(kJellyFreezing);
        r.add<Marker>("Marker");
    }

    void play(std::vector<Def> objects) {
        runner().content().addCollection("mix", {{"mix1", "box"}, {"mix2", "box"}, {"mix3", "box"},
                                                 {"mix4", "box"}, {"mix5", "box"}});
        runner().start(addScene("fixture", std::move(objects)));
        runner().step();
    }
    Vec3 at(std::string_view name) { return runner().position(name); }
    Drag* drag(std::string_view name) {
        Object* o = obj(name);
        if (!o) return nullptr;
        for (auto& s : o->scripts)
            if (auto* d = dynamic_cast<Drag*>(s.get())) return d;
        return nullptr;
    }
    bool shown(std::string_view name) { return ops().IsSpriteShown(name); }
    bool particles(std::string_view name) { return ops().IsParticlesPlaying(name); }
    bool sounding(std::string_view name) { return ops().IsSoundPlaying(name); }
    std::string spriteOf(std::string_view name) { return ops().CurrentSpriteName(name); }
    float alphaOf(std::string_view name) { return obj(name)->sprite->alpha; }
};

void ExpectNear(Vec3 got, Vec3 want, float eps = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
}

// ---- every name ----------------------------------------------------------------

TEST_F(DragTest, AnyOtherNameFollowsTheFingerWithItsGrabOffsetAndReturns) {
    play({Dragged("cup", 1, 1)});
    int down = 0, moves = 0, up = 0;
    Drag* d = drag("cup");
    d->ActionDownEvent.subscribe(game::SubscriberList::Make([&] { ++down; }));
    d->ActionMoveEvent.subscribe(game::SubscriberList::Make([&] { ++moves; }));
    d->ActionUpEvent.subscribe(game::SubscriberList::Make([&] { ++up; }));

    runner().press({1.25f, 1.1f, 0});  // grabbed off-centre
    runner().step();
    runner().move({3.25f, -0.9f, 0});
    runner().steps(3);
    ExpectNear(at("cup"), {3, -1, 0});
    runner().release();
    runner().step();
    ExpectNear(at("cup"), {1, 1, 0});
    EXPECT_EQ(down, 1);
    EXPECT_EQ(moves, 3);
    EXPECT_EQ(up, 1);
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

// Each named object hides its own hint in every step, and only that one.
TEST_F(DragTest, EachRuleMemberHidesItsHintAndNoOther) {
    struct Case { const char* name; const char* hint; };
    const Case cases[] = {{"mixer", "f2"}, {"mixer1", "f2"}, {"mixer2", "f2"}, {"pipe", "f1"},
                          {"pipe1", "f1"}, {"pipe2", "f1"}, {"s1", "f2"}, {"loli", "f3"},
                          {"loli1", "f3"}, {"loli2", "f2"}, {"Mixer", ""}, {"pipe3", ""}, {"loli ", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play({Dragged(c.name, -6, -3), Hint("f1"), Hint("f2"), Hint("f3"), Faded("candy", 6, 4, 0.2f),
              Faded("stick", 6, 4, 0.2f), Faded("frig", 6, 4, 1), Faded("mixl", 6, 4, 1)});
        runner().press({-6, -3, 0});
        runner().steps(2);
        for (const char* hint : {"f1", "f2", "f3"}) EXPECT_EQ(shown(hint), std::string_view(hint) != c.hint) << hint;
        runner().release();
        runner().step();
    }
}

// The mixer and the pipes are held inside their limits; the stick and the sweet are not.
TEST_F(DragTest, LimitsHoldTheMixerAndThePipesInRange) {
    struct Case { const char* name; Vec3 finger; Vec3 expect; };
    const Case cases[] = {
        {"mixer", {5, 5, 0}, {2.3f, 1.5f, 0}},
        {"mixer1", {-5, -4, 0}, {-1.667438f, 1.3f, 0}},
        {"mixer2", {0.5f, 1.4f, 0}, {0.5f, 1.4f, 0}},
        {"pipe", {-5, 4, 0}, {0, 1.4f, 0}},            // limited to outside the mould: back
        {"pipe", {3, 0.7f, 0}, {0.151f, 0.7f, 0}},     // limited to over the mould
        {"pipe1", {-5, -4, 0}, {-1.19f, -0.6f, 0}},
        {"pipe2", {0.4f, 4, 0}, {0.4f, 0.57f, 0}},
        {"pipe2", {5, 4, 0}, {0, 1.4f, 0}},            // limited onto the mould's edge: outside
        {"s1", {-6, 4, 0}, {-6, 4, 0}},
        {"loli", {6, -4, 0}, {6, -4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " to " + std::to_string(c.finger.x) + "," + std::to_string(c.finger.y));
        play({Dragged(c.name, 0, 1.4f), WithAnimator(Faded("mixl", 7, -4, 1)), Faded("candy", 0, 0.7f, 0.2f),
              Faded("stick", 7, 4, 0.2f), Faded("frig", -7, -4, 1), Emitter("pi"), Sound("ps"),
              Emitter("bul"), Sound("bls", true), Faded("wl", 7, 0, 1), Faded("sl", 7, 0, 1),
              Faded("syl", 7, 0, 1), Hint("f1"), Hint("f2"), Hint("f3")});
        runner().press({0, 1.4f, 0});
        runner().step();
        runner().move(c.finger);
        runner().step();
        const Vec3 want = c.expect;
        ExpectNear(at(c.name), want);
        runner().release();
        runner().step();
    }
}

// ---- mixer ---------------------------------------------------------------------

class MixerTest : public DragTest {
protected:
    void SetUp() override {
        Def mixl("mixl");
        mixl.at(0, -1).scaled(0.3f);
        SpriteRenderer r;
        r.collection = "mix";
        r.sprite = "mix1";
        r.asset = "box";
        mixl.def.sprite = r;
        FrameAnimation f;
        f.frames = {"mix1", "mix2", "mix3", "mix4", "mix5"};
        f.fps = 2;  // mix5 after 2 s of stirring
        mixl.def.frames = f;
        play({WithAnimator(Dragged("mixer2", 0, 1.4f)), WithAnimator(mixl), Faded("wl", 0, -1, 1),
              Faded("sl", 0, -1, 1), Faded("syl", 0, -1, 1), Emitter("bul"), Emitter("co"),
              Sound("bls", true), Sound("mg"), Hint("f2"), GroupMarker("done", "10")});
    }
    void grab() {
        runner().press({0, 1.4f, 0});
        runner().step();
    }
};

TEST_F(MixerTest, StirringWhileHeldStillAndStoppingOnRelease) {
    grab();
    runner().runFor(0.6);  // held without moving
    EXPECT_TRUE(sounding("bls"));
    EXPECT_TRUE(particles("bul"));
    EXPECT_TRUE(obj("mixer2")->animator->on);
    EXPECT_TRUE(obj("mixl")->animator->on);
    EXPECT_NEAR(obj("mixl")->localScale.x, 1, 0.01);  // each step aims again: close, not exact
    EXPECT_NEAR(obj("wl")->localScale.x, 0, 0.01);
    EXPECT_NEAR(obj("syl")->localScale.x, 0, 0.01);
    EXPECT_EQ(spriteOf("mixl"), "mix2");
    EXPECT_TRUE(log().contains("in drage"));

    runner().release();
    runner().step();
    EXPECT_FALSE(sounding("bls"));
    EXPECT_FALSE(particles("bul"));
    EXPECT_FALSE(obj("mixer2")->animator->on);
    EXPECT_FALSE(obj("mixl")->animator->on);
    runner().runFor(1.5);
    EXPECT_EQ(spriteOf("mixl"), "mix2") << "a released mixture waits on its frame";

    grab();  // goes on from that frame, not from the start
    runner().runFor(0.5);
    EXPECT_EQ(spriteOf("mixl"), "mix3");
    EXPECT_FALSE(testing_support::Noted("played done"));
}

TEST_F(MixerTest, DoneMixtureSendsTheMixerAwayAndPlaysTheGroupWhileHeld) {
    grab();
    runner().runFor(2.1);
    ASSERT_EQ(spriteOf("mixl"), "mix5");
    runner().step();  // the first step that sees the done sprite
    EXPECT_TRUE(testing_support::Noted("played done"));
    EXPECT_TRUE(particles("co"));
    EXPECT_FALSE(sounding("bls"));
    EXPECT_FALSE(obj("mixer2")->animator->on);
    EXPECT_FALSE(obj("mixl")->frames->playing);
    EXPECT_FALSE(particles("bul"));
    const double chime = obj("mg")->sound->startAt;
    runner().runFor(0.2);
    EXPECT_FALSE(sounding("bls")) << "no more stirring once done";
    EXPECT_EQ(spriteOf("mixl"), "mix5");
    // Done once: the controller is gone, so the chime is not put off by further steps.
    EXPECT_EQ(drag("mixer2"), nullptr);
    EXPECT_EQ(obj("mg")->sound->startAt, chime);
    EXPECT_EQ(testing_support::CountNoted("played done"), 1u);

    runner().release();
    runner().step();
    runner().runFor(2.5);
    ExpectNear(at("mixer2"), {10, 2.846295f, 0});
}

// A child who keeps holding the whisk once the mixture is done does not keep it: it
// rises out of the bowl and flies off along its own way, whatever the finger does, and
// letting go later does not bring it back.
TEST_F(MixerTest, HeldOnPastDoneTheMixerLeavesTheFinger) {
    grab();
    runner().runFor(2.1);
    runner().step();  // done
    ASSERT_TRUE(testing_support::Noted("played done"));
    struct Check {
        double after;  // seconds held on past done
        Vec3 want;
    };
    const Check checks[] = {{0.6, {0.2516535f, 2.846295f, 0}}, {2.1, {10, 2.846295f, 0}}};
    double held = 0;
    int frame = 0;
    for (const Check& c : checks) {
        for (; held < c.after - 1e-9; held += 1.0 / 60, ++frame) {  // stirring on, as a child would
            runner().move({-1.5f + 3 * float(frame % 2), 1.4f, 0});
            runner().step();
        }
        SCOPED_TRACE(c.after);
        ExpectNear(at("mixer2"), c.want);
    }
    EXPECT_EQ(testing_support::CountNoted("played done"), 1u);
    runner().release();
    runner().runFor(0.5);
    ExpectNear(at("mixer2"), {10, 2.846295f, 0});
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

// ---- pipe ----------------------------------------------------------------------

class PipeTest : public DragTest {
protected:
    // The mould's left edge is at x 0, where the low pipes start.
    void SetUp() override {
        play({Dragged("pipe", -0.5f, 0.7f), Dragged("pipe1", 0, 0), Dragged("pipe2", -1, -0.5f),
              Faded("candy", 0.5f, 0, 0.2f), Emitter("pi"), Emitter("co"), Sound("ps", true), Sound("mg"),
              Hint("f1"), GroupMarker("g1", "1"), GroupMarker("g2", "2")});
        obj("candy")->localScale = {1, 2, 1};  // x 0..1, y -1..1
    }
    void holdOverMould(std::string_view pipe) {
        runner().press(at(pipe));
        runner().step();
        runner().move({0.3f, 0.3f, 0});
    }
};

TEST_F(PipeTest, OneUninterruptedPourFillsTheMouldAfterEightAndAHalfSeconds) {
    holdOverMould("pipe1");
    runner().step();
    EXPECT_TRUE(particles("pi"));
    EXPECT_TRUE(sounding("ps"));
    EXPECT_TRUE(log().contains("In drage "));
    runner().runFor(8.3);
    EXPECT_FALSE(testing_support::Noted("played g2"));
    EXPECT_LT(alphaOf("candy"), 1);
    runner().runFor(0.3);
    EXPECT_TRUE(testing_support::Noted("played g2"));
    EXPECT_FALSE(testing_support::Noted("played g1"));
    EXPECT_TRUE(particles("co"));
    runner().release();  // back where it started, then carried up and away
    runner().step();
    runner().runFor(1.5);
    EXPECT_NEAR(at("pipe1").y, 10, 1e-3);
}

TEST_F(PipeTest, ReleasePausesBothFadesAndTheNextPourCountsAgain) {
    holdOverMould("pipe2");
    runner().runFor(5);
    runner().release();
    runner().step();
    EXPECT_FALSE(particles("pi"));
    EXPECT_FALSE(sounding("ps"));
    const float partFaded = alphaOf("candy");
    EXPECT_GT(partFaded, 0.2f);
    EXPECT_LT(partFaded, 1);
    runner().runFor(6);
    EXPECT_FLOAT_EQ(alphaOf("candy"), partFaded) << "both fades stay paused";
    ExpectNear(at("pipe2"), {-1, -0.5f, 0});

    holdOverMould("pipe2");
    runner().runFor(8.3);
    EXPECT_FALSE(testing_support::Noted("played g2"));
    runner().runFor(0.4);
    EXPECT_TRUE(testing_support::Noted("played g2"));
}

// A full mould takes no more: a pipe held on over it does not pour again once the stream
// dies, the pour sound ends, and the pipe flies away rather than coming back when let go.
TEST_F(PipeTest, HeldOnOverAFullMouldThePipePoursNoMore) {
    for (const char* pipe : {"pipe1", "pipe2"}) {
        SCOPED_TRACE(pipe);
        SetUp();
        testing_support::Journal().clear();
        holdOverMould(pipe);
        runner().runFor(8.7);
        ASSERT_EQ(testing_support::CountNoted("played g2"), 1u);
        runner().runFor(12);  // long enough for two more pours
        EXPECT_EQ(testing_support::CountNoted("played g2"), 1u);
        EXPECT_FALSE(particles("pi"));
        EXPECT_FALSE(sounding("ps"));
        EXPECT_EQ(drag(pipe), nullptr);
        runner().release();
        runner().step();
        EXPECT_NEAR(at(pipe).y, 10, 1e-3) << "carried away, not back to where the press began";
        EXPECT_EQ(errors(), std::vector<std::string>{});
    }
}

// Outside the mould a running pour goes on; "pipe1" stays under the finger, the others
// show where the press began. The mould's box is strict: its edge is outside.
TEST_F(PipeTest, LeavingTheMouldKeepsPouringAndOnlyTheLowChocolatePipeStaysOut) {
    runner().press({0, 0, 0});  // "pipe1" on the mould's very edge
    runner().steps(3);
    EXPECT_FALSE(particles("pi"));
    runner().move({0.3f, 0.3f, 0});
    runner().step();
    EXPECT_TRUE(particles("pi"));
    runner().move({-0.9f, 0.2f, 0});
    runner().steps(2);
    EXPECT_TRUE(particles("pi"));
    ExpectNear(at("pipe1"), {-0.9f, 0.2f, 0});
    runner().release();
    runner().step();

    for (const char* pipe : {"pipe", "pipe2"}) {
        SCOPED_TRACE(pipe);
        const Vec3 start = at(pipe);
        runner().press(start);
        runner().step();
        runner().move({-3, -3, 0});
        runner().steps(2);
        ExpectNear(at(pipe), start);
        runner().release();
        runner().step();
    }
}

// ---- stick ---------------------------------------------------------------------

TEST_F(DragTest, StickPlacedGoesAtTheEndOfTheFrameGroupAtOnceAndCompAtTheTweenUpdate) {
    play({Dragged("s1", -3, 0), Faded("stick", 2, 0, 0.1f), Dragged("pipe", 0, 3), Emitter("pi"),
          Emitter("co"), Sound("mg"), Hint("f2"), GroupMarker("g2", "2"), GroupMarker("g1", "1")});
    bool sawAtStep = false, coAtStep = true, g2Running = false, s1AtStep = false;
    drag("s1")->ActionMoveEvent.subscribe(game::SubscriberList::Make([&] {
        if (!ops().Find("stick") || alphaOf("stick") < 1) return;
        sawAtStep = true;
        s1AtStep = ops().Find("s1") != ObjectId{};
        coAtStep = particles("co");
        g2Running = stage().tweens().running() > 0;
    }));
    runner().press({-3, 0, 0});
    runner().step();
    runner().move({-1, 0, 0});
    runner().steps(20);
    EXPECT_NEAR(obj("s1")->localScale.x, 1.07f, 1e-3);
    runner().move({2.2f, 0.1f, 0});
    runner().step();
    EXPECT_TRUE(sawAtStep);
    EXPECT_TRUE(s1AtStep) << "removed at the end of the frame, not at once";
    EXPECT_FALSE(coAtStep) << "comp waits for the tween update";
    EXPECT_TRUE(g2Running);
    EXPECT_TRUE(log().contains("In stick drage "));
    EXPECT_EQ(ops().Find("s1"), ObjectId{});
    EXPECT_TRUE(particles("co"));
    EXPECT_TRUE(testing_support::Noted("played g2"));
    runner().release();
    runner().step();
    EXPECT_TRUE(testing_support::Noted("played g1")) << "comp hands over with group 1";
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

// ---- fridge --------------------------------------------------------------------

TEST_F(DragTest, FridgeRuleFiresOnceCallsItsFreezingScriptAndNeverReturns) {
    struct Case { const char* sweet; const char* script; };
    for (const Case& c : {Case{"loli", kFreezing}, Case{"loli1", kChocolateFreezing}, Case{"loli2", kJellyFreezing}}) {
        SCOPED_TRACE(c.sweet);
        testing_support::Journal().clear();
        Def script("freezer");
        script.script(c.script);
        Def sweet(c.sweet);  // the freezing scenes give the sweet its controller when the door opens
        sweet.at(0, 0).sprite("box").touch(1, 1);
        play({sweet, Faded("frig", 0.5f, 0, 1), Faded("dor1", 0.5f, 0, 1), Hint("f2"), Hint("f3"), script});
        ops().AttachDrag(c.sweet);
        runner().step();
        obj("frig")->localScale = {1, 6, 1};  // left edge at x 0
        runner().press({0, 0, 0});
        runner().steps(3);  // on the edge: not inside
        EXPECT_FALSE(testing_support::Noted(std::string("co ") + c.script));
        runner().move({0.4f, 0, 0});
        runner().steps(3);
        EXPECT_EQ(testing_support::CountNoted(std::string("co ") + c.script), 1u);
        EXPECT_EQ(obj("dor1")->sprite->order, 10);
        EXPECT_EQ(drag(c.sweet), nullptr);
        runner().release();
        runner().step();
        runner().runFor(0.6);
        ExpectNear(at(c.sweet), {-0.1266346f, 0.5471445f, 0});
        EXPECT_EQ(errors(), std::vector<std::string>{});
    }
}

TEST_F(DragTest, FridgeWithoutItsFreezingScriptIsAContentError) {
    play({Dragged("loli", 0, 0), Faded("frig", 2, 0, 1), Faded("dor1", 2, 0, 1), Hint("f3")});
    runner().press({0, 0, 0});
    runner().step();
    runner().move({2, 0, 0});
    runner().steps(2);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("freezing"), std::string::npos);
}

// ---- subscriber lists ----------------------------------------------------------

TEST(SubscriberList, RaisesInOrderAndUnsubscribeTakesTheLastOccurrence) {
    game::SubscriberList list;
    list.raise();  // empty: nothing
    std::string seen;
    auto a = game::SubscriberList::Make([&] { seen += 'a'; });
    auto b = game::SubscriberList::Make([&] { seen += 'b'; });
    list.subscribe(a);
    list.subscribe(b);
    list.subscribe(a);
    list.raise();
    EXPECT_EQ(seen, "aba");
    list.unsubscribe(a);
    list.unsubscribe(game::SubscriberList::Make([] {}));  // never subscribed: no change
    seen.clear();
    list.raise();
    EXPECT_EQ(seen, "ab");
}

TEST(SubscriberList, ConcurrentChangesAreNeverLost) {
    game::SubscriberList list;
    constexpr int kThreads = 8, kEach = 400;
    std::atomic<int> calls{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            std::vector<game::SubscriberList::Callback> mine;
            for (int i = 0; i < kEach; ++i) {
                mine.push_back(game::SubscriberList::Make([&] { ++calls; }));
                list.subscribe(mine.back());
                if (i % 2) list.unsubscribe(mine[i - 1]);
            }
        });
    for (int r = 0; r < 50; ++r) list.raise();  // the game thread raises meanwhile
    for (auto& t : threads) t.join();
    EXPECT_EQ(list.size(), size_t(kThreads * kEach / 2));
    calls = 0;
    list.raise();
    EXPECT_EQ(calls.load(), kThreads * kEach / 2);
}

}  // namespace

namespace {

// A scene file that gives a dragged object its rule must hold what that rule finds by
// name: it is refused at load, naming the place, not when a child first drags.
struct RuleScene {
    const char* dragged;
    const char* others;  // the scene's other objects, one name a line
    const char* missing;  // what the error names; empty: it loads
};
const RuleScene kRuleScenes[] = {
    {"mixer2", "f2 mixl bls bul co mg", ""},
    {"mixer2", "f2 bls bul co mg", "finds object \"mixl\""},
    {"pipe", "f1 candy pi ps co mg", "plays tween group \"1\""},
    {"s1", "f2", "finds object \"stick\""},
    {"loli", "f3 frig", "finds object \"dor1\""},
    {"loli", "f3 frig dor1", ""},
    {"teddy", "", ""},  // no rule: it only follows the finger
};

TEST(DragRuleNames, AreCheckedWhenTheSceneLoads) {
    stage::ScriptRegistry registry;
    game::RegisterGameScripts(registry);
    stage::AssetCatalog assets;
    stage::ContentLibrary library;
    for (const RuleScene& r : kRuleScenes) {
        SCOPED_TRACE(std::string(r.dragged) + " with " + r.others);
        std::string text = "scene: jelly\nobjects:\n  - name: " + std::string(r.dragged) + "\n    scripts: [Drag]\n";
        std::istringstream others(r.others);
        for (std::string name; others >> name;) text += "  - name: " + name + "\n";
        const bool loads = std::string_view(r.missing).empty();
        if (loads && std::string_view(r.dragged) == "mixer2")  // the stirred mixture's group
            text += "  - name: cup\n    tweens: [{ group: \"10\", fade: 0, duration: 1 }]\n";
        if (loads) {
            EXPECT_NO_THROW(library.parseSceneText(text, "jelly.yaml", registry, assets));
            continue;
        }
        try {
            library.parseSceneText(text, "jelly.yaml", registry, assets);
            ADD_FAILURE() << "loaded without an error";
        } catch (const stage::ContentError& e) {
            EXPECT_EQ(e.place.line, 4) << e.what();
            EXPECT_NE(std::string(e.what()).find(r.missing), std::string::npos) << e.what();
        }
    }
}

}  // namespace

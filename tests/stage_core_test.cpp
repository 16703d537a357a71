// The stage's objects, lifecycle, scene flow, input and operations, seen from a script.
#include <cmath>

#include "support/support.h"

using namespace stage;
using namespace testing_support;  // Def, the journal and its checks

namespace {

// Writes every callback into the journal as "<callback> <object>".
class Probe : public Script {
public:
    // The noted word is the callback's name without its "On", where it has one, and the expected
    // lists compare it exactly.
    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    // Update runs on each frame of an active object, so it is noted only when a test sets verbose;
    // otherwise it would fill the journals that are compared as whole lists.
    void Update() override { if (verbose) note("Update"); }
    void OnDisable() override { note("OnDisable"); }
    void OnPressBegin() override { note("PressBegin"); }
    void OnPressMove() override { note("PressMove"); }
    void OnPressEnd() override { note("PressEnd"); }
    void tapped() { note("tapped"); }
    // The argument goes before the object's name, so a button with argument "eyes/blue" aimed at
    // "panel" gives "show eyes/blue panel".
    void show(const std::string& arg) { note("show " + arg); }
    void back() { LoadScene(CurrentSceneIndex() - 1); }
    // Binds names to methods. Buttons, SendByName and CallLater give an operation as a string, so
    // a method left out here can't be reached that way, and the tests would see a missing
    // operation.
    static void Describe(ScriptClass<Probe>& c) {
        c.op("tapped", &Probe::tapped).op("show", &Probe::show).op("back", &Probe::back);
    }
    // Static, so one switch serves all Probe objects at once. The fixture turns it off around each
    // test because it would otherwise carry over into the next one.
    static inline bool verbose = false;

private:
    void note(const std::string& what) {
        // The name is looked up at the moment of the note rather than stored. If the handle no
        // longer resolves, the line ends in "?" instead of reading through a null pointer.
        const Object* o = stage().object(object());
        Note(what + " " + (o ? o->name : "?"));
    }
};

// Leaves the scene in its first Update and asks for a second load in the same frame.
class Leaver : public Script {
public:
    void Update() override {
        if (!armed) return;
        // Disarmed before the loads are requested, so that the requests are made in a single frame
        // even if another Leaver runs later.
        armed = false;
        // Both requests are made in one Update, and the Find after them runs in the same call. The
        // journal line therefore shows whether the old scene is still in place once a load has
        // been asked for.
        LoadScene("b");
        LoadScene("c");
        Note(std::string("old still found: ") + (Find("x") ? "yes" : "no"));
    }
    static inline bool armed = false;
};

// The stage scenes' back rule: one scene back at each step of the back key.
class StepBack : public Script {
public:
    void Update() override {
        // BackKeyStep is true at the press and at each repeat, unlike BackKeyHeld, which is true
        // on every held frame and would run through several scenes in a short press.
        if (BackKeyStep()) LoadScene(CurrentSceneIndex() - 1);
    }
};

// Notes the back key's release where it is seen.
class BackRelease : public Script {
public:
    void Update() override {
        if (BackKeyReleased()) Note("released in " + CurrentSceneName());
    }
};

// Registers the scripts by the names that Def::script uses and offers a three-scene start. Tests
// that need other scenes add them and call the runner themselves.
class CoreTest : public testing_support::StageTest {
protected:
    void registerScripts(ScriptRegistry& r) override {
        r.add<Probe>("Probe");
        r.add<Leaver>("Leaver");
        r.add<StepBack>("StepBack");
        r.add<BackRelease>("BackRelease");
        // The same class under a second name. AttachDrag creates this one, which lets the drag
        // test read its callbacks from the journal.
        r.add<Probe>("Drag");  // stands in for the drag controller
    }
    void SetUp() override { Probe::verbose = false; Leaver::armed = false; }
    void TearDown() override { Probe::verbose = false; }
    // Gives the scenes build indexes 0, 1 and 2 in the order they are added. The journal is
    // cleared after start and before the first step, so Awake and OnEnable of the opening scene
    // are gone, but Start notes from that step remain. Tests that compare the journal exactly and
    // have scripts in the scene must clear it again.
    void startWith(std::vector<Def> objects) {
        addScene("a", std::move(objects));
        addScene("b", {Def("x"), Def("inB")});
        addScene("c", {Def("inC")});
        runner().start(0);
        Journal().clear();
        runner().step();
    }
};

// ---- finding objects ----

TEST_F(CoreTest, FindTakesTheFirstActiveObjectInTreeOrderThenKeptOnes) {
    // Same-named objects sit at different x values (0, 1 and 2 for "lid") because both lids in
    // "box" have the path "box/lid"; position is what tells them apart.
    startWith({Def("box", {Def("lid").off(), Def("lid").at(1, 0)}),
               Def("shelf").off().at(0, 0), Def("Lid"),
               Def("shelf", {Def("lid").at(2, 0)}), Def("music").keep()});
    struct Case { const char* name; const char* expectPath; };
    const Case cases[] = {
        {"lid", "box/lid"},     // the switched-off first "lid" is skipped
        {"Lid", "Lid"},         // exact case
        {"LID", ""},
        {"shelf", "shelf"},     // the active one of two
        {"music", "music"},     // a kept object
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed find gives an empty handle, whose path is the empty string, so "" in the table
        // means not found.
        EXPECT_EQ(stage().pathOf(find(c.name)), c.expectPath);
    }
    EXPECT_EQ(stage().worldPosition(find("lid")).x, 1);
    // findAny also sees switched-off ones; findPath walks names from the roots.
    EXPECT_EQ(stage().worldPosition(stage().findAny("lid")).x, 0);
    EXPECT_EQ(stage().findPath("shelf/lid"), stage().findPath("shelf/lid"));
    // The first root named "shelf" has no children, so x = 2 shows that the path was resolved
    // through the second one.
    EXPECT_EQ(stage().worldPosition(stage().findPath("shelf/lid")).x, 2);
    EXPECT_FALSE(stage().findPath("box/nothing"));
    // A child of a switched-off parent is not active, whatever its own switch says.
    stage().setActive(find("box"), false);
    // With "box" off, its lid at x = 1 drops out although its own switch is still on, and the
    // search goes on to the next active one in tree order.
    EXPECT_EQ(stage().pathOf(find("lid")), "shelf/lid");
    EXPECT_FALSE(ops().IsActive(stage().findPath("box/lid")));
}

// ---- lifecycle ----

TEST_F(CoreTest, ScriptsWakeStartAndFollowTheirHierarchysSwitch) {
    addScene("a", {Def("p", {Def("c").script("Probe")}).script("Probe"), Def("sleeper").off().script("Probe")});
    runner().start(0);
    // A parent gets both Awake and OnEnable before its child gets either. "sleeper" is missing
    // since it was made switched off.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Awake p", "OnEnable p", "Awake c", "OnEnable c"}));
    Journal().clear();
    Probe::verbose = true;
    runner().step();
    // The Starts of the whole scene come before the first Update, so an Update may rely on what
    // another object's Start has set up.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Start p", "Start c", "Update p", "Update c"}));
    Probe::verbose = false;

    Journal().clear();
    ops().SetActive("p", false);
    ops().SetActive(stage().findPath("p/c"), false);  // already off through its parent: no second call
    stage().setActive(stage().findAny("p"), true);    // c stays off by its own switch
    // "c" is disabled once, with its parent. Its own switch is turned off while it is already
    // inactive, which makes no callback but is remembered, so only "p" comes back.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"OnDisable p", "OnDisable c", "OnEnable p"}));

    // An object made switched off wakes the first time it is switched on, and starts next frame.
    Journal().clear();
    stage().setActive(stage().findAny("sleeper"), true);
    runner().step();
    // Awake and OnEnable come within setActive itself; Start waits for the step.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Awake sleeper", "OnEnable sleeper", "Start sleeper"}));
}

TEST_F(CoreTest, DestroyWaitsForTheEndOfTheFrameAndTakesTheChildren) {
    startWith({Def("tray", {Def("cup"), Def("spoon")}), Def("plate")});
    const ObjectId tray = find("tray"), cup = find("cup");
    ops().DestroyObject("tray");
    // Still found in the same frame, so code that runs after the destroy request can go on using
    // the object and its children until the frame ends.
    EXPECT_TRUE(find("tray"));
    EXPECT_TRUE(find("cup"));
    runner().step();
    EXPECT_FALSE(stage().findAny("tray"));
    EXPECT_FALSE(stage().findAny("spoon"));
    // Only the parent was named in the request, yet the handle of the child no longer resolves
    // either.
    EXPECT_EQ(stage().object(cup), nullptr);
    EXPECT_EQ(stage().roots().size(), 1u);

    // The slot is reused with a new generation: old handles stay stale.
    ObjectId fresh = stage().createObject("fresh");
    // The new object must differ from both old handles, since either freed slot may be the one it
    // gets. Without the generation, an old handle could silently point at "fresh".
    EXPECT_NE(fresh, tray);
    EXPECT_NE(fresh, cup);
    EXPECT_EQ(stage().object(tray), nullptr);
    EXPECT_EQ(stage().object(cup), nullptr);
}

TEST_F(CoreTest, StaleHandlesMakeOperationsDoNothing) {
    startWith({Def("gone").sprite("box"), Def("here")});
    ObjectId gone = find("gone");
    ops().DestroyObject(gone);
    runner().step();
    // One Ops value is used for the whole list. The setters must leave the stage as it was, and
    // the getters must return their neutral values: false, a zero vector or an empty string.
    Ops op = ops();
    op.SetActive(gone, true);
    op.SetPosition(gone, {1, 2, 3});
    // Tried both ways round, with the stale handle as child and as parent. "here" must still be a
    // root afterwards, which its path confirms below.
    op.SetParent(gone, "here");
    op.SetParent("here", gone);
    op.SetSprite(gone, "box");
    op.PlaySound(gone);
    op.SendByName(gone, "tapped");
    op.KeepAcrossScenes(gone);
    EXPECT_FALSE(op.Spawn(gone, {0, 0, 0}));
    EXPECT_FALSE(op.MoveTo(gone, {1, 1, 0}, 1).alive());
    EXPECT_FALSE(op.IsActive(gone));
    EXPECT_EQ(op.GetPosition(gone), (Vec3{}));
    EXPECT_EQ(op.CurrentSpriteName(gone), "");
    EXPECT_FALSE(op.IsSoundPlaying(gone));
    EXPECT_EQ(stage().pathOf(find("here")), "here");
    EXPECT_TRUE(errors().empty());  // a stale handle is not a content fault
}

TEST_F(CoreTest, MissingObjectsAreReportedOncePerFault) {
    startWith({Def("here")});
    // Three rounds of the same two faults give two errors, not six. The operation is part of what
    // makes a fault distinct, so ShowSprite and ScaleTo are reported separately for the same
    // missing name.
    for (int i = 0; i < 3; ++i) {
        ops().ShowSprite("wl");
        ops().ScaleTo("wl", {1, 1, 1}, 1);
        ops().SetActive("here", true);
    }
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "content: scene \"a\": no object \"wl\" for ShowSprite",
                            "content: scene \"a\": no object \"wl\" for ScaleTo",
                        }));
}

TEST_F(CoreTest, TweensGoWithTheirObjectAndTheirScene) {
    // The tween is a preset of the definition, in group "10", so it exists from the start of the
    // scene without moving. size() counts it while running() does not.
    Def bowl("bowl");
    PresetTween hop;
    hop.spec.property = TweenProperty::PositionY;
    hop.spec.to = {2, 0, 0};
    hop.group = "10";
    bowl.def.tweens.push_back(hop);
    startWith({bowl, Def("cup"), Def("music")});
    ops().KeepAcrossScenes("music");
    EXPECT_EQ(stage().tweens().size(), 1u);  // the preset waits for its group
    EXPECT_EQ(stage().tweens().running(), 0u);
    ops().PlayGroup("10");
    EXPECT_EQ(stage().tweens().running(), 1u);
    // At 2 s and 5 s, these tweens are far too long to finish in the few frames stepped here. One
    // that is gone was removed with its object or scene, not completed.
    TweenRef cup = ops().MoveTo("cup", {3, 0, 0}, 2);
    TweenRef music = ops().FadeTo("music", 0, 5);
    ops().DestroyObject("cup");
    runner().step();
    EXPECT_FALSE(cup.alive());
    // Three tweens less the one on "cup" leaves the bowl's and the music's. The scene load then
    // removes the bowl's, which leaves one.
    EXPECT_EQ(stage().tweens().size(), 2u);
    ops().LoadScene("b");
    runner().step();
    EXPECT_TRUE(music.alive());  // a kept object's tween lives on
    EXPECT_EQ(stage().tweens().size(), 1u);
}

TEST_F(CoreTest, DragControllersComeOnAtOnceAndOffAtTheEndOfTheFrame) {
    startWith({Def("loli")});
    ops().AttachDrag("loli");
    ops().AttachDrag("loli");  // one controller per object
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Awake loli", "OnEnable loli"}));
    ASSERT_EQ(obj("loli")->scripts.size(), 1u);
    // This reference is good only until the step below, which empties the script list.
    Script& drag = *obj("loli")->scripts[0];
    drag.CallLater("tapped", 0.1);
    ops().RemoveDrag("loli");
    // The controller is still in the list after RemoveDrag, so a script may remove its own
    // controller during a callback without being taken away under it.
    EXPECT_EQ(obj("loli")->scripts.size(), 1u);
    runner().step();
    EXPECT_TRUE(obj("loli")->scripts.empty());
    // Runs well past the 0.1 s delay, so the call would have been noted by now if it had outlived
    // its script.
    runner().runFor(0.5);
    EXPECT_FALSE(Noted("tapped loli"));  // its delayed call went with it
}

// ---- scene flow ----

TEST_F(CoreTest, LoadSceneTakesEffectAtTheEndOfTheFrameAndTheFirstRequestWins) {
    startWith({Def("x").script("Leaver")});
    // Drops the line logged for the first scene, so that the count below covers just this load.
    log().clear();
    Leaver::armed = true;
    runner().step();
    EXPECT_TRUE(Noted("old still found: yes"));
    EXPECT_EQ(stage().sceneName(), "b");
    EXPECT_EQ(stage().sceneIndex(), 1);
    EXPECT_TRUE(find("inB"));
    EXPECT_EQ(stage().sceneObjects().size(), 2u);
    // A single line means that "c" was never loaded, not even for a moment after "b".
    ASSERT_EQ(log().lines().size(), 1u);
    EXPECT_EQ(log().lines()[0].text, "stage: scene 1 \"b\" loaded");

    // Unknown scenes are content errors and leave the request open for a good one.
    ops().LoadScene("nowhere");
    ops().LoadScene(9);
    // Accepted although two requests came before it in the same frame: a request that names no
    // known scene doesn't count as the first.
    ops().LoadScene(2);
    runner().step();
    EXPECT_EQ(stage().sceneName(), "c");
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "content: scene \"b\": no scene \"nowhere\" for LoadScene",
                            "content: scene \"b\": no scene at build index 9 for LoadScene",
                        }));
}

TEST_F(CoreTest, KeptObjectsSurviveSceneLoadsAndEverythingElseGoes) {
    startWith({Def("music").script("Probe"), Def("panel", {Def("banner")}), Def("bowl")});
    // Handles are taken before the load, so the comparisons afterwards prove that the same objects
    // survived and not new ones with equal names.
    ObjectId music = find("music"), banner = find("banner"), bowl = find("bowl");
    stage().setWorldPosition(banner, {3, 1, 0});
    ops().KeepAcrossScenes("music");
    ops().KeepAcrossScenes("banner");  // a child comes away from its parent, staying put
    EXPECT_FALSE(stage().object(banner)->parent);
    EXPECT_EQ(stage().worldPosition(banner), (Vec3{3, 1, 0}));
    ops().LoadScene("b");
    runner().step();
    EXPECT_EQ(stage().object(bowl), nullptr);
    EXPECT_FALSE(stage().findAny("panel"));
    EXPECT_EQ(find("music"), music);
    EXPECT_EQ(find("banner"), banner);
    // The list follows the order in which the objects were kept.
    EXPECT_EQ(stage().keptObjects(), (std::vector<ObjectId>{music, banner}));
    EXPECT_FALSE(Noted("Awake music"));  // nothing wakes twice
    // Being kept protects an object from scene loads, not from being destroyed.
    ops().DestroyObject("music");
    runner().step();
    EXPECT_FALSE(find("music"));
}

TEST_F(CoreTest, HeldBackKeyRepeatsEveryFrameButReleaseIsOnce) {
    startWith({Def("x")});
    struct Frame { bool down; bool held, released; };
    // Two held frames, then two with the key up: the release shows in the first of those and is
    // gone in the second.
    const Frame frames[] = {{true, true, false}, {true, true, false}, {false, false, true}, {false, false, false}};
    for (const Frame& f : frames) {
        runner().holdBack(f.down);
        runner().step();
        EXPECT_EQ(ops().BackKeyHeld(), f.held);
        EXPECT_EQ(ops().BackKeyReleased(), f.released);
    }
}

// The press is one step; held, the key repeats after 0.4 s and then every 0.1 s, in real
// time: a paused game (time scale 0) still walks back.
TEST_F(CoreTest, TheBackKeyStepsAtItsPressThenRepeatsLikeAKeyboardsKey) {
    startWith({Def("x")});
    stage().setTimeScale(0);
    runner().holdBack(true);
    std::vector<int> steps;
    for (int frame = 0; frame < 45; ++frame) {
        runner().step();
        if (ops().BackKeyStep()) steps.push_back(frame);
    }
    // At 60 frames a second, 0.4 s is 24 frames and 0.1 s is 6. The press steps at frame 0, the
    // first repeat comes at 24, and the next ones at 30, 36 and 42.
    EXPECT_EQ(steps, (std::vector<int>{0, 24, 30, 36, 42}));
    runner().holdBack(false);
    runner().step();
    EXPECT_FALSE(ops().BackKeyStep());
    runner().holdBack(true);
    runner().step();
    EXPECT_TRUE(ops().BackKeyStep());  // a new press steps at once
}

TEST_F(CoreTest, ALongBackPressWalksBackAStepAtEachRepeat) {
    // The order gives the build indexes: "menu" is 0 and "freeze" is 3, so each step back lowers
    // the index by one.
    for (const char* name : {"menu", "mix", "mould", "freeze"}) addScene(name, {Def("s").script("StepBack")});
    struct Hold {
        int frames;
        const char* expect;
    };
    // Frames are counted from 1 here, so repeats fall on frames 25 and 31. A hold of 24 frames has
    // made just the step of the press, from "freeze" to "mould"; the 25th goes on to "mix" and the
    // 31st to "menu". The repeat timing must carry on across the scene loads in between.
    const Hold holds[] = {{1, "mould"}, {6, "mould"}, {24, "mould"}, {25, "mix"}, {31, "menu"}};
    for (const Hold& h : holds) {
        SCOPED_TRACE(h.frames);
        // The key is let go and the scene set back before each case, so that the next hold counts
        // as a new press from "freeze".
        runner().holdBack(false);
        stage().requestLoad("freeze");
        runner().step();
        runner().holdBack(true);
        runner().steps(h.frames);
        EXPECT_EQ(stage().sceneName(), h.expect);
    }
}

// A press and its release are one action: the scene that the press left does not get
// the release.
TEST_F(CoreTest, TheBackKeysReleaseGoesOnlyToTheSceneThatSawItsPress) {
    addScene("a", {Def("s").script("BackRelease")});
    addScene("b", {Def("s").script("BackRelease")});
    runner().start(0);
    runner().step();
    runner().holdBack(true);
    runner().step();
    // The load happens at the end of the next step, with the key still down. "b" therefore begins
    // during a press that it did not see start.
    stage().requestLoad("b");
    runner().step();
    runner().holdBack(false);
    runner().step();
    EXPECT_EQ(Journal(), std::vector<std::string>{});
    // Press and release now both fall within "b", so its script sees the release.
    runner().holdBack(true);
    runner().step();
    runner().holdBack(false);
    runner().step();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"released in b"}));
}

// ---- transforms ----

TEST_F(CoreTest, ParentsTurnAndScaleTheirChildren) {
    startWith({Def("arm", {Def("hand").at(1, 0)}).at(2, 1).turned(90).scaled(2)});
    const Vec3 hand = stage().worldPosition(find("hand"));
    // The hand's local (1, 0) is scaled by 2 to (2, 0), turned by 90 degrees to (0, 2) and moved
    // by (2, 1), which gives (2, 3). Scaling or turning after the move would give another point.
    EXPECT_NEAR(hand.x, 2, 1e-5);
    EXPECT_NEAR(hand.y, 3, 1e-5);
    EXPECT_NEAR(stage().worldRotation(find("hand")), 90, 1e-5);
    EXPECT_EQ(stage().worldScale(find("hand")), (Vec3{2, 2, 1}));

    // SetPosition is world space; re-parenting keeps the world position.
    ops().SetPosition("hand", {0, 0, 0});
    EXPECT_NEAR(stage().worldPosition(find("hand")).x, 0, 1e-5);
    ObjectId cup = stage().createObject("cup");
    stage().setWorldPosition(cup, {5, 5, 0});
    ops().SetParent(cup, "hand");
    EXPECT_NEAR(stage().worldPosition(cup).x, 5, 1e-4);
    EXPECT_NEAR(stage().worldPosition(cup).y, 5, 1e-4);
    // World scale is kept too: under a hand with world scale 2, the cup stays at 1.
    EXPECT_NEAR(stage().worldScale(cup).x, 1, 1e-5);
    EXPECT_EQ(stage().pathOf(cup), "arm/hand/cup");
    ops().SetParent("arm", cup);  // would make a loop: refused
    EXPECT_EQ(stage().pathOf(cup), "arm/hand/cup");
}

TEST_F(CoreTest, SpawnCopiesATemplateUnrotatedAtAWorldPoint) {
    startWith({Def("cont").at(1, 1).scaled(2),
               Def("DPM", {Def("dot").at(0.5f, 0)}).turned(30).sprite("box").script("Probe")});
    Journal().clear();
    // The template is turned by 30 degrees, but the copy has rotation 0. Children and scripts are
    // copied with it, and the copy wakes within the call.
    ObjectId mark = ops().Spawn("DPM", {3, -1, 0});
    ASSERT_TRUE(mark);
    EXPECT_EQ(stage().worldPosition(mark), (Vec3{3, -1, 0}));
    EXPECT_EQ(stage().worldRotation(mark), 0);
    EXPECT_EQ(stage().pathOf(stage().object(mark)->children.at(0)), "DPM/dot");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Awake DPM", "OnEnable DPM"}));
    // Both have the name "DPM", so which one a search by name returns depends on tree order alone.
    // Callers should hold on to the handle that Spawn returns.
    EXPECT_NE(find("DPM"), mark);  // the copy comes last in tree order
    ops().SetParent(mark, "cont");
    EXPECT_EQ(stage().worldPosition(mark), (Vec3{3, -1, 0}));
    EXPECT_EQ(find("DPM"), mark);  // now under "cont", ahead of the template
}

// ---- sprites ----

TEST_F(CoreTest, SpritesComeFromTheObjectsCollection) {
    // The collection maps sprite names to pictures: "bowl" shows the picture "box" and "bowlFull"
    // shows "wide".
    runner().content().addCollection("kitchen", {{"bowl", "box"}, {"bowlFull", "wide"}});
    Def bowl("bowl");
    bowl.def.sprite = SpriteRenderer{};
    bowl.def.sprite->collection = "kitchen";
    bowl.def.sprite->sprite = "bowl";
    startWith({bowl.at(1, 0)});
    EXPECT_EQ(ops().CurrentSpriteName("bowl"), "bowl");
    Rect r = ops().SpriteBounds("bowl");
    // The bounds are in world space: a picture one unit wide, centred on the object at x = 1,
    // reaches from 0.5 to 1.5. The change to "wide" moves the right edge to 2.
    EXPECT_FLOAT_EQ(r.minX, 0.5f);
    EXPECT_FLOAT_EQ(r.maxX, 1.5f);
    ops().SetSprite("bowl", "bowlFull");
    EXPECT_EQ(ops().CurrentSpriteName("bowl"), "bowlFull");
    EXPECT_FLOAT_EQ(ops().SpriteBounds("bowl").maxX, 2.0f);
    ops().SetSprite("bowl", "bowlEmpty");  // not in the collection: kept as it was
    EXPECT_EQ(ops().CurrentSpriteName("bowl"), "bowlFull");
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "content: scene \"a\": object \"bowl\": no sprite \"bowlEmpty\" in collection \"kitchen\""}));
    // Given by picture instead of by name. In this collection "box" belongs to "bowl", so that
    // becomes the current name.
    ops().SetSpriteAsset("bowl", "box");
    EXPECT_EQ(ops().CurrentSpriteName("bowl"), "bowl");
}

// ---- input ----

TEST_F(CoreTest, PressesGoToTheTopmostTouchAreaUnderThePointer) {
    // Three areas overlap at the origin; "front" is on a higher layer, "late" later in tree order.
    startWith({Def("back").touch(2, 2).sprite("box", "Background", 5).script("Probe"),
               Def("front").touch(2, 2).sprite("box", "Foreground", 0).script("Probe"),
               Def("late").touch(2, 2).sprite("box", "Foreground", 0).script("Probe"),
               Def("aside").at(3, 0).touch(1, 1).script("Probe")});
    Journal().clear();
    runner().press({0, 0, 0});
    runner().step();
    runner().move({0.5f, 0, 0});
    runner().steps(2);
    runner().release();
    runner().step();
    // The layer is compared first, so "back" loses in spite of its higher order number of 5.
    // "front" and "late" are equal in both, and the later one in tree order wins. PressMove comes
    // on each held frame, also on the second, where the pointer did not move.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"PressBegin late", "PressMove late", "PressMove late",
                                                   "PressEnd late"}));
    // The area is centred at x = 3 and one unit wide, so it ends at 3.5: 3.4 is inside and 3.6 is
    // outside.
    EXPECT_EQ(stage().touchAreaAt({3.4f, 0.4f, 0}), find("aside"));
    EXPECT_FALSE(stage().touchAreaAt({3.6f, 0, 0}));
    ops().SetCollider("late", false);
    EXPECT_EQ(stage().touchAreaAt({0, 0, 0}), find("front"));
    ops().SetActive("front", false);
    EXPECT_EQ(stage().touchAreaAt({0, 0, 0}), find("back"));
}

TEST_F(CoreTest, TapButtonsFireOnReleaseOverTheSameObject) {
    // The arguments of button are the operation, then the target's name, then the value passed to
    // it. Without a target, the button's own object is used.
    startWith({Def("play").at(-2, 0).sprite("box").button("tapped"),
               Def("eye").at(2, 0).sprite("box").button("show", "panel", "eyes/blue"),
               Def("panel").script("Probe"),
               Def("self").at(0, 3).sprite("box").button("tapped").script("Probe"),
               Def("broken").at(0, -3).sprite("box").button("nothing").script("Probe")});
    struct Tap { const char* what; Vec3 down, up; const char* expect; };
    const Tap taps[] = {
        {"target with argument", {2, 0, 0}, {2.2f, 0.1f, 0}, "show eyes/blue panel"},
        {"default target is itself", {0, 3, 0}, {0, 3, 0}, "tapped self"},
        {"dragged off before release", {0, 3, 0}, {0, 1, 0}, nullptr},
        {"released on another button", {0, 3, 0}, {2, 0, 0}, nullptr},
    };
    for (const Tap& t : taps) {
        SCOPED_TRACE(t.what);
        Journal().clear();
        runner().press(t.down);
        runner().step();
        runner().move(t.up);
        runner().release();
        runner().step();
        // The whole journal is compared, so a press callback or a second button firing would fail
        // the case as well.
        if (t.expect) EXPECT_EQ(Journal(), (std::vector<std::string>{t.expect}));
        else EXPECT_EQ(Journal(), std::vector<std::string>{});
    }
    // A button switched off, or on a switched-off object, ignores taps.
    Journal().clear();
    ops().SetButton("self", false);
    runner().tap("self");
    ops().SetButton("self", true);
    ops().SetActive("self", false);
    Journal().clear();  // its OnDisable
    runner().tap(Vec3{0, 3, 0});
    EXPECT_EQ(Journal(), std::vector<std::string>{});
    // "play" has no script with its operation: reported once, however often tapped.
    runner().tap("play");
    runner().tap("play");
    EXPECT_EQ(errors(), (std::vector<std::string>{"content: scene \"a\": object \"play\" has no operation \"tapped\""}));
}

TEST_F(CoreTest, ABlockingPanelTakesEveryTouchMeantForWhatIsDrawnUnderIt) {
    // Takes the Def by value and returns the changed copy, so it can wrap a definition in the
    // middle of the scene list.
    auto blocking = [](Def d) {
        d.def.blockTouches = true;
        return d;
    };
    // The panel's root has no picture: it lies where its dim is (UI 20). The dim is small,
    // yet the panel blocks the whole screen.
    startWith(
        {Def("under").touch(2, 2).sprite("box").button("tapped").script("Probe"),
         Def("far").at(7, 0).touch(1, 1).sprite("box", "UI", 19).button("tapped").script("Probe"),
         blocking(
             Def("panel",
                 {Def("dim").sprite("box", "UI", 20),
                  Def("ok").at(0, 3).touch(1, 1).sprite("box", "UI", 23).button("tapped").script("Probe")}))
             .off(),
         Def("over").at(-3, 0).touch(1, 1).sprite("box", "Top", 0).button("tapped").script("Probe")});
    const ObjectId panel = stage().findAny("panel");
    auto touches = [] {  // presses and taps only, not the panel's own wake-up
        std::vector<std::string> seen;
        for (const std::string& line : Journal())
            if (line.rfind("Press", 0) == 0 || line.rfind("tapped", 0) == 0) seen.push_back(line);
        return seen;
    };
    Journal().clear();
    // A held press that the panel opens over ends where it is.
    runner().press({0, 0, 0});
    runner().step();
    // Opened between two steps of a held press. The next step ends the press on "under" with no
    // PressMove, and the later release makes no tap.
    stage().setActive(panel, true);
    runner().move({0.5f, 0, 0});
    runner().step();
    runner().release();
    runner().step();
    EXPECT_EQ(touches(), (std::vector<std::string>{"PressBegin under", "PressEnd under"}));
    struct Tap {
        const char* what;
        Vec3 at;
        const char* expect;
    };
    const Tap taps[] = {
        {"under the dim", {0, 0, 0}, nullptr},
        {"under, beside the dim's picture", {7, 0, 0}, nullptr},
        {"the panel's own button", {0, 3, 0}, "tapped ok"},
        {"drawn over the panel", {-3, 0, 0}, "tapped over"},
    };
    for (const Tap& t : taps) {
        SCOPED_TRACE(t.what);
        Journal().clear();
        runner().tap(t.at);
        if (t.expect)
            EXPECT_TRUE(Noted(t.expect));
        else
            EXPECT_EQ(touches(), std::vector<std::string>{});
    }
    // Closed again, it blocks nothing.
    stage().setActive(panel, false);
    Journal().clear();
    // The same point that the open panel blocked reaches "far" again.
    runner().tap(Vec3{7, 0, 0});
    EXPECT_TRUE(Noted("tapped far"));
}

TEST_F(CoreTest, ScreenPointsMapToTheCameraView) {
    startWith({Def("x")});
    runner().services().screen = {1000, 500};  // aspect 2: 20 by 10 world units
    struct Case { Vec2 px; Vec3 world; };
    // The view is 10 units high, so 500 pixels give 50 pixels per unit. Pixel y grows downwards
    // and world y upwards, hence the top left corner (0, 0) is (-10, 5).
    const Case cases[] = {{{500, 250}, {0, 0, 0}}, {{0, 0}, {-10, 5, 0}}, {{1000, 500}, {10, -5, 0}}};
    for (const Case& c : cases) {
        EXPECT_EQ(ops().ScreenToWorld(c.px.x, c.px.y, 0), c.world);
        // Converted back as well, so the two directions can't drift apart unnoticed.
        Vec2 back = stage().worldToScreen(c.world);
        EXPECT_FLOAT_EQ(back.x, c.px.x);
        EXPECT_FLOAT_EQ(back.y, c.px.y);
    }
}

// ---- system ----

TEST_F(CoreTest, OnlyWebAddressesAreOpened) {
    startWith({Def("x")});
    // The scheme is matched without regard to case, as the last address shows.
    for (const char* a : {"https://example.org/store/apps/details?id=x", "http://example.org", "HTTPS://example.org"}) {
        ops().OpenUrl(a);
        EXPECT_TRUE(runner().passGate()) << a;
    }
    for (const char* a : {"market://details?id=x", "file:///etc/passwd", "javascript:alert(1)", ""})
        ops().OpenUrl(a);
    EXPECT_EQ(runner().services().opened.size(), 3u);
    // Each refused address is an error of its own, the empty one included, and none of them adds
    // to the three that were opened.
    EXPECT_EQ(errors().size(), 4u);
}

TEST_F(CoreTest, RandomBetweenStaysWithinBothBounds) {
    startWith({Def("x")});
    Ops op = ops();
    // Starts far outside the range on the wrong side, so the first draw replaces both values.
    double lo = 1e9, hi = -1e9;
    for (int i = 0; i < 2000; ++i) {
        double r = op.RandomBetween(-2, 3);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    EXPECT_GE(lo, -2);
    EXPECT_LE(hi, 3);
    // Checks that the draws reach close to the ends. With an even spread over 5 units, 2% of them
    // fall in each outer 0.1, about 40 of 2000, so a miss by chance is practically ruled out.
    EXPECT_LT(lo, -1.9);
    EXPECT_GT(hi, 2.9);
    // An empty range is allowed and gives its single value.
    EXPECT_EQ(op.RandomBetween(4, 4), 4);
}

}  // namespace

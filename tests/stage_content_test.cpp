// Scene files: the fixture content round-trips into typed defs, every fault names
// file:line:column, and no damaged file gets past the loader as anything but a ContentError.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "stage/content/assets.h"
#include "stage/content/content.h"
#include "stage/core/script.h"

using namespace stage;
namespace fs = std::filesystem;

namespace {

// A script with one field of each kind content can set.
struct Probe : Script {
    // The nine fields from here to `words` are the count the fixture test expects on the bowl's
    // script, so a field added here needs a value in the fixture scene and a new count there. The
    // defaults stand when the content leaves a field out.
    float speed = 0;
    int count = 0;
    bool flag = false;
    std::string label;
    Vec3 where;
    Color tint;
    ObjectId target;
    std::vector<ObjectId> panels;
    std::vector<std::string> words;
    // The two operations do nothing. They exist so that buttons and tween endings in the fixture
    // content have a name to call.
    void go() {}
    void home() {}
    // The strings given here are the keys the YAML uses under `fields` and the names its buttons
    // call. The table of bad scenes quotes some of them in its expected messages, so renaming one
    // changes those texts too.
    static void Describe(ScriptClass<Probe>& c) {
        c.field("speed", &Probe::speed)
            .field("count", &Probe::count)
            .field("flag", &Probe::flag)
            .field("label", &Probe::label)
            .field("where", &Probe::where)
            .field("tint", &Probe::tint)
            .field("target", &Probe::target)
            .field("panels", &Probe::panels)
            .field("words", &Probe::words)
            .op("go", &Probe::go)
            .op("home", &Probe::home);
    }
};

// A complete content root with build list, scenes, pieces and collections, read by the tests that
// need a load to succeed. The build defines the fixture folder.
const fs::path kGood = fs::path(SWEETLAB_FIXTURES) / "content" / "good";

// Gives each test its own registry, catalogue and library. The test framework makes a new object
// for every test, so a test may add clips or change what a script class looks up without touching
// the others.
class ContentTest : public ::testing::Test {
protected:
    // Fills the catalogue by name alone, with no files behind it. A load refuses an asset the
    // catalogue lacks, so a picture newly used in the good fixture has to be listed here as well.
    ContentTest() {
        registry.add<Probe>("Probe");
        for (const char* a : {"kitchen/bowl", "kitchen/bowl_full", "kitchen/mixer1", "kitchen/mixer2",
                              "kitchen/mixer3", "ui/round", "ui/panel", "ui/logo", "hint/finger", "fx/star"})
            assets.addSprite(a, {1, 1});
        // One clip is enough to turn the checking of clip names on. With none in the catalogue, a
        // scene could name a clip that does not exist and still load.
        assets.addClip("pour", 1.5);
        // `parseSceneText` gets a single scene and no content root, so the collection its sprites
        // refer to is put into the library by hand. It holds just `bowl` and `bowlFull`, which is
        // why rows asking it for `cup` or `jug` must fail.
        library.addCollection("bowl", {{"bowl", "kitchen/bowl"}, {"bowlFull", "kitchen/bowl_full"}});
    }
    // Parses one scene from a string. A scene must carry the name of its file, so with the default
    // file name the text has to begin with `scene: jelly`. Faults come out as a ContentError.
    SceneDef parse(const std::string& text, const std::string& file = "jelly.yaml") {
        return library.parseSceneText(text, file, registry, assets);
    }

    ScriptRegistry registry;
    AssetCatalog assets;
    ContentLibrary library;
};

// Looks through the given list only, not through the children of its objects, and returns a
// reference into that list, which must outlive it. A missing name marks the test as failed and
// yields an empty object, so the checks after it run on defaults and do not read through a bad
// reference.
const ObjectDef& child(const std::vector<ObjectDef>& list, const std::string& name) {
    for (const ObjectDef& o : list)
        if (o.name == name) return o;
    ADD_FAILURE() << "no object " << name;
    static const ObjectDef none;
    return none;
}

// Returns a pointer into the script's own list of fields, or null when the content did not give
// the field. Callers assert that it is not null before they read through it.
const Value* field(const ScriptDef& s, const std::string& name) {
    for (const auto& [k, v] : s.fields)
        if (k == name) return &v;
    return nullptr;
}

// A small content root written for one test.
struct TempRoot {
    // The folder's path, which tests also use to build the file name they expect in an error.
    fs::path dir;
    explicit TempRoot(const std::map<std::string, std::string>& files) {
        // The name is made of the run's seed and the running test's name, so different tests do
        // not share a folder. Two roots in the same test do share one: the second empties it, and
        // the first must not be read after that. A root can be made only while a test runs, as the
        // test's name is asked for here.
        dir = fs::temp_directory_path() /
              ("sweetlab-content-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left, so a stale file cannot join the ones
        // written below.
        fs::remove_all(dir);
        // The keys are paths below the root, such as `scenes/menu.yaml`, and their folders are
        // made on the way. The stream is a temporary that closes at the end of its statement, so
        // the file is complete before a load reads it.
        for (const auto& [name, text] : files) {
            fs::create_directories((dir / name).parent_path());
            std::ofstream(dir / name) << text;
        }
    }
    // Removes the folder however the test ends. A copy of this struct would remove it as well, so
    // it is made in place and not passed by value.
    ~TempRoot() { fs::remove_all(dir); }
};

// Where a load must stop and what it must say.
struct Fault {
    // Compared whole with the file in the error: the bare name for parsed text, the full path for
    // a root on disk.
    std::string file;
    int line;
    int column;  // 0: any column
    // A part of the message, so a row can give the telling words and leave out the rest.
    std::string says;
};

// `load` must throw a ContentError at `want`, whose text starts with that place.
void ExpectFault(const std::function<void()>& load, const Fault& want) {
    // Only a ContentError is caught. Another exception leaves this function and fails the test
    // through the framework, so a fault reported with the wrong type is noticed too.
    try {
        load();
        ADD_FAILURE() << "went through without an error";
    } catch (const ContentError& e) {
        const std::string text = e.what();
        EXPECT_EQ(e.place.file, want.file) << text;
        EXPECT_EQ(e.place.line, want.line) << text;
        // With a column given, the text itself must also open with the place. A fault at 4:28 of
        // jelly.yaml has to start with `jelly.yaml:4:28: `. With column 0 the place is checked
        // through the error's fields and the prefix is left alone.
        if (want.column) {
            EXPECT_EQ(e.place.column, want.column) << text;
            const std::string prefix =
                want.file + ":" + std::to_string(want.line) + ":" + std::to_string(want.column) + ": ";
            EXPECT_TRUE(text.starts_with(prefix)) << text;
        }
        EXPECT_NE(text.find(want.says), std::string::npos) << text;
    }
}

}  // namespace

// Loads the good root and compares the typed result with what its files say, one object after
// another. The numbers repeat the fixture's YAML, so an edit there, even one that moves a row
// down, has to be followed here.
TEST_F(ContentTest, FixtureContentLoadsEveryComponent) {
    ContentLibrary lib;
    lib.load(kGood, registry, assets);
    ASSERT_EQ(lib.sceneCount(), 2);
    // Indices follow the order of the build list, and a name outside it gives -1.
    EXPECT_EQ(lib.indexOf("menu"), 0);
    EXPECT_EQ(lib.indexOf("kitchen"), 1);
    EXPECT_EQ(lib.indexOf("jelly"), -1);
    ASSERT_NE(lib.collection("mixer"), nullptr);
    // Collections map a short sprite name to an asset, so `m2` of `mixer` is the picture
    // `kitchen/mixer2`.
    EXPECT_EQ(lib.collection("mixer")->at("m2"), "kitchen/mixer2");

    const SceneDef& k = *lib.scene(1);
    EXPECT_EQ(k.name, "kitchen");
    // The colour is compared exactly, not within a tolerance, so each channel must be its byte
    // divided by 255 in float, as it is written here.
    EXPECT_EQ(k.background, (Color{0xfd / 255.f, 0xf1 / 255.f, 0xdc / 255.f, 1}));
    // The five are bowl, mixer, label, stars and pause. The last one comes from a piece and has a
    // test of its own below.
    ASSERT_EQ(k.objects.size(), 5u);

    const ObjectDef& bowl = child(k.objects, "bowl");
    EXPECT_EQ(bowl.position, (Vec3{0, -1, 0}));
    EXPECT_EQ(bowl.rotation, (Vec3{0, 0, 15}));
    EXPECT_EQ(bowl.scale, (Vec3{2, 2, 1}));
    // An object's place is where its entry starts. For an entry written as two spaces, a dash, a
    // space and then the first key, that key is at column 5.
    EXPECT_EQ(bowl.at.line, 4);
    EXPECT_EQ(bowl.at.column, 5);
    ASSERT_TRUE(bowl.sprite);
    const SpriteRenderer& s = *bowl.sprite;
    EXPECT_EQ(s.collection, "bowl");
    EXPECT_EQ(s.sprite, "bowl");
    // The asset is worked out while loading: sprite `bowl` of collection `bowl` leads to
    // `kitchen/bowl`. The two names stay beside it.
    EXPECT_EQ(s.asset, "kitchen/bowl");
    EXPECT_FALSE(s.drawn);
    EXPECT_FLOAT_EQ(s.alpha, 0.5f);
    EXPECT_EQ(s.tint, (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(s.layer, "Front");
    EXPECT_EQ(s.order, 2);
    EXPECT_FLOAT_EQ(s.pivot.y, 0);
    EXPECT_TRUE(s.flipX);
    ASSERT_TRUE(bowl.button);
    EXPECT_EQ(bowl.button->operation, "go");
    EXPECT_EQ(bowl.button->target, "mixer");
    EXPECT_EQ(bowl.button->argument, "kitchen/bowl_full");
    EXPECT_FALSE(bowl.button->on);
    EXPECT_FALSE(bowl.button->interfaceButton);
    EXPECT_FLOAT_EQ(bowl.button->pressScale, 1);
    ASSERT_TRUE(bowl.touch);
    EXPECT_EQ(bowl.touch->shape, TouchArea::Shape::Rect);
    EXPECT_FLOAT_EQ(bowl.touch->size.x, 2.4f);
    EXPECT_FLOAT_EQ(bowl.touch->offset.y, 0.2f);
    EXPECT_FALSE(bowl.touch->on);
    EXPECT_TRUE(bowl.touch->solid3d);
    EXPECT_EQ(bowl.touch->layer, "Tap");

    ASSERT_EQ(bowl.scripts.size(), 1u);
    const ScriptDef& probe = bowl.scripts[0];
    EXPECT_EQ(probe.className, "Probe");
    EXPECT_FALSE(probe.enabled);
    // One value for each field of the probe, so every kind of field content can set is read at
    // least once.
    EXPECT_EQ(probe.fields.size(), 9u);
    ASSERT_NE(field(probe, "label"), nullptr);
    // Read here as text, whatever type the field has. The value also keeps the place it was
    // written at, which later lets an error point to it.
    EXPECT_EQ(field(probe, "label")->text(), "1");
    EXPECT_EQ(field(probe, "label")->at().line, 19);
    ASSERT_NE(field(probe, "panels"), nullptr);
    EXPECT_EQ(field(probe, "panels")->items().size(), 2u);

    // The five presets cover the kinds of tween in turn: move, scale, rotate, jump and fade. The
    // order is that of the file, and the checks below rely on it.
    ASSERT_EQ(bowl.tweens.size(), 5u);
    const PresetTween& move = bowl.tweens[0];
    EXPECT_EQ(move.group, "1");
    EXPECT_EQ(move.spec.property, TweenProperty::Position);
    EXPECT_EQ(move.spec.to, (Vec3{0, -1, 0}));
    // Without a start value the flag stays false. The scale tween below has one and sets it.
    EXPECT_FALSE(move.spec.hasFrom);
    EXPECT_EQ(move.spec.ease, Ease::OutBack);
    EXPECT_EQ(move.onDone, "go");
    EXPECT_EQ(move.onDoneTarget, "mixer");
    const PresetTween& scale = bowl.tweens[1];
    EXPECT_EQ(scale.group, "2");
    EXPECT_EQ(scale.spec.property, TweenProperty::Scale);
    EXPECT_EQ(scale.spec.to, (Vec3{1, 1, 1}));
    EXPECT_TRUE(scale.spec.hasFrom);
    EXPECT_EQ(scale.spec.from, (Vec3{0, 0, 1}));
    EXPECT_FLOAT_EQ(scale.spec.delay, 0.2f);
    EXPECT_TRUE(scale.spec.relative);
    EXPECT_TRUE(scale.spec.local);
    EXPECT_EQ(scale.spec.ease, kDefaultEase);
    const PresetTween& spin = bowl.tweens[2];
    EXPECT_TRUE(spin.autoPlay);
    EXPECT_EQ(spin.spec.property, TweenProperty::Rotation);
    // A turn given as one number is kept in z, the axis that rotates a flat picture.
    EXPECT_FLOAT_EQ(spin.spec.to.z, 10);
    EXPECT_EQ(spin.spec.from, (Vec3{0, 0, -4}));
    // -1 stands for a tween that repeats without end.
    EXPECT_EQ(spin.spec.loops, -1);
    EXPECT_EQ(spin.spec.loopMode, LoopMode::Yoyo);
    EXPECT_EQ(spin.spec.ease, Ease::InOutSine);
    const PresetTween& jump = bowl.tweens[3];
    EXPECT_EQ(jump.spec.property, TweenProperty::Jump);
    EXPECT_FLOAT_EQ(jump.spec.jumpPower, 2);
    EXPECT_EQ(jump.spec.jumps, 3);
    const PresetTween& fade = bowl.tweens[4];
    EXPECT_EQ(fade.spec.property, TweenProperty::Alpha);
    // A fade has one number at each end, and it is kept in the x of the vectors the other tweens
    // use.
    EXPECT_FLOAT_EQ(fade.spec.to.x, 0);
    EXPECT_FLOAT_EQ(fade.spec.from.x, 1);

    ASSERT_EQ(bowl.children.size(), 1u);
    EXPECT_TRUE(bowl.children[0].keep);
    EXPECT_EQ(bowl.children[0].sprite->asset, "hint/finger");
    EXPECT_EQ(bowl.children[0].sprite->layer, "Default");  // defaults from the component

    const ObjectDef& mixer = child(k.objects, "mixer");
    EXPECT_EQ(mixer.rotation, (Vec3{0, 0, 90}));
    ASSERT_TRUE(mixer.frames);
    // The frames are kept as the collection's short names, not as asset paths.
    EXPECT_EQ(mixer.frames->frames, (std::vector<std::string>{"m1", "m2", "m3"}));
    EXPECT_FLOAT_EQ(mixer.frames->fps, 12);
    EXPECT_TRUE(mixer.frames->loop);
    EXPECT_TRUE(mixer.frames->playOnWake);
    ASSERT_TRUE(mixer.animator);
    EXPECT_TRUE(mixer.animator->on);
    EXPECT_FLOAT_EQ(mixer.animator->clip.length, 2);
    EXPECT_FALSE(mixer.animator->clip.loop);
    ASSERT_EQ(mixer.animator->clip.tracks.size(), 2u);
    EXPECT_EQ(mixer.animator->clip.tracks[0].channel, AnimationClip::Channel::PosX);
    EXPECT_FLOAT_EQ(mixer.animator->clip.tracks[0].keys[1].value, 0.5f);
    EXPECT_EQ(mixer.animator->clip.tracks[1].channel, AnimationClip::Channel::Alpha);
    ASSERT_EQ(mixer.animator->clip.events.size(), 2u);
    EXPECT_FLOAT_EQ(mixer.animator->clip.events[0].time, 0.5f);  // kept in time order

    const ObjectDef& label = child(k.objects, "label");
    // One object carries three components here, which shows that they load side by side.
    ASSERT_TRUE(label.text && label.image && label.scroll);
    EXPECT_EQ(label.text->text, "Hello");
    EXPECT_FLOAT_EQ(label.text->size, 0.8f);
    EXPECT_EQ(label.text->color, (Color{0, 0, 1, 1}));
    EXPECT_EQ(label.text->order, 3);
    EXPECT_EQ(label.image->asset, "ui/round");
    EXPECT_FALSE(label.image->drawn);
    EXPECT_EQ(label.image->tint, (Color{0, 1, 0, 1}));
    EXPECT_EQ(label.image->layer, "Top");
    EXPECT_FLOAT_EQ(label.scroll->contentSize.y, 10);
    EXPECT_FLOAT_EQ(label.scroll->viewSize.y, 3);
    EXPECT_FLOAT_EQ(label.scroll->horizontal, 0.5f);
    EXPECT_FLOAT_EQ(label.scroll->vertical, 0);

    const ObjectDef& stars = child(k.objects, "stars");
    EXPECT_TRUE(stars.isTemplate);
    EXPECT_FALSE(stars.active);  // a template waits inactive
    ASSERT_TRUE(stars.particles && stars.sound);
    const ParticleEmitter& p = *stars.particles;
    EXPECT_FLOAT_EQ(p.rate, 20);
    // The list is checked in order of time, with the burst at 0 first.
    ASSERT_EQ(p.bursts.size(), 2u);
    EXPECT_FLOAT_EQ(p.bursts[0].time, 0);  // sorted by time
    EXPECT_EQ(p.bursts[0].count, 8);
    EXPECT_FLOAT_EQ(p.duration, 2);
    EXPECT_TRUE(p.looping);
    EXPECT_FLOAT_EQ(p.lifetimeSpread, 0.5f);
    EXPECT_FLOAT_EQ(p.speedSpread, 1);
    EXPECT_FLOAT_EQ(p.direction, 45);
    EXPECT_FLOAT_EQ(p.spread, 30);
    EXPECT_FLOAT_EQ(p.gravity.y, -9.8f);
    EXPECT_FLOAT_EQ(p.area.y, 2);
    EXPECT_EQ(p.startColor, (Color{1, 1, 0, 1}));
    EXPECT_EQ(p.endColor, (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(p.startSize, 0.3f);
    EXPECT_FLOAT_EQ(p.endAlpha, 0.1f);
    EXPECT_EQ(p.asset, "fx/star");
    EXPECT_EQ(p.layer, "FX");
    EXPECT_EQ(p.order, 7);
    EXPECT_EQ(p.maxParticles, 50);
    EXPECT_TRUE(p.playOnWake);
    EXPECT_EQ(p.seed, 42u);
    EXPECT_EQ(stars.sound->clip, "pour");
    EXPECT_FLOAT_EQ(stars.sound->volume, 0.5f);
    EXPECT_TRUE(stars.sound->loop && stars.sound->playOnWake && stars.sound->music);
}

// Follows the object `pause`, which a scene entry places from a piece, and checks which of the two
// each setting comes from. The rule is that the entry wins key by key, and what it leaves out
// stays as the piece has it.
TEST_F(ContentTest, PlacedPieceTakesTheEntrysKeysOverItsOwn) {
    ContentLibrary lib;
    lib.load(kGood, registry, assets);
    const ObjectDef& pause = child(lib.scene("kitchen")->objects, "pause");

    EXPECT_EQ(pause.position, (Vec3{0, 2, -1}));
    EXPECT_TRUE(pause.active);  // the piece itself is inactive
    // A component given on the placing entry keeps the piece's other settings.
    ASSERT_TRUE(pause.sprite);
    // The order is the entry's, while asset and layer are still the piece's. Replacing the
    // component as a whole would lose both.
    EXPECT_EQ(pause.sprite->order, 9);
    EXPECT_EQ(pause.sprite->asset, "ui/panel");
    EXPECT_EQ(pause.sprite->layer, "UI");
    // The script's field given here replaces the piece's; the others stay.
    ASSERT_EQ(pause.scripts.size(), 1u);
    // Script fields merge in the same way as component settings: `label` is the entry's and
    // `speed` the piece's, in one script and not in two.
    ASSERT_NE(field(pause.scripts[0], "label"), nullptr);
    EXPECT_EQ(field(pause.scripts[0], "label")->text(), "placed");
    ASSERT_NE(field(pause.scripts[0], "speed"), nullptr);
    EXPECT_EQ(field(pause.scripts[0], "speed")->text(), "1");
    // The piece's field keeps the place it was written at.
    EXPECT_NE(field(pause.scripts[0], "speed")->at().file.find("panel.yaml"), std::string::npos);

    // Children: the piece's own (placing another piece twice), then the entry's.
    ASSERT_EQ(pause.children.size(), 3u);
    // The order of children matters: the piece's own come first, as it lists them, and the entry's
    // are added after them.
    EXPECT_EQ(pause.children[0].name, "resume");
    EXPECT_EQ(pause.children[1].name, "home");
    EXPECT_EQ(pause.children[2].name, "extra");
    // Both children come from the same inner piece, yet each calls its own operation, so a setting
    // given at one placing must not leak into the other.
    EXPECT_EQ(pause.children[0].button->operation, "go");
    EXPECT_EQ(pause.children[1].button->operation, "home");
    EXPECT_TRUE(pause.children[1].button->interfaceButton);  // from the inner piece
    EXPECT_FLOAT_EQ(pause.children[1].position.x, 1);
    ASSERT_TRUE(pause.children[1].touch);
    EXPECT_EQ(pause.children[1].touch->shape, TouchArea::Shape::Circle);
}

// One bad scene per row: where the loader must point and what it must say.
struct BadFile {
    // Shown as the trace of a failing row, so that the row can be told from the rest.
    const char* what;
    const char* text;
    // Both count from 1, and every row gives a column, so the start of the message is checked for
    // all of them.
    int line, column;
    const char* says;
};

// Places are counted in the text of the row. In the `radius` row, `touch` starts at column 5, its
// brace at 12, `rect` at 14 and `radius` at 28. A wrong item in a list is named at the item: in
// `panels: [a/b, a/c]` the fault is at `a/c`, column 49. Something missing or not found below an
// object, such as its name, a button's target or a mask's holes, is named where the object's entry
// starts.
const BadFile kBadFiles[] = {
    {"syntax", "scene: jelly\nobjects: [\n  - name: a\n", 3, 3, "YAML syntax error"},
    {"unknown scene key", "scene: jelly\nobject: []\n", 2, 1, "unknown key \"object\" in scene file; allowed: scene"},
    {"unknown object key", "scene: jelly\nobjects:\n  - name: a\n    sprit: {}\n", 4, 5,
     "unknown key \"sprit\" in object; allowed: name, use, position"},
    {"unknown component field", "scene: jelly\nobjects:\n  - name: a\n    touch: { rect: [1, 1], radius: 2 }\n", 4,
     28, "unknown key \"radius\" in touch"},
    {"key given twice", "scene: jelly\nobjects:\n  - name: a\n    name: b\n", 4, 5, "key \"name\" given twice"},
    {"missing name", "scene: jelly\nobjects:\n  - position: [0, 0]\n", 3, 5, "missing key \"name\""},
    {"missing scene key", "objects: []\n", 1, 1, "missing key \"scene\""},
    {"not a number", "scene: jelly\nobjects:\n  - name: a\n    sprite: { asset: kitchen/bowl, alpha: half }\n", 4,
     43, "expected a number"},
    {"not a vector", "scene: jelly\nobjects:\n  - name: a\n    position: [1]\n", 4, 15, "expected [x, y] or [x, y, z]"},
    {"not a bool", "scene: jelly\nobjects:\n  - name: a\n    active: maybe\n", 4, 13, "expected true or false"},
    {"unquoted colour", "scene: jelly\nbackground: #fff\n", 2, 1, "# starts a comment"},
    {"missing collection", "scene: jelly\nobjects:\n  - name: a\n    sprite: { collection: cup, name: c }\n", 4, 27,
     "unknown sprite collection \"cup\""},
    {"sprite not in collection", "scene: jelly\nobjects:\n  - name: a\n    sprite: { collection: bowl, name: cup }\n",
     4, 39, "sprite \"cup\" is not in collection \"bowl\""},
    {"unknown asset", "scene: jelly\nobjects:\n  - name: a\n    image: { asset: ui/nothing }\n", 4, 21,
     "unknown asset \"ui/nothing\""},
    {"sprite without picture", "scene: jelly\nobjects:\n  - name: a\n    sprite: { order: 1 }\n", 4, 13,
     "a sprite needs `asset`"},
    {"unknown clip", "scene: jelly\nobjects:\n  - name: a\n    sound: { clip: splash }\n", 4, 20,
     "unknown clip \"splash\""},
    {"duplicate sibling", "scene: jelly\nobjects:\n  - name: a\n    children:\n      - name: b\n      - name: b\n",
     6, 9, "duplicate object name \"b\""},
    {"duplicate root", "scene: jelly\nobjects:\n  - name: a\n  - name: a\n", 4, 5, "duplicate object name \"a\""},
    {"scene name differs from file", "scene: lolli\n", 1, 8, "file named \"jelly\""},
    {"unknown script class", "scene: jelly\nobjects:\n  - name: a\n    scripts: [Probe, Nobody]\n", 4, 22,
     "unknown script class \"Nobody\"; known: Probe"},
    {"unknown field", "scene: jelly\nobjects:\n  - name: a\n    scripts:\n      - { class: Probe, fields: { sped: 1 } }\n",
     5, 35, "has no field \"sped\"; fields: count, flag"},
    {"field does not convert",
     "scene: jelly\nobjects:\n  - name: a\n    scripts:\n      - { class: Probe, fields: { count: lots } }\n", 5, 42,
     "field \"count\" of Probe"},
    {"unknown object path in a field",
     "scene: jelly\nobjects:\n  - name: a\n    children: [{ name: b }]\n    scripts:\n"
     "      - { class: Probe, fields: { panels: [a/b, a/c] } }\n",
     6, 49, "no object \"a/c\""},
    {"unknown button target", "scene: jelly\nobjects:\n  - name: a\n    button: { call: go, target: b }\n", 3, 5,
     "no object \"b\""},
    {"unknown piece", "scene: jelly\nobjects:\n  - use: pause\n", 3, 10, "unknown piece \"pause\""},
    {"unknown ease", "scene: jelly\nobjects:\n  - name: a\n    tweens: [{ move: [1, 1], ease: OutWobble }]\n", 4, 36,
     "unknown ease \"OutWobble\""},
    {"tween with two kinds", "scene: jelly\nobjects:\n  - name: a\n    tweens: [{ move: [1, 1], fade: 0 }]\n", 4, 30,
     "a tween does one thing"},
    {"tween with no kind", "scene: jelly\nobjects:\n  - name: a\n    tweens: [{ duration: 1 }]\n", 4, 14,
     "a tween needs one of move"},
    {"a gap on a tween that ends", "scene: jelly\nobjects:\n  - name: a\n    tweens: [{ fade: 0, gap: 2 }]\n", 4,
     14, "`gap` belongs to an endless tween"},
    {"frames outside the collection",
     "scene: jelly\nobjects:\n  - name: a\n    sprite: { collection: bowl, name: bowl }\n"
     "    frames: { frames: [bowl, jug] }\n",
     5, 30, "sprite \"jug\" is not in collection \"bowl\""},
    {"mask holes not below it",
     "scene: jelly\nobjects:\n  - name: a\n    mask: { holes: cont }\n  - name: cont\n", 3, 5,
     "mask of \"a\": no object \"cont\" below it"},
    {"empty file", "", 1, 1, "expected a map for scene file"},
};

// A cut-out group's settings, given and left out; a shade out of range is held to 0..1.
TEST_F(ContentTest, MaskSettingsLoad) {
    // The path of the holes is looked up from the object with the mask, so `bites/all` is a
    // grandchild of `meal`. The second mask is empty and falls back to a child named `holes`,
    // which has to be there, as a path that finds nothing is a fault.
    const SceneDef scene = parse(
        "scene: jelly\nobjects:\n"
        "  - name: meal\n    mask: { holes: bites/all, on: false, shade: 1.5, shadeWidth: 0.2 }\n"
        "    children: [{ name: bites, children: [{ name: all }] }]\n"
        "  - name: plain\n    mask: {}\n    children: [{ name: holes }]\n");
    ASSERT_TRUE(child(scene.objects, "meal").mask);
    const CutMask& m = *child(scene.objects, "meal").mask;
    EXPECT_EQ(m.holes, "bites/all");
    EXPECT_FALSE(m.on);
    // The file says 1.5, which is brought down to 1 and not refused.
    EXPECT_FLOAT_EQ(m.shade, 1);
    EXPECT_FLOAT_EQ(m.shadeWidth, 0.2f);
    const CutMask& d = *child(scene.objects, "plain").mask;
    EXPECT_EQ(d.holes, "holes");
    EXPECT_TRUE(d.on);
    EXPECT_FLOAT_EQ(d.shade, 0);
}

TEST_F(ContentTest, BadScenesNameFileLineAndColumn) {
    assets.addClip("pour", 1);
    for (const BadFile& bad : kBadFiles) {
        SCOPED_TRACE(bad.what);
        // A new row needs no code, but its scene must be called `jelly`, unless the name is the
        // fault it shows.
        ExpectFault([&] { parse(bad.text); }, {"jelly.yaml", bad.line, bad.column, bad.says});
    }
}

// Parses the same text twice, once with a catalogue that has a picture but no clip, and once with
// the fixture's, which knows `pour`. The first lets the unknown clip through by its name, the
// second refuses it.
TEST_F(ContentTest, ClipsAreCheckedOnlyWhenTheCatalogueHasSounds) {
    const std::string text = "scene: jelly\nobjects:\n  - name: a\n    sound: { clip: splash }\n";
    AssetCatalog noSounds;
    noSounds.addSprite("kitchen/bowl", {1, 1});
    EXPECT_EQ(library.parseSceneText(text, "jelly.yaml", registry, noSounds).objects[0].sound->clip, "splash");
    EXPECT_THROW(parse(text), ContentError);
}

// Faults that need more than one file to show: the build list, the pieces and the collections are
// read together from a folder written for each case.
TEST_F(ContentTest, ContentRootFaults) {
    const std::string menu = "scene: menu\n";
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        // Joined to the folder's path before comparing, since the error names the file in full.
        const char* file;  // below the content root
        int line, column;
        const char* says;
    };
    // The place is that of the reference which cannot be met. In `scenes: [menu, menu]` it is the
    // second `menu`, at column 16, and a listed scene without a file is named in the build list.
    // Pieces that place each other are caught where the circle closes, at `use: a` in the second
    // piece. The broken piece `p` is placed by no scene, and a full load still reports it.
    const Case cases[] = {
        {"scene twice in the build list", {{"build.yaml", "scenes: [menu, menu]\n"}, {"scenes/menu.yaml", menu}},
         "build.yaml", 1, 16, "in the build list twice"},
        {"no file for a listed scene", {{"build.yaml", "scenes:\n  - menu\n  - shop\n"}, {"scenes/menu.yaml", menu}},
         "build.yaml", 3, 5, "no scene file for \"shop\""},
        {"pieces placing each other",
         {{"build.yaml", "scenes: [menu]\n"},
          {"scenes/menu.yaml", menu},
          {"pieces/a.yaml", "name: a\nchildren: [{ use: b }]\n"},
          {"pieces/b.yaml", "name: b\nchildren:\n  - use: a\n"}},
         "pieces/b.yaml", 3, 10, "places itself: a -> b -> a"},
        {"collection asset missing",
         {{"build.yaml", "scenes: [menu]\n"}, {"scenes/menu.yaml", menu}, {"collections.yaml", "cup: { c: ui/cup }\n"}},
         "collections.yaml", 1, 11, "unknown asset \"ui/cup\""},
        {"fault inside a piece",
         {{"build.yaml", "scenes: [menu]\n"}, {"scenes/menu.yaml", menu}, {"pieces/p.yaml", "name: p\nscale: 2\n"}},
         "pieces/p.yaml", 2, 8, "expected [x, y] or [x, y, z]"},
        {"scene file in another name",
         {{"build.yaml", "scenes: [menu]\n"}, {"scenes/menu.yaml", "scene: Menu\n"}}, "scenes/menu.yaml", 1, 8,
         "file named \"menu\""},
        {"no build list", {{"scenes/menu.yaml", menu}}, "build.yaml", 1, 1, "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempRoot root(c.files);
        ContentLibrary lib;
        // A scene put in beforehand shows whether a load that fails halfway has already changed
        // the library.
        lib.addScene(SceneDef{"old", {}, {}, {}});
        ExpectFault([&] { lib.load(root.dir, registry, assets); },
                    {(root.dir / c.file).string(), c.line, c.column, c.says});
        EXPECT_EQ(lib.indexOf("old"), 0) << "a failed load leaves the library as it was";
    }
}

// Names a script's code finds objects and tween groups by are checked where the scene
// gives the script, not when the code first runs.
TEST_F(ContentTest, NamesTheScriptsLookUpAreCheckedAtLoad) {
    // `find` gives the registry's own entry, so the changes below hold for the loads that follow
    // in this test and end with its registry.
    ScriptClassInfo& probe = *registry.find("Probe");
    probe.looksUp = {"finger"};
    probe.playsGroups = {"2"};
    // The script stands on the fourth line of this text, and the expected faults point there, at
    // the script that needs the name and not at a place where the name could have been. Putting a
    // line before it would shift them.
    const std::string head = "scene: jelly\nobjects:\n  - name: script\n    scripts: [Probe]\n";
    const std::string finger = "  - name: hint\n    children: [{ name: finger }]\n";
    const std::string group = "  - name: cup\n    tweens: [{ group: \"2\", fade: 0, duration: 1 }]\n";
    EXPECT_NO_THROW(parse(head + finger + group)) << "found below another object too";
    // Leaves out the object and keeps the group, so only one of the two lookups can fail. The next
    // check turns this round.
    ExpectFault([&] { parse(head + group); },
                {"jelly.yaml", 4, 0, "script \"Probe\" finds object \"finger\" by name, and the scene has none"});
    ExpectFault([&] { parse(head + finger); },
                {"jelly.yaml", 4, 0, "script \"Probe\" plays tween group \"2\", and no tween of the scene is in it"});

    // An object kept from another scene may be in any scene of the build list.
    probe.looksUp.clear();
    probe.playsGroups.clear();
    probe.looksUpKept = {"music"};
    const std::string shop = "scene: shop\nobjects:\n  - name: script\n    scripts: [Probe]\n";
    // The object is in `menu` and the script in `shop`. This lookup can be met by another scene of
    // the build list, so it takes a whole root to test it.
    TempRoot kept({{"build.yaml", "scenes: [menu, shop]\n"},
                   {"scenes/menu.yaml", "scene: menu\nobjects: [{ name: music }]\n"},
                   {"scenes/shop.yaml", shop}});
    ContentLibrary lib;
    EXPECT_NO_THROW(lib.load(kept.dir, registry, assets));
    // Takes the same folder as the root above and empties it first, which is fine as that load has
    // ended. The only difference is that `menu` no longer has the object.
    TempRoot lost({{"build.yaml", "scenes: [menu, shop]\n"},
                   {"scenes/menu.yaml", "scene: menu\n"},
                   {"scenes/shop.yaml", shop}});
    ExpectFault([&] { lib.load(lost.dir, registry, assets); },
                {(lost.dir / "scenes/shop.yaml").string(), 4, 0,
                 "finds object \"music\" by name, and no scene of the build list has one"});
}

// A quick start reads a scene when it is first asked for, and the rest on helpers: a
// fault is still found, named where it is, and a scene with one is no scene.
TEST_F(ContentTest, ScenesReadLaterStillNameTheirFaults) {
    // Set for every case, but only the last case has a script of this class, so the others are not
    // affected.
    ScriptClassInfo& probe = *registry.find("Probe");
    probe.looksUpKept = {"music"};
    const std::string build = "build.yaml";
    // Places the piece `cup` under the name `a`, so the first scene needs a piece from the start
    // and is free of faults in every case.
    const std::string menu = "scene: menu\nobjects: [{ name: a, use: cup }]\n";
    const std::string cup = "name: cup\n";
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        bool askedFor;  // the fault is in scene 1, which the test asks for; else only the helpers find it
        const char* file;
        int line;
        const char* says;
    };
    // The first two faults show when `shop` is asked for, the second in a piece that only this
    // scene brings in. The third is in a piece that nothing places, and its open list is reported
    // on the third line, where the file ends. The fourth can be judged only once every scene of
    // the list has been read, so asking for `shop` would not settle it.
    const Case cases[] = {
        {"a scene asked for",
         {{build, "scenes: [menu, shop]\n"}, {"scenes/menu.yaml", menu}, {"pieces/cup.yaml", cup},
          {"scenes/shop.yaml", "scene: shop\nobjects:\n  - name: b\n    scale: 2\n"}},
         true, "scenes/shop.yaml", 4, "expected [x, y] or [x, y, z]"},
        {"a piece only a later scene places",
         {{build, "scenes: [menu, shop]\n"}, {"scenes/menu.yaml", menu}, {"pieces/cup.yaml", cup},
          {"pieces/till.yaml", "name: till\nrotation: x\n"},
          {"scenes/shop.yaml", "scene: shop\nobjects: [{ use: till }]\n"}},
         true, "pieces/till.yaml", 2, "expected"},
        {"a piece no scene places",
         {{build, "scenes: [menu]\n"}, {"scenes/menu.yaml", menu}, {"pieces/cup.yaml", cup},
          {"pieces/till.yaml", "name: till\nscale: [1\n"}},
         false, "pieces/till.yaml", 3, "YAML syntax error"},
        {"a kept object no scene has",
         {{build, "scenes: [menu, shop]\n"}, {"scenes/menu.yaml", menu}, {"pieces/cup.yaml", cup},
          {"scenes/shop.yaml", "scene: shop\nobjects:\n  - name: script\n    scripts: [Probe]\n"}},
         false, "scenes/shop.yaml", 4, "no scene of the build list has one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempRoot root(c.files);
        // The assertion leaves just this lambda when there is no fault, and the rest of the case
        // still runs.
        auto expect = [&](const std::optional<ContentError>& fault) {
            ASSERT_TRUE(fault);
            EXPECT_EQ(fault->place.file, (root.dir / c.file).string()) << fault->what();
            EXPECT_EQ(fault->place.line, c.line) << fault->what();
            EXPECT_NE(std::string(fault->what()).find(c.says), std::string::npos) << fault->what();
        };
        // First way: scenes are read when they are asked for. The healthy scene loads and no fault
        // is known yet, even though one is waiting in another file.
        ContentLibrary asked;
        asked.open(root.dir, registry, assets);
        ASSERT_NE(asked.scene("menu"), nullptr);
        EXPECT_EQ(asked.scene("menu")->objects.at(0).name, "a");
        // Passing true also counts faults met by helpers, and passing false leaves them out, as
        // the checks further down show.
        EXPECT_FALSE(asked.fault(true)) << "nothing else is read until asked";
        if (c.askedFor) {
            // A scene with a fault comes back as null and nothing is thrown. The reason is fetched
            // separately.
            EXPECT_EQ(asked.scene(1), nullptr);
            expect(asked.fault(false));
        }
        // Second way: the helpers read ahead and no scene is asked for. The wait has to come
        // before the checks, or they could look before the helpers have reached the fault.
        ContentLibrary ahead;
        ahead.open(root.dir, registry, assets);
        ahead.readAhead(1, 2);
        ahead.waitForReadAhead();
        EXPECT_FALSE(ahead.fault(false)) << "a fault only the helpers met is not one that was asked for";
        expect(ahead.fault(true));
        // Third way: a plain load reads everything at once and must throw at the same place with
        // the same words, so the way of reading does not change what an author is told.
        ContentLibrary whole;
        ExpectFault([&] { whole.load(root.dir, registry, assets); }, {(root.dir / c.file).string(), c.line, 0, c.says});
    }
}

// A pipe where a scene file should be would block the start for ever.
TEST_F(ContentTest, APipeForASceneFileIsRefused) {
    TempRoot root(std::map<std::string, std::string>{{"build.yaml", "scenes: [menu]\n"}});
    // The root was written without a scene file, so this folder does not exist yet and has to be
    // made for the pipe.
    fs::create_directories(root.dir / "scenes");
    // Opening a pipe to read waits until someone opens it to write, and nobody does here. The
    // loader therefore has to look at the kind of file before it opens it. If that check went,
    // this test would hang and not fail.
    ASSERT_EQ(mkfifo((root.dir / "scenes" / "menu.yaml").c_str(), 0600), 0);
    ContentLibrary lib;
    ExpectFault([&] { lib.load(root.dir, registry, assets); },
                {(root.dir / "scenes" / "menu.yaml").string(), 1, 1, "not a plain file"});
}

TEST_F(ContentTest, PieceFieldPathsResolveWhereThePieceIsPlaced) {
    ContentLibrary lib;
    // The piece is placed by its file's name, `panel`, while its object is called `pause`. The
    // entry renames that object to `elsewhere`, so the path `pause/resume` written in the piece
    // finds nothing in the finished scene. The fault is named in the piece, where the path stands.
    TempRoot root({{"build.yaml", "scenes: [menu]\n"},
                   {"scenes/menu.yaml", "scene: menu\nobjects:\n  - use: panel\n    name: elsewhere\n"},
                   {"pieces/panel.yaml",
                    "name: pause\nchildren: [{ name: resume }]\n"
                    "scripts: [{ class: Probe, fields: { target: pause/resume } }]\n"}});
    SCOPED_TRACE("a field path that the placing renamed away");
    ExpectFault([&] { lib.load(root.dir, registry, assets); },
                {(root.dir / "pieces" / "panel.yaml").string(), 3, 0, "no object \"pause/resume\""});
}

// Cuts a good scene at 300 places and damages some of the pieces further. Either result is fine, a
// scene or a ContentError, but no other exception may come out.
TEST_F(ContentTest, TruncatedFilesFailCleanly) {
    std::ifstream in(kGood / "scenes" / "kitchen.yaml");
    std::string full((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(full.size(), 100u);
    ContentLibrary lib;
    lib.load(kGood, registry, assets);  // brings the pieces

    // The seed is fixed, so each run tries the same cuts and a failure can be repeated.
    std::mt19937 rng(7);
    int parsed = 0;
    for (int i = 0; i < 300; ++i) {
        // The length runs from 0 to one less than the whole, so the text is cut short every time
        // and may be empty.
        std::string text = full.substr(0, rng() % full.size());
        // For one text in three, a random character is replaced by one of twelve that mean
        // something in YAML: brackets, quotes, a colon, a newline and the like. An empty text has
        // no character to replace and is skipped.
        if (i % 3 == 1 && !text.empty()) text[rng() % text.size()] = "[]{}:,-#\"' \n"[rng() % 12];
        try {
            lib.parseSceneText(text, "kitchen.yaml", registry, assets);
            ++parsed;
        } catch (const ContentError&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not a ContentError: " << e.what() << "\n--- for ---\n" << text;
        }
    }
    // Without this, a loader that refused everything would pass the test.
    EXPECT_GT(parsed, 0);  // some cuts fall between whole objects
}

// Files that stand for far more than they spell: each must stop with a short error at a
// place in the file, never crash, hang or eat the memory.
TEST_F(ContentTest, HostileFilesStopWithAPlace) {
    // Builds a short file whose aliases double at each level. Level 1 holds 2 objects, and level n
    // holds two more that each repeat level n-1, so the levels hold 2, 6, 14 and so on. With the
    // named object of each level added, 12 levels stand for 16368 objects in 14 lines of text.
    auto doubling = [](int levels) {
        std::string t =
            "scene: jelly\nobjects:\n  - { name: a1, children: &c1 [{ name: l }, { name: r }] }\n";
        // Each level refers to the anchor of the one before, so the levels have to be written in
        // rising order.
        for (int i = 2; i <= levels; ++i) {
            const std::string me = std::to_string(i), before = std::to_string(i - 1);
            t += "  - { name: a" + me + ", children: &c" + me + " [{ name: l, children: *c" + before +
                 " }, { name: r, children: *c" + before + " }] }\n";
        }
        return t;
    };
    struct Case {
        const char* what;
        std::string text;
        int line;  // 0: any line past the first
        const char* says;
    };
    // Each row is meant to hit one limit. Twelve doubling levels are stopped by the count of
    // objects, while 24 levels, about 67 million objects, have to be stopped by the count of
    // nodes. The 5 MB values check that a message quotes just a little of what it complains about.
    const Case cases[] = {
        {"an object among its own children",
         "scene: jelly\nobjects:\n  - &a\n    name: a\n    children: [*a]\n", 3,
         "refers to the list or map it stands in"},
        {"a field value inside itself",
         "scene: jelly\nobjects:\n  - name: a\n    scripts:\n      - { class: Probe, fields: { words: &w [x, "
         "*w] } }\n",
         5, "refers to the list or map it stands in"},
        {"objects doubling by alias", doubling(12), 0, "more than 2000 objects"},
        {"nodes doubling by alias", doubling(24), 0, "more than 100000 nodes"},
        {"a long value aliased",
         "scene: jelly\nv: &v " + std::string(100'000, 'v') + "\nw: &w [" +
             [] {
                 // A hundred aliases of a 100,000-byte value spell 10 MB, and the ten aliases of
                 // that list 100 MB. These are about a thousand nodes, far below the limit on
                 // nodes, so the text needs a limit of its own.
                 std::string list;
                 for (int i = 0; i < 100; ++i) list += "*v, ";
                 return list;
             }() +
             "]\nx: [*w, *w, *w, *w, *w, *w, *w, *w, *w, *w]\n",
         0, "aliases spell out more than 1 MB of text"},
        {"deep lists", "scene: jelly\nobjects: " + std::string(100, '[') + std::string(100, ']') + "\n", 2,
         "nested deeper than 64 levels"},
        {"lists deeper than the parser goes",
         "scene: jelly\nobjects: " + std::string(5000, '[') + std::string(5000, ']') + "\n", 2,
         "nested deeper than 64 levels"},
        {"a 5 MB asset name",
         "scene: jelly\nobjects:\n  - name: a\n    sprite: { asset: " + std::string(5'000'000, 'y') + " }\n",
         4, "\"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy...\" (5000000 bytes)"},
        // Particle storage is taken up front, and each one drawn: counts have bounds.
        {"a billion particles", "scene: jelly\nobjects:\n  - name: a\n    particles: { maxParticles: 1000000000 }\n",
         4, "expected a whole number from 0 to 2000"},
        {"a burst of a million",
         "scene: jelly\nobjects:\n  - name: a\n    particles:\n      bursts: [[0, 5], [0.5, 1000000]]\n", 5,
         "expected a burst of 0 to 2000 particles"},
        {"a rate of a million", "scene: jelly\nobjects:\n  - name: a\n    particles: { rate: 1e6 }\n", 4,
         "expected particles a second from 0 to 2000"},
        {"a backward rate", "scene: jelly\nobjects:\n  - name: a\n    particles: { rate: -5 }\n", 4,
         "expected particles a second from 0 to 2000"},
        {"a thousand bursts",
         "scene: jelly\nobjects:\n  - name: a\n    particles:\n      bursts: [" + [] {
             // Each burst is a single particle and fine by itself. It is the number of bursts that
             // goes over the limit.
             std::string list;
             for (int i = 0; i < 1000; ++i) list += "[0, 1], ";
             return list;
         }() + "]\n",
         5, "more than 64 bursts"},
        {"a 5 MB field value",
         "scene: jelly\nobjects:\n  - name: a\n    scripts: [{ class: Probe, fields: { count: " +
             std::string(5'000'000, '7') + "x } }]\n",
         4, "field \"count\" of Probe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            parse(c.text);
            ADD_FAILURE() << "went through without an error";
        } catch (const ContentError& e) {
            const std::string text = e.what();
            // A short message is part of the promise: a 5 MB name must not come back as a 5 MB
            // error. The text is cut in the failure output for the same reason.
            EXPECT_LT(text.size(), 400u) << text.substr(0, 400);
            EXPECT_EQ(e.place.file, "jelly.yaml");
            if (c.line)
                EXPECT_EQ(e.place.line, c.line) << text.substr(0, 400);
            else
                EXPECT_GT(e.place.line, 1) << text.substr(0, 400);
            EXPECT_GT(e.place.column, 0);
            EXPECT_NE(text.find(c.says), std::string::npos) << text.substr(0, 400);
        }
    }
}

// A file that is there but cannot be used is named with what is wrong with it, not
// reported as missing.
TEST_F(ContentTest, UnusableAssetsSayWhatIsWrong) {
    // Writes a number low byte first, as WAV files store them: 8000 is 0x1f40 and in four bytes
    // becomes 40 1f 00 00.
    auto le = [](uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xff);
        return s;
    };
    // Makes a tiny WAV file with one channel, 8000 samples a second and 16 bits a sample, hence
    // 16000 bytes a second and 2 bytes a frame. Only the format code varies: 1 is plain PCM, and
    // the test expects 0x55 to be refused as compressed.
    auto wav = [&](uint16_t format) {
        std::string fmt = le(format, 2) + le(1, 2) + le(8000, 4) + le(16000, 4) + le(2, 2) + le(16, 2);
        // The sizes have to agree with what follows them: 16 for the format fields and 4 for the
        // silent data.
        std::string body = "WAVEfmt " + le(16, 4) + fmt + "data" + le(4, 4) + std::string(4, '\0');
        // The size after `RIFF` counts what comes after it, here 40 bytes, and makes a file of 48.
        return "RIFF" + le(uint32_t(body.size()), 4) + body;
    };
    TempRoot root({{"art/ui/play.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>"},
                   {"art/ui/huge.svg", "<svg width=\"1000000\" height=\"10\"/>"},
                   {"art/ui/words.svg", "just words"},
                   {"art/ui/long.svg", "<svg width=\"10\" height=\"10\"><!--" + std::string(2'000'000, '-') + "--></svg>"},
                   {"art/ui/busy.svg", "<svg width=\"10\" height=\"10\"><path d=\"M0 0" + [] {
                        // The path starts with 2 numbers and each of the 15,000 steps adds 2,
                        // which makes the 30002 of the expected message. At 6 bytes a step the
                        // file stays near 90 kB, so the limit on file size does not stop it first.
                        std::string d;
                        for (int i = 0; i < 15'000; ++i) d += " L1 2";
                        return d;
                    }() + "\"/></svg>"},
                   {"sounds/splash.wav", wav(0x55)},
                   {"sounds/pour.wav", wav(1)}});
    // A catalogue of its own, filled from real files, as the fixture's entries have none behind
    // them. An unusable file does not stop the scan. The reason comes out once a scene uses the
    // asset, whose name is its path below the folder without the ending.
    AssetCatalog scanned;
    scanned.scan(root.dir / "art", root.dir / "sounds");
    const struct {
        const char* ref;
        // A `%` stands for the root's folder, which is not known until the test runs.
        const char* says;
    } cases[] = {
        {"image: { asset: ui/play }", "asset \"ui/play\" cannot be used: \"%art/ui/play.svg\" has no size"},
        {"image: { asset: ui/huge }", "declares 1e+06 x 10 units; at most 100000 a side"},
        {"image: { asset: ui/words }", "is not an SVG file"},
        {"image: { asset: ui/long }", "\"%art/ui/long.svg\" is more than 1048576 bytes"},
        {"image: { asset: ui/busy }", "\"%art/ui/busy.svg\" has a path of 30002 numbers; at most 20000"},
        {"sound: { clip: splash }",
         "clip \"splash\" cannot be used: \"%sounds/splash.wav\" holds compressed sound"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ref);
        std::string says = c.says;
        // Puts the folder in place of the `%`, so `%art/ui/play.svg` becomes the file's full path.
        // Rows without the sign are compared as they are.
        if (auto at = says.find('%'); at != std::string::npos) says.replace(at, 1, root.dir.string() + "/");
        const std::string text = std::string("scene: jelly\nobjects:\n  - name: a\n    ") + c.ref + "\n";
        try {
            library.parseSceneText(text, "jelly.yaml", registry, scanned);
            ADD_FAILURE() << "went through";
        } catch (const ContentError& e) {
            // The place is the one in the scene that uses the asset, on the fourth line of the
            // text built above. The asset's own file is named in the message.
            EXPECT_EQ(e.place.line, 4);
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
        }
    }
}

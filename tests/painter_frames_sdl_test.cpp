// The painter keeps its draw order and each object's texture from frame to frame; a
// change between two frames of the same backend must still show on the second one.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <unistd.h>

#include "stage/content/content.h"
#include "stage/core/script.h"
#include "stage/sdl/backend.h"
#include "stage/store/settings.h"
#include "stage/core/stage.h"
#include "support/bare_stage.h"
#include "support/screenshot.h"

namespace {

namespace fs = std::filesystem;
using namespace stage;
using namespace testing_support;

const fs::path kFixtures = fs::path(SWEETLAB_FIXTURES) / "render";

enum class Seen { Red, Blue, Cream, Other };

const char* name(Seen s) {
    switch (s) {
    case Seen::Red: return "red";
    case Seen::Blue: return "blue";
    case Seen::Cream: return "background";
    default: return "something else";
    }
}

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints the colour
// word instead of raw bytes.
void PrintTo(Seen s, std::ostream* os) { *os << name(s); }

// What shows at a world point of a screenshot.
Seen seenAt(const fs::path& png, float x, float y) {
    const Shot shot(png);
    // A screenshot that did not load counts as Other, which no case expects, so it fails the
    // comparison instead of passing as background.
    if (!shot.s) return Seen::Other;
    const Rgb c = shot.world(x, y);
    return near(c, {255, 0, 0})       ? Seen::Red
           : near(c, {0, 0, 255})     ? Seen::Blue
           : near(c, {250, 237, 217}) ? Seen::Cream
                                      : Seen::Other;
}

// One backend lives as long as the fixture and draws every screenshot of a test, so whatever it
// keeps from one frame is still there for the next. A new backend for each shot would start with
// nothing kept and could not show a stale order or texture.
class PainterFrames : public ::testing::Test, public BareStage {
public:  // the cases below reach in through a reference
    PainterFrames() {
        assets.addSprite("red", {2, 2}, kFixtures / "red.svg");
        assets.addSprite("blue", {2, 2}, kFixtures / "blue.svg");
        makeStage();
        sdl::BackendOptions options;
        options.headless = true;
        backend = sdl::Backend::create(options, assets, log);
    }
    ~PainterFrames() override {
        std::error_code ec;
        fs::remove(shotFile, ec);
    }

    // The picture is 2 units wide and centred on x, so x = 1 covers 0 to 2. With equal orders the
    // square created later is drawn on top.
    ObjectId square(const std::string& asset, float x, int order = 0) {
        ObjectId id = stage->createObject(asset);
        Object* o = stage->object(id);
        o->localPosition = {x, 0, 0};
        o->sprite.emplace();
        o->sprite->asset = asset;
        o->sprite->order = order;
        return id;
    }

    Seen shootAt(float x) {
        EXPECT_TRUE(backend->screenshot(*stage, shotFile));
        return seenAt(shotFile, x, 0);
    }

    std::unique_ptr<sdl::Backend> backend;
    // The process id keeps test processes running at the same time from overwriting each other's
    // picture; within one process each shot replaces the last.
    const fs::path shotFile = fs::temp_directory_path() / ("sweetlab_frames_" + std::to_string(::getpid()) + ".png");
};

// Red at the origin, blue half over it: what one change between two frames does there.
TEST_F(PainterFrames, AChangeBetweenFramesShowsOnTheNextFrame) {
    struct Case {
        const char* what;
        std::function<void(PainterFrames&, ObjectId red, ObjectId blue)> change;
        Seen atOverlap, atRedOnly;
    };
    const Case cases[] = {
        {"nothing changed", [](PainterFrames&, ObjectId, ObjectId) {}, Seen::Blue, Seen::Red},
        {"order raised: sorted again",
         [](PainterFrames& t, ObjectId red, ObjectId) { t.stage->object(red)->sprite->order = 5; }, Seen::Red,
         Seen::Red},
        {"asset swapped on the same object",
         [](PainterFrames& t, ObjectId red, ObjectId) { t.stage->object(red)->sprite->asset = "blue"; }, Seen::Blue,
         Seen::Blue},
        {"object gone and its slot reused by another picture",
         [](PainterFrames& t, ObjectId red, ObjectId) {
             t.stage->destroy(red);
             t.stage->step(1.0 / 60);
             // Reusing the index is the point of this case: a texture remembered for the slot
             // would still show red. The check below fails the case if the new square lands in
             // another slot.
             ObjectId made = t.square("blue", 0);
             EXPECT_EQ(made.index, red.index) << "the fixture wants the freed slot back";
         },
         Seen::Blue, Seen::Blue},
        {"parent switched off between frames",
         [](PainterFrames& t, ObjectId red, ObjectId blue) {
             ObjectId holder = t.stage->createObject("holder");
             t.stage->setParent(blue, holder);
             // Only the parent is switched off; blue itself stays active and must vanish through
             // it, uncovering red at 0.5.
             t.stage->setActive(holder, false);
             (void)red;
         },
         Seen::Red, Seen::Red},
    };
    ASSERT_TRUE(backend);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ObjectId red = square("red", 0);
        const ObjectId blue = square("blue", 1);
        // Red spans -1 to 1 and blue 0 to 2, so 0.5 lies in both and -0.8 in red alone. These
        // shots also give the backend a frame drawn before the change.
        EXPECT_EQ(shootAt(0.5f), Seen::Blue);
        EXPECT_EQ(shootAt(-0.8f), Seen::Red);
        c.change(*this, red, blue);
        const Seen overlap = shootAt(0.5f), redOnly = shootAt(-0.8f);
        EXPECT_EQ(overlap, c.atOverlap) << "where blue covers red";
        EXPECT_EQ(redOnly, c.atRedOnly) << "where only red was";
        // The next case uses the same stage, where leftover squares would cover its own.
        for (ObjectId id : stage->roots()) stage->destroy(id);
        stage->step(1.0 / 60);
    }
}

}  // namespace

// The SDL backend drawn offscreen: a small scene made in code, checked by sampling the
// screenshot's pixels rather than against a golden image.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <sys/stat.h>
#include <unistd.h>

#include "stage/content/content.h"
#include "stage/core/script.h"
#include "stage/overlays/parental_gate.h"
#include "stage/sdl/audio.h"
#include "stage/sdl/backend.h"
#include "stage/sdl/raster.h"
#include "stage/store/settings.h"
#include "stage/core/stage.h"
#include "support/bare_stage.h"
#include "support/screenshot.h"
#include "support/silent_wav.h"

namespace {

namespace fs = std::filesystem;
using namespace stage;
using namespace testing_support;

const fs::path kFixtures = fs::path(SWEETLAB_FIXTURES) / "render";
constexpr Rgb kCream{250, 237, 217};  // the default scene background
constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255};

fs::path scratchDir() { return fs::temp_directory_path() / ("sweetlab_render_" + std::to_string(::getpid())); }

fs::path scratch(const std::string& name) {
    fs::create_directories(scratchDir());
    return scratchDir() / name;
}

// Screenshots and clips of a run go when the run ends.
struct ScratchCleanup : ::testing::Environment {
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(scratchDir(), ec);
    }
};
[[maybe_unused]] auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new ScratchCleanup);

class Backed : public ::testing::Test, protected BareStage {
protected:
    Backed() {
        assets.addSprite("red", {2, 2}, kFixtures / "red.svg");
        assets.addSprite("blue", {2, 2}, kFixtures / "blue.svg");
        assets.addSprite("split", {4, 2}, kFixtures / "split.svg");
        // The split's halves in the left half of the box, the rest clear: the clear part
        // is left undrawn, and what shows must stand where it would.
        assets.addSprite("margin", {4, 2}, kFixtures / "margin.svg");
        makeStage();
    }

    sdl::Backend& backend(const fs::path& cacheDir = {}) {
        if (!backend_) {
            sdl::BackendOptions options;
            options.headless = true;
            options.cacheDir = cacheDir;
            options.textures.diskAboveMs = 0;  // even the quick squares go to disk
            backend_ = sdl::Backend::create(options, assets, log);
        }
        EXPECT_TRUE(backend_) << "no backend";
        return *backend_;
    }

    ObjectId sprite(const std::string& name, const std::string& asset, Vec3 at, int order = 0,
                    std::string layer = "Default") {
        ObjectId id = stage->createObject(name);
        Object* o = stage->object(id);
        o->localPosition = at;
        o->sprite.emplace();
        o->sprite->asset = asset;
        o->sprite->order = order;
        o->sprite->layer = std::move(layer);
        return id;
    }

    Shot shoot(const std::string& name) {
        const fs::path png = scratch(name + ".png");
        EXPECT_TRUE(backend().screenshot(*stage, png));
        return Shot(png);
    }

    // Two pictures drawn with an empty disk cache in `cache`.
    Shot coldStart(const fs::path& cache) {
        fs::remove_all(cache);
        sprite("a", "red", {-3, 0, 0});
        sprite("b", "split", {2, 0, 0});
        backend(cache);
        return shoot("cold");
    }

    // A new backend on `cache` draws the same as `first`, reading and rasterising as many.
    void startAgainLike(const Shot& first, const fs::path& cache, size_t hits, size_t rasterised) {
        backend_.reset();
        backend(cache);
        Shot again = shoot("warm");
        EXPECT_EQ(backend().stats().diskCacheHits, hits);
        EXPECT_EQ(backend().stats().rasterised, rasterised);
        ASSERT_TRUE(first.s && again.s);
        for (auto [x, y] : {std::pair{-3.f, 0.f}, {1.f, 0.f}, {3.f, 0.f}})
            EXPECT_TRUE(near(first.world(x, y), again.world(x, y)));
    }

    std::unique_ptr<sdl::Backend> backend_;
};

class RenderTest : public Backed {
protected:
    void SetUp() override {
        // Every case builds its scene with createObject; nothing to draw without it.
        ASSERT_TRUE(stage->object(stage->createObject("probe"))) << "the stage makes no objects";
    }
};
class SoundTest : public RenderTest {};
using InputTest = Backed;

TEST_F(RenderTest, SpritesStandWhereTheCameraPutsThem) {
    sprite("left", "red", {-4, 0, 0});
    sprite("up", "blue", {3, 2, 0});
    Shot shot = shoot("places");
    ASSERT_TRUE(shot.s);
    EXPECT_EQ(shot.s->w, 1280);
    EXPECT_EQ(shot.s->h, 720);
    struct Probe { float x, y; Rgb want; };
    const Probe probes[] = {
        {-4, 0, kRed}, {-4.9f, 0.9f, kRed}, {-3.1f, -0.9f, kRed}, {-5.2f, 0, kCream}, {-4, 1.2f, kCream},
        {3, 2, kBlue}, {3, 1.1f, kBlue}, {3, 0.8f, kCream}, {0, 0, kCream},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_TRUE(near(shot.world(p.x, p.y), p.want)) << show(shot.world(p.x, p.y));
    }
}

TEST_F(RenderTest, HalfOpacityAndTintBlendWithWhatIsBehind) {
    ObjectId faded = sprite("faded", "red", {-3, 0, 0});
    stage->object(faded)->sprite->alpha = 0.5f;
    ObjectId tinted = sprite("tinted", "split", {3, 0, 0});
    stage->object(tinted)->sprite->tint = {0.5f, 1, 1, 1};  // halves red, leaves blue
    Shot shot = shoot("blend");
    ASSERT_TRUE(shot.s);
    const Rgb half{(255 + kCream.r) / 2, kCream.g / 2, kCream.b / 2};
    EXPECT_TRUE(near(shot.world(-3, 0), half, 10)) << show(shot.world(-3, 0));
    EXPECT_TRUE(near(shot.world(2, 0), {128, 0, 0}, 10)) << show(shot.world(2, 0));
    EXPECT_TRUE(near(shot.world(4, 0), kBlue)) << show(shot.world(4, 0));
}

// Two squares overlap at the origin; the one drawn later shows there.
TEST_F(RenderTest, LayerThenOrderThenTreeOrderDecideWhatIsOnTop) {
    struct Case {
        const char* what;
        std::string redLayer; int redOrder;
        std::string blueLayer; int blueOrder;
        Rgb top;
    };
    const Case cases[] = {
        {"higher order on top", "Default", 5, "Default", 1, kRed},
        {"order ties: later in the tree", "Default", 0, "Default", 0, kBlue},
        {"layer beats order", "Foreground", -10, "Default", 50, kRed},
        {"earlier layer under", "Background", 9, "Default", 0, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectId red = sprite("red", "red", {0, 0, 0}, c.redOrder, c.redLayer);
        ObjectId blue = sprite("blue", "blue", {0.5f, 0, 0}, c.blueOrder, c.blueLayer);
        Shot shot = shoot("order");
        ASSERT_TRUE(shot.s);
        EXPECT_TRUE(near(shot.world(0.2f, 0), c.top)) << show(shot.world(0.2f, 0));
        EXPECT_TRUE(near(shot.world(-0.8f, 0), kRed));
        EXPECT_TRUE(near(shot.world(1.3f, 0), kBlue));
        stage->setActive(red, false);
        stage->setActive(blue, false);
    }
}

// The split picture is red on its left half and blue on its right.
TEST_F(RenderTest, PivotFlipRotationAndParentTransform) {
    struct Case {
        const char* what;
        const char* asset;
        Vec2 pivot; bool flip; float rotation; Vec3 scale;
        Vec2 redAt, blueAt, emptyAt;
    };
    const Case cases[] = {
        {"centred", "split", {0.5f, 0.5f}, false, 0, {1, 1, 1}, {-1, 0}, {1, 0}, {0, 1.2f}},
        {"pivot lower left", "split", {0, 0}, false, 0, {1, 1, 1}, {1, 1}, {3, 1}, {-1, 0.5f}},
        {"flipped", "split", {0.5f, 0.5f}, true, 0, {1, 1, 1}, {1, 0}, {-1, 0}, {0, 1.2f}},
        {"negative scale flips too", "split", {0.5f, 0.5f}, false, 0, {-1, 1, 1}, {1, 0}, {-1, 0}, {0, 1.2f}},
        {"turned a quarter anticlockwise", "split", {0.5f, 0.5f}, false, 90, {1, 1, 1}, {0, -1}, {0, 1}, {1.5f, 0}},
        {"half size", "split", {0.5f, 0.5f}, false, 0, {0.5f, 0.5f, 1}, {-0.5f, 0}, {0.5f, 0}, {-1.3f, 0}},
        {"clear margin", "margin", {0.5f, 0.5f}, false, 0, {1, 1, 1}, {-1.4f, 0.6f}, {-0.6f, 0}, {-1.4f, -0.6f}},
        {"clear margin, pivot lower left", "margin", {0, 0}, false, 0, {1, 1, 1}, {0.6f, 1.6f}, {1.4f, 1}, {0.6f, 0.3f}},
        {"clear margin, flipped", "margin", {0.5f, 0.5f}, true, 0, {1, 1, 1}, {1.4f, 0.6f}, {0.6f, 0}, {-1, 0}},
        {"clear margin, upside down", "margin", {0.5f, 0.5f}, false, 0, {1, -1, 1}, {-1.4f, -0.6f}, {-0.6f, 0}, {-1.4f, 0.6f}},
        {"clear margin, turned", "margin", {0.5f, 0.5f}, false, 90, {1, 1, 1}, {-0.6f, -1.4f}, {0, -0.6f}, {0.6f, -1.4f}},
        {"clear margin, flipped and turned", "margin", {0.5f, 0.5f}, true, 90, {1, 1, 1}, {-0.6f, 1.4f}, {0, 0.6f}, {0.6f, 1.4f}},
        {"clear margin, half size", "margin", {0.5f, 0.5f}, false, 0, {0.5f, 0.5f, 1}, {-0.7f, 0.3f}, {-0.3f, 0}, {-0.7f, -0.3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The picture hangs under a parent so the world transform, not the local one, is drawn.
        ObjectId parent = stage->createObject("holder");
        stage->object(parent)->localPosition = {0, 0, 0};
        stage->object(parent)->localScale = c.scale;
        stage->object(parent)->localRotation = {0, 0, c.rotation};
        ObjectId id = stage->createObject(c.asset, parent);
        Object* o = stage->object(id);
        o->sprite.emplace();
        o->sprite->asset = c.asset;
        o->sprite->pivot = c.pivot;
        o->sprite->flipX = c.flip;
        Shot shot = shoot("pose");
        ASSERT_TRUE(shot.s);
        EXPECT_TRUE(near(shot.world(c.redAt.x, c.redAt.y), kRed)) << show(shot.world(c.redAt.x, c.redAt.y));
        EXPECT_TRUE(near(shot.world(c.blueAt.x, c.blueAt.y), kBlue)) << show(shot.world(c.blueAt.x, c.blueAt.y));
        EXPECT_TRUE(near(shot.world(c.emptyAt.x, c.emptyAt.y), kCream));
        stage->setActive(parent, false);
    }
}

TEST_F(RenderTest, HiddenInactiveAndUnknownThingsAreNotDrawn) {
    ObjectId hidden = sprite("hidden", "red", {-4, 0, 0});
    stage->object(hidden)->sprite->drawn = false;
    ObjectId off = sprite("off", "red", {0, 0, 0});
    stage->setActive(off, false);
    sprite("nothing", "no/such", {4, 0, 0});
    Shot shot = shoot("hidden");
    ASSERT_TRUE(shot.s);
    for (float x : {-4.f, 0.f, 4.f}) EXPECT_TRUE(near(shot.world(x, 0), kCream)) << x;
    EXPECT_EQ(log.count("no asset \"no/such\""), 1u);
    shoot("hidden again");
    EXPECT_EQ(log.count("no asset \"no/such\""), 1u) << "reported once, not every frame";
}

TEST_F(RenderTest, InterfaceImagesDrawAboveSpritesOfLowerLayers) {
    sprite("under", "red", {0, 0, 0}, 100);
    ObjectId ui = stage->createObject("button");
    stage->object(ui)->image.emplace();
    stage->object(ui)->image->asset = "blue";
    Shot shot = shoot("image");
    ASSERT_TRUE(shot.s);
    EXPECT_TRUE(near(shot.world(0, 0), kBlue));
}

TEST_F(RenderTest, TextLabelFillsItsBox) {
    ObjectId id = stage->createObject("title");
    stage->object(id)->localPosition = {0, 2, 0};
    stage->object(id)->text.emplace();
    stage->object(id)->text->text = "Sweet";
    stage->object(id)->text->size = 1;
    Shot shot = shoot("text");
    ASSERT_TRUE(shot.s);
    // Count dark pixels in the label's box (about 2.5 x 1 world units) and outside it.
    int inside = 0, outside = 0;
    for (int y = 0; y < 720; y += 2)
        for (int x = 0; x < 1280; x += 2) {
            if (near(shot.at(x, y), kCream, 30)) continue;
            const bool inBox = std::abs(x - 640) < 150 && std::abs(y - (360 - 144)) < 60;
            ++(inBox ? inside : outside);
        }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(backend().stats().textsRendered, 1u);
    shoot("text again");
    EXPECT_EQ(backend().stats().textsRendered, 1u) << "the label's texture is reused";
}

TEST_F(RenderTest, ParticlesAreDotsWithTheirColour) {
    ObjectId id = stage->createObject("sparks");
    Object* o = stage->object(id);
    o->particles.emplace();
    o->particles->startColor = o->particles->endColor = {0, 0.8f, 0, 1};
    o->particles->startAlpha = o->particles->endAlpha = 1;
    Particle p;
    p.pos = {-2, 1};
    p.size = 1;
    p.life = 10;
    o->particles->particles.push_back(p);
    p.pos = {3, -2};
    o->particles->particles.push_back(p);
    Shot shot = shoot("particles");
    ASSERT_TRUE(shot.s);
    EXPECT_TRUE(near(shot.world(-2, 1), {0, 204, 0}, 12)) << show(shot.world(-2, 1));
    EXPECT_TRUE(near(shot.world(3, -2), {0, 204, 0}, 12)) << show(shot.world(3, -2));
    EXPECT_TRUE(near(shot.world(-2, 1.6f), kCream)) << "a round dot, no bigger than its size";
    EXPECT_TRUE(near(shot.world(0, 0), kCream));
}

TEST_F(RenderTest, ASecondStartReadsTheDiskCacheInsteadOfRasterising) {
    const fs::path cache = scratch("cache");
    Shot first = coldStart(cache);
    const auto cold = backend().stats();
    EXPECT_EQ(cold.rasterised, 2u);
    EXPECT_EQ(cold.diskCacheHits, 0u);

    startAgainLike(first, cache, 2, 0);

    // A zoom passes through a few size steps, not one raster per frame.
    ObjectId grow = sprite("grow", "blue", {0, 2, 0});
    for (int i = 0; i <= 50; ++i) {
        stage->object(grow)->localScale = {1 + i * 0.02f, 1 + i * 0.02f, 1};
        backend().render(*stage);
    }
    EXPECT_LE(backend().stats().rasterised, 4u);
}

// A background drawn wider than the screen comes out of the rasteriser a pixel wider than
// asked; the file must still be found under the size the next start asks for.
TEST_F(RenderTest, APictureTheRasteriserRoundsUpIsReadBackToo) {
    const fs::path cache = scratch("cache-wide");
    fs::remove_all(cache);
    assets.addSprite("wide", {24, 12}, kFixtures / "split.svg");  // 1728 x 864 px
    sprite("bg", "wide", {0, 0, 0});
    backend(cache);
    Shot first = shoot("wide cold");
    ASSERT_EQ(backend().stats().rasterised, 1u);
    startAgainLike(first, cache, 1, 0);
}

// The cache is only ever a copy: a file under a cached name that is not the picture it
// names (another size, a pipe that would block the start, a link) is a miss, and drawn afresh.
TEST_F(RenderTest, CacheFilesThatAreNotWhatTheirNameSaysAreMisses) {
    const fs::path cache = scratch("cache-lies");
    Shot first = coldStart(cache);
    backend_.reset();
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(cache)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 2u);

    // Each file swaps in the other's picture: a real PNG, of the wrong size.
    const fs::path swap = cache / "swap";
    fs::rename(files[0], swap);
    fs::rename(files[1], files[0]);
    fs::rename(swap, files[1]);
    startAgainLike(first, cache, 0, 2);
    backend_.reset();

    // A pipe and a link under the names: neither is opened.
    for (const fs::path& f : files) fs::remove(f);
    ASSERT_EQ(mkfifo(files[0].c_str(), 0600), 0);
    fs::create_symlink(kFixtures / "red.svg", files[1]);
    backend(cache);
    shoot("pipe and link");
    EXPECT_EQ(backend().stats().diskCacheHits, 0u);
    EXPECT_EQ(backend().stats().rasterised, 2u);
}

// The cache's runs: a picture comes back pixel for pixel (runs, lone pixels, a view into a
// wider surface), and bytes that are not exactly such a picture are none.
TEST(Runs, APictureComesBackAsItWasAndNothingElsePassesForOne) {
    SDL_Surface* wide = SDL_CreateRGBSurfaceWithFormat(0, 8, 3, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(wide);
    auto* px = static_cast<uint32_t*>(wide->pixels);
    for (int i = 0; i < 24; ++i) px[i] = i < 8 ? 0xff0000ffu : i < 16 ? 0xff000000u + uint32_t(i) : uint32_t(i / 3);
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(wide->pixels, 7, 3, 32, wide->pitch, SDL_PIXELFORMAT_RGBA32);
    const std::string bytes = sdl::packRuns(view);
    SDL_Surface* back = sdl::unpackRuns(bytes, 7, 3);
    ASSERT_TRUE(back);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(back->pixels) + y * back->pitch,
                              static_cast<uint8_t*>(view->pixels) + y * view->pitch, 7 * 4),
                  0)
            << "row " << y;
    std::string huge = bytes;
    huge[16] = '\xff';  // the first run far longer than the picture
    for (const auto& [what, b, w, h] : {std::tuple{"another size", bytes, 3, 7}, {"cut short", bytes.substr(0, bytes.size() - 1), 7, 3},
                                         {"with more after it", bytes + "x", 7, 3}, {"a run too long", huge, 7, 3},
                                         {"a PNG's bytes", std::string("\x89PNG\r\n\x1a\n0000000000000000"), 7, 3}})
        EXPECT_EQ(sdl::unpackRuns(b, w, h), nullptr) << what;
    SDL_FreeSurface(back);
    SDL_FreeSurface(view);
    SDL_FreeSurface(wide);
}

TEST(SizeBucket, RoundsUpBySmallSteps) {
    int last = 0;
    for (float px : {1.f, 16.f, 17.f, 100.f, 101.f, 181.f, 500.f, 1000.f, 2047.f, 3000.f}) {
        SCOPED_TRACE(px);
        const int b = sdl::sizeBucket(px);
        EXPECT_GE(b, std::min(px, 4096.f));
        EXPECT_LE(b, std::max(16.f, px * 1.42f));
        EXPECT_GE(b, last);
        last = b;
    }
    EXPECT_EQ(sdl::sizeBucket(100), sdl::sizeBucket(101)) << "nearby sizes share a raster";
    EXPECT_EQ(sdl::sizeBucket(1e6f), 4096);
}

// ---- sound ----

// A short silent PCM WAV: enough for the mixer to play, loop and stop.
fs::path writeWav(const std::string& name, int samples) {
    const fs::path file = scratch(name + ".wav");
    testing_support::WriteSilentWav(file, samples);
    return file;
}

TEST_F(SoundTest, SoundSourcesFollowTheCoreOnTheirOwnChannels) {
    assets.addClip("hum", 10, writeWav("hum", 441000));
    backend();
    std::vector<ObjectId> sources;
    for (int i = 0; i < 20; ++i) {  // more than the mixer's first channels
        ObjectId id = stage->createObject("s" + std::to_string(i));
        stage->object(id)->sound.emplace();
        stage->object(id)->sound->clip = "hum";
        sources.push_back(id);
    }
    auto setAll = [&](SoundSource::State st) {
        for (ObjectId id : sources) stage->object(id)->sound->state = st;
        backend().syncAudio(*stage);
    };
    setAll(SoundSource::State::Scheduled);
    EXPECT_EQ(Mix_Playing(-1), 0) << "scheduled is not yet playing";
    setAll(SoundSource::State::Playing);
    EXPECT_EQ(Mix_Playing(-1), 20);
    setAll(SoundSource::State::Paused);
    EXPECT_EQ(Mix_Paused(-1), 20);
    setAll(SoundSource::State::Playing);
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_EQ(Mix_Playing(-1), 20);

    // Master volume mutes every channel without stopping it.
    stage->setMasterVolume(0);
    backend().syncAudio(*stage);
    for (int c = 0; c < 20; ++c) EXPECT_EQ(Mix_Volume(c, -1), 0);
    stage->setMasterVolume(1);
    stage->object(sources[0])->sound->volume = 0.5f;
    backend().syncAudio(*stage);
    EXPECT_EQ(Mix_Volume(0, -1), std::lround(MIX_MAX_VOLUME / 2 * sdl::MixEnd::kHeadroom));

    // A switched-off source falls silent; the others go on.
    stage->setActive(sources[1], false);
    backend().syncAudio(*stage);
    EXPECT_EQ(Mix_Playing(-1), 19);
    setAll(SoundSource::State::Stopped);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

// A full-screen advert (here the gate) holds the scene and pauses its sounds: they fade
// out first and stop only after the fade (a pause of the game's own is at once, above).
TEST_F(SoundTest, SoundsPausedUnderAFullScreenOverlayFadeOutFirst) {
    assets.addClip("hum", 10, writeWav("hum", 441000));
    backend();
    const ObjectId id = stage->createObject("hum");
    stage->object(id)->sound.emplace().clip = "hum";
    stage->object(id)->sound->state = SoundSource::State::Playing;
    backend().syncAudio(*stage);
    stage->gate().ask(*stage, "https://example.org");
    stage->step(1.0 / 60);
    ASSERT_TRUE(stage->sceneHeld());
    ASSERT_EQ(stage->object(id)->sound->state, SoundSource::State::Paused);
    backend().syncAudio(*stage);
    EXPECT_EQ(Mix_Paused(-1), 0) << "still fading out";
    SDL_Delay(60);
    backend().syncAudio(*stage);
    EXPECT_EQ(Mix_Paused(-1), 1);

}

TEST_F(SoundTest, ARestartedSoundPlaysAgainButAFinishedOneStaysQuiet) {
    assets.addClip("blip", 1, writeWav("blip", 44100));
    backend();
    ObjectId id = stage->createObject("blip");
    SoundSource& s = stage->object(id)->sound.emplace();
    s.clip = "blip";
    s.state = SoundSource::State::Playing;
    s.playCount = 1;
    backend().syncAudio(*stage);
    EXPECT_EQ(Mix_Playing(-1), 1);
    Mix_HaltChannel(-1);  // as if the clip ran out before the core noticed
    backend().syncAudio(*stage);
    EXPECT_EQ(Mix_Playing(-1), 0) << "the same play is not started twice";
    stage->object(id)->sound->playCount = 2;
    backend().syncAudio(*stage);
    EXPECT_EQ(Mix_Playing(-1), 1) << "a bumped play count restarts it";
}

// ---- input and services ----

TEST_F(InputTest, InputEventsBecomeTheFrame) {
    sdl::Backend& b = backend();
    InputFrame frame;
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    auto key = [&](Uint32 type, SDL_Scancode code) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        push(e);
    };

    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 100;
    down.button.y = 200;
    push(down);
    ASSERT_TRUE(b.pollInput(frame));
    EXPECT_TRUE(frame.pointerDown);
    EXPECT_FLOAT_EQ(frame.pointer.x, 100);
    EXPECT_FLOAT_EQ(frame.pointer.y, 200);
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    push(up);
    b.pollInput(frame);
    EXPECT_FALSE(frame.pointerDown);

    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 7;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.5f;
    push(finger);
    SDL_Event second = finger;
    second.tfinger.fingerId = 8;
    second.tfinger.x = 0.9f;
    push(second);
    b.pollInput(frame);
    EXPECT_TRUE(frame.pointerDown);
    EXPECT_FLOAT_EQ(frame.pointer.x, 320) << "the first finger leads, scaled to the window";
    EXPECT_FLOAT_EQ(frame.pointer.y, 360);
    EXPECT_EQ(frame.touches, 2);
    finger.type = SDL_FINGERUP;
    push(finger);
    b.pollInput(frame);
    EXPECT_FALSE(frame.pointerDown);

    for (SDL_Scancode k : {SDL_SCANCODE_AC_BACK, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_BACKSPACE}) {
        SCOPED_TRACE(SDL_GetScancodeName(k));
        key(SDL_KEYDOWN, k);
        b.pollInput(frame);
        EXPECT_TRUE(frame.backDown);
        b.pollInput(frame);
        EXPECT_TRUE(frame.backDown) << "held until released";
        key(SDL_KEYUP, k);
        b.pollInput(frame);
        EXPECT_FALSE(frame.backDown);
    }

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_FALSE(b.pollInput(frame));
}

// The wheel's notches since the last frame come with the next one only; a flipped wheel
// (natural scrolling) counts the other way, so up is always up.
TEST_F(InputTest, TheWheelCountsNotchesForOneFrame) {
    sdl::Backend& b = backend();
    InputFrame frame;
    auto wheel = [](float y, Uint32 direction) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.preciseY = y;
        e.wheel.y = int(y);
        e.wheel.direction = direction;
        SDL_PushEvent(&e);
    };
    wheel(-1, SDL_MOUSEWHEEL_NORMAL);
    wheel(-1.5f, SDL_MOUSEWHEEL_NORMAL);
    ASSERT_TRUE(b.pollInput(frame));
    EXPECT_FLOAT_EQ(frame.wheel, -2.5f);
    b.pollInput(frame);
    EXPECT_FLOAT_EQ(frame.wheel, 0);
    wheel(1, SDL_MOUSEWHEEL_FLIPPED);
    b.pollInput(frame);
    EXPECT_FLOAT_EQ(frame.wheel, -1);
}

// A quick tap or key press (a touchpad tap, a test tool's click) lands between two frames:
// its press and its release still reach the game, each in a frame of its own, in order.
TEST_F(InputTest, PressesAndReleasesWithinOneFrameEachGetAFrame) {
    sdl::Backend& b = backend();
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    auto mouse = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        push(e);
    };
    auto key = [&](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        push(e);
    };
    struct Seen {
        bool down;
        float x;
        bool back;
    };
    auto polls = [&](int n) {
        std::vector<Seen> seen;
        InputFrame f;
        for (int i = 0; i < n; ++i) {
            b.pollInput(f);
            seen.push_back({f.pointerDown, f.pointer.x, f.backDown});
        }
        return seen;
    };
    auto same = [](const std::vector<Seen>& a, const std::vector<Seen>& e) {
        if (a.size() != e.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].down != e[i].down || a[i].x != e[i].x || a[i].back != e[i].back) return false;
        return true;
    };

    mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
    mouse(SDL_MOUSEBUTTONUP, 100, 200);
    EXPECT_TRUE(same(polls(3), {{true, 100, false}, {false, 100, false}, {false, 100, false}})) << "a tap";

    // A press, a drag and a release in one frame: pressed where it went down.
    mouse(SDL_MOUSEBUTTONDOWN, 300, 200);
    mouse(SDL_MOUSEMOTION, 350, 200);
    mouse(SDL_MOUSEMOTION, 400, 200);
    mouse(SDL_MOUSEBUTTONUP, 420, 200);
    EXPECT_TRUE(
        same(polls(4), {{true, 300, false}, {true, 400, false}, {false, 420, false}, {false, 420, false}}))
        << "a flick";

    key(SDL_KEYDOWN);
    key(SDL_KEYUP);
    key(SDL_KEYDOWN);
    key(SDL_KEYUP);
    EXPECT_TRUE(same(polls(5), {{false, 420, true},
                                {false, 420, false},
                                {false, 420, true},
                                {false, 420, false},
                                {false, 420, false}}))
        << "two quick back presses";
}

TEST_F(InputTest, ServicesAnswerFromTheWindowAndOptions) {
    sdl::BackendOptions options;
    options.headless = true;
    options.appIdentifier = "com.example.test";
    auto b = sdl::Backend::create(options, assets, log);
    ASSERT_TRUE(b);
    SystemServices& s = b->services();
    EXPECT_EQ(s.AppIdentifier(), "com.example.test");
    EXPECT_FLOAT_EQ(s.ScreenSize().x, 1280);
    EXPECT_FLOAT_EQ(s.ScreenSize().y, 720);
    s.OpenUrl("https://example.org/store");
    EXPECT_TRUE(log.contains("services: headless, not opening https://example.org/store")) << "no browser from a test";
    InputFrame frame;
    EXPECT_TRUE(b->pollInput(frame));
    s.Quit();
    EXPECT_FALSE(b->pollInput(frame)) << "quitting closes the loop";
}

}  // namespace

// What the backend keeps while the game runs: picture textures within their budget, one
// size per picture, released when a scene that does not use them loads; and a window
// that cannot be seen keeps the music waiting.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "stage/sdl/backend.h"
#include "support/bare_stage.h"
#include "support/silent_wav.h"

namespace {

namespace fs = std::filesystem;
using namespace stage;

const fs::path kFixtures = fs::path(SWEETLAB_FIXTURES) / "render";
// The fixture squares are 2 x 2 world units, 144 x 144 pixels at 720 high; "split" is twice as wide.
constexpr uint64_t kSquare = 144 * 144 * 4, kWide = 288 * 144 * 4;

// Runs a headless backend on scenes made from lists of picture names, so a test can change
// objects, draw a frame and compare the texture count and bytes with kSquare and kWide.
class Kept : public ::testing::Test, protected testing_support::BareStage {
protected:
    Kept() {
        assets.addSprite("red", {2, 2}, kFixtures / "red.svg");
        assets.addSprite("blue", {2, 2}, kFixtures / "blue.svg");
        assets.addSprite("split", {4, 2}, kFixtures / "split.svg");
    }
    // Each inner list becomes one scene, named scene0, scene1 and so on, with one object per
    // picture named after its asset, which is how obj() finds it. The return type must stay void
    // because a failing ASSERT_TRUE returns without a value.
    void start(std::vector<std::vector<std::string>> scenes, uint64_t budget = 32ull << 20) {
        int n = 0;
        for (const auto& pictures : scenes) {
            SceneDef scene;
            scene.name = "scene" + std::to_string(n++);
            for (const std::string& asset : pictures) {
                ObjectDef o;
                o.name = asset;
                o.sprite.emplace();
                o.sprite->asset = asset;
                scene.objects.push_back(std::move(o));
            }
            content.addScene(std::move(scene));
        }
        makeStage();
        sdl::BackendOptions options;
        options.headless = true;
        options.textures.budget = budget;
        backend = sdl::Backend::create(options, assets, log);
        ASSERT_TRUE(backend);
        stage->start(0);
    }
    // Draws a frame before reading the figures, so a call also counts as a use of the pictures it
    // shows and can change which texture is the oldest.
    TextureFigures drawn() {
        backend->render(*stage);
        return backend->services().Textures();
    }
    // The lookup has to find switched-off objects too: the budget test fetches "split" while it is
    // inactive in order to switch it on.
    Object* obj(const char* name) { return stage->object(stage->findAny(name)); }
    std::unique_ptr<sdl::Backend> backend;
};

TEST_F(Kept, ASceneLoadReleasesThePicturesTheNewSceneDoesNotUse) {
    start({{"red", "blue"}, {"blue"}});
    EXPECT_EQ(drawn().count, 2u);
    stage->requestLoad(1);
    stage->step(1.0 / 60);
    const TextureFigures t = drawn();
    EXPECT_EQ(t.count, 1u) << "only the blue square is left";
    EXPECT_EQ(t.bytes, kSquare);
}

TEST_F(Kept, APictureKeepsOneSizeTheLargestItWasDrawnAt) {
    start({{"red"}});
    EXPECT_EQ(drawn().bytes, kSquare);
    // At half scale the square covers 72 x 72 pixels, which would need 20736 bytes, yet the 82944
    // bytes of the full size must stay.
    obj("red")->localScale = {0.5f, 0.5f, 1};
    TextureFigures t = drawn();
    EXPECT_EQ(t.count, 1u);
    EXPECT_EQ(t.bytes, kSquare) << "drawn smaller, it uses the texture it has";
    obj("red")->localScale = {1.5f, 1.5f, 1};
    t = drawn();
    EXPECT_EQ(t.count, 1u) << "drawn larger, the texture is made again, not added";
    EXPECT_GT(t.bytes, kSquare);
}

TEST_F(Kept, OverBudgetTheLeastRecentlyDrawnGoesFirst) {
    // Two and a half squares are 207360 bytes: red and blue together take 165888 and fit, while
    // split with one square takes 248832 and does not.
    start({{"red", "blue", "split"}}, kSquare * 2 + kSquare / 2);
    obj("split")->activeSelf = false;
    EXPECT_EQ(drawn().count, 2u);
    // Red rests, split comes: red has waited longest and goes; what this frame draws stays
    // even above the budget.
    obj("red")->activeSelf = false;
    obj("split")->activeSelf = true;
    TextureFigures t = drawn();
    EXPECT_EQ(t.count, 2u);
    EXPECT_EQ(t.bytes, kSquare + kWide);
    // Red back, blue resting: now blue is the oldest.
    obj("red")->activeSelf = true;
    obj("blue")->activeSelf = false;
    t = drawn();
    EXPECT_EQ(t.count, 2u);
    EXPECT_EQ(t.bytes, kSquare + kWide);
}

// A short silent PCM WAV: enough for the mixer to play and pause.
fs::path writeWav(const std::string& name) {
    const fs::path file = fs::temp_directory_path() / (name + std::to_string(::getpid()) + ".wav");
    // 441000 samples at 44100 a second last ten seconds, the length given to addClip.
    testing_support::WriteSilentWav(file, 441000);
    return file;
}

TEST_F(Kept, AHiddenWindowKeepsTheMusicWaitingAndAPausedSoundPaused) {
    const fs::path wav = writeWav("tune");
    assets.addClip("tune", 10, wav);
    // One scene with no objects, so that there is a scene 0 to start.
    start({{}});
    ObjectId music = stage->createObject("music"), paused = stage->createObject("paused");
    for (ObjectId id : {music, paused}) {
        SoundSource& s = stage->object(id)->sound.emplace();
        s.clip = "tune";
        s.loop = true;
        s.state = SoundSource::State::Playing;
        s.playCount = 1;
    }
    // Both sources start before one is paused, so the mixer holds two channels. Mix_Playing counts
    // a paused channel as well, hence 2 playing and 1 paused.
    backend->syncAudio(*stage);
    stage->object(paused)->sound->state = SoundSource::State::Paused;
    backend->syncAudio(*stage);
    ASSERT_EQ(Mix_Playing(-1), 2);
    ASSERT_EQ(Mix_Paused(-1), 1);

    // Puts the event in SDL's queue and lets the backend's own polling take it out, as with a real
    // window change; the input frame is discarded.
    auto windowEvent = [&](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
        InputFrame frame;
        backend->pollInput(frame);
    };
    struct Step {
        const char* what;
        Uint8 event;
        bool visible;
        int paused;
    };
    // The steps share one backend and run in order, each hiding followed by a return. Out of
    // sight, both channels are paused; visible again, just the one the game paused stays so.
    // Resuming both would give 0 instead of 1.
    const Step steps[] = {
        {"minimised", SDL_WINDOWEVENT_MINIMIZED, false, 2},
        {"restored", SDL_WINDOWEVENT_RESTORED, true, 1},
        {"hidden", SDL_WINDOWEVENT_HIDDEN, false, 2},
        {"shown", SDL_WINDOWEVENT_SHOWN, true, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        windowEvent(s.event);
        EXPECT_EQ(backend->visible(), s.visible);
        EXPECT_EQ(Mix_Paused(-1), s.paused) << "the game's own pause outlasts the window's";
        EXPECT_EQ(Mix_Playing(-1), 2);
    }
    fs::remove(wav);
}

}  // namespace

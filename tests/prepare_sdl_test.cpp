// Pictures made while a scene rests: the next scene's switch finds them made, what does not
// fit is left for the switch, and a scene that changes first keeps nothing of it.
#include <gtest/gtest.h>

#include <SDL.h>

#include "stage/sdl/backend.h"
#include "stage/sdl/prepare.h"
#include "stage/sdl/texture_cache.h"
#include "support/bare_stage.h"

namespace {

namespace fs = std::filesystem;
using namespace stage;

const fs::path kFixtures = fs::path(SWEETLAB_FIXTURES) / "render";

SceneDef sceneOf(const std::string& name, const std::string& asset, float scale) {
    SceneDef scene;
    scene.name = name;
    ObjectDef o;
    o.name = "picture";
    o.scale = {scale, scale, 1};
    o.sprite.emplace();
    o.sprite->asset = asset;
    scene.objects.push_back(o);
    ObjectDef off = o;  // switched off: not shown at once, not prepared
    off.name = "later";
    off.active = false;
    off.sprite->asset = "split";
    scene.objects.push_back(off);
    return scene;
}

class Prepare : public ::testing::Test, protected testing_support::BareStage {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        assets.addSprite("red", {2, 2}, kFixtures / "red.svg");
        assets.addSprite("blue", {2, 2}, kFixtures / "blue.svg");
        assets.addSprite("split", {4, 2}, kFixtures / "split.svg");
        content.addScene(sceneOf("here", "red", 1));
        content.addScene(sceneOf("there", "blue", 2));  // 4 units high: 288 px of a 720 px screen
        content.addScene(sceneOf("elsewhere", "red", 1));
        makeStage();
        stage->start(0);
        target_ = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(target_);
        ASSERT_TRUE(renderer_) << SDL_GetError();
    }
    void TearDown() override {
        preparer_.reset();
        cache_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (target_) SDL_FreeSurface(target_);
        SDL_Quit();
    }

    sdl::Preparer& preparer(uint64_t room = 16 << 20) {
        cache_ = std::make_unique<sdl::TextureCache>(renderer_, assets, log, fs::path{}, stats_);
        preparer_ = std::make_unique<sdl::Preparer>(
            *cache_, [](std::string_view scene) { return scene == "here" ? std::vector<std::string>{"there"} : std::vector<std::string>{}; },
            room);
        preparer_->noteScene(*stage);
        return *preparer_;
    }
    // The scene rests until there is nothing left to make.
    void rest() {
        for (int i = 0; i < 400 && preparer_->pending(); ++i) preparer_->wait(0.025);
        EXPECT_FALSE(preparer_->pending());
    }
    void load(const std::string& scene) {
        stage->requestLoad(scene);
        stage->step(1.0 / 60);
        preparer_->noteScene(*stage);
    }

    sdl::BackendStats stats_;
    SDL_Surface* target_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<sdl::TextureCache> cache_;
    std::unique_ptr<sdl::Preparer> preparer_;
};

TEST_F(Prepare, TheNextScenesPicturesAreMadeWhileThisOneRests) {
    preparer();
    rest();
    EXPECT_EQ(preparer_->made(), 1u) << "only what the next scene shows at once";
    EXPECT_EQ(stats_.rasterised, 1u);
    load("there");
    // The switch draws the picture at its size without rasterising it again.
    ASSERT_TRUE(cache_->use("blue", 288));
    EXPECT_EQ(stats_.rasterised, 1u);
    EXPECT_EQ(cache_->figures().count, 1u);
}

TEST_F(Prepare, WhatDoesNotFitIsLeftForTheSwitch) {
    preparer(1000);  // bytes: less than one picture
    rest();
    EXPECT_EQ(preparer_->made(), 0u);
    EXPECT_EQ(cache_->figures().count, 0u);
}

TEST_F(Prepare, NothingIsMadeForAPlaceTheChildDidNotGo) {
    preparer();
    load("elsewhere");  // before the rest: the plan for "there" is dropped
    rest();
    EXPECT_EQ(preparer_->made(), 0u);
    preparer_->enable(false);
    load("here");
    EXPECT_FALSE(preparer_->pending()) << "switched off, a rest prepares nothing";
}

TEST_F(Prepare, APictureTakenInAtASceneLoadWaitsForTheOldScenesTexturesToGo) {
    preparer();
    ASSERT_TRUE(cache_->use("red", 144));
    sdl::TextureCache::Ahead a;
    ASSERT_TRUE(cache_->planAhead(cache_->entry("blue"), 144, a));
    cache_->fetchAhead(a);
    EXPECT_GT(cache_->adoptAhead(a, 16 << 20, true), 0u);
    EXPECT_EQ(cache_->figures().count, 1u) << "made beside the old scene's picture";
    cache_->keepOnly({"blue"});
    EXPECT_EQ(cache_->figures().count, 1u);
    const uint64_t rasterised = stats_.rasterised;
    ASSERT_TRUE(cache_->use("blue", 144));
    EXPECT_EQ(stats_.rasterised, rasterised) << "the picture taken in was rasterised again";
}

// A large picture waits for its texture packed: the texture and the file it leaves for
// the next start must come out as those of the picture made on use.
TEST_F(Prepare, ALargePictureMadeAheadComesOutAsOneMadeOnUse) {
    const fs::path dir = fs::temp_directory_path() / "sweetlab-prepare-packed";
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto drawn = [&](bool ahead, const fs::path& cacheDir) {
        cache_ = std::make_unique<sdl::TextureCache>(renderer_, assets, log, cacheDir, stats_);
        if (ahead) {
            sdl::TextureCache::Ahead a;
            EXPECT_TRUE(cache_->planAhead(cache_->entry("split"), 1200, a));
            cache_->fetchAhead(a);
            EXPECT_FALSE(a.packed.empty()) << "a 1200x600 picture of two colours waits as runs";
            EXPECT_GT(cache_->adoptAhead(a, 16 << 20), 0u);
        }
        const sdl::CachedTexture* t = cache_->use("split", 1200);
        std::vector<uint32_t> pixels(1280 * 720);
        if (!t) return pixels;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        const SDL_Rect to{10, 20, t->w, t->h};
        SDL_RenderCopy(renderer_, t->texture, nullptr, &to);
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 1280 * 4);
        return pixels;
    };
    const auto onUse = drawn(false, {});
    const auto ahead = drawn(true, dir);
    EXPECT_TRUE(ahead == onUse);
    cache_.reset();  // its writer finishes the file first
    const uint64_t hits = stats_.diskCacheHits;
    const auto readBack = drawn(false, dir);
    EXPECT_EQ(stats_.diskCacheHits, hits + 1);
    EXPECT_TRUE(readBack == onUse);
    cache_.reset();
    fs::remove_all(dir);
}

}  // namespace

// The pictures a switch makes together: a large one not tried before is rasterised in
// columns as if it covered its box while it is tried, and comes out at the size it would
// have had all the same when it does not; one that will not come out is reported once.
#include <gtest/gtest.h>

#include <SDL.h>

#include "stage/sdl/backend.h"
#include "stage/sdl/raster.h"
#include "stage/sdl/texture_cache.h"

namespace {

namespace fs = std::filesystem;
using namespace stage;

const fs::path kFixtures = fs::path(SWEETLAB_FIXTURES) / "render";

TEST(SwitchPictures, EachComesOutAtTheSizeItsCoverSays) {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(renderer) << SDL_GetError();
    AssetCatalog assets;
    Logger log;
    assets.addSprite("red", {2, 2}, kFixtures / "red.svg");        // covers its box
    assets.addSprite("margin", {4, 2}, kFixtures / "margin.svg");  // large, see-through round its rectangles
    assets.addSprite("disc", {2, 2}, kFixtures / "disc.svg");      // small, see-through corners
    assets.addSprite("gone", {2, 2}, kFixtures / "no-such-picture.svg");
    {
        sdl::BackendStats stats;
        sdl::TextureCache cache(renderer, assets, log, fs::path{}, stats);
        const struct {
            const char* asset;
            float pixels;
            int w, h;
            bool opaque;
        } cases[] = {
            {"red", 700, 700, 700, true},          // its drawn size: no filtering needed
            {"margin", 1000, 1024, 512, false},  // the next raster step, not the guessed size
            {"disc", 100, 128, 128, false},
        };
        for (const auto& c : cases) cache.want(cache.entry(c.asset), c.pixels);
        cache.want(cache.entry("gone"), 100);
        cache.makeWanted();
        EXPECT_EQ(stats.rasterised, 3u);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.asset);
            const sdl::CachedTexture* t = cache.use(c.asset, c.pixels);
            ASSERT_TRUE(t);
            EXPECT_EQ(t->w, c.w);
            EXPECT_EQ(t->h, c.h);
            EXPECT_EQ(t->opaque, c.opaque);
        }
        EXPECT_EQ(stats.rasterised, 3u) << "drawn as made at the switch";
        EXPECT_FALSE(cache.use("gone", 100));
        EXPECT_EQ(log.count("no-such-picture"), 1u);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    SDL_Quit();
}

}  // namespace

// The pictures a switch makes together: a large one not tried before is rasterised in
// columns as if it covered its box while it is tried, and comes out at the size it would
// have had all the same when it does not; one that will not come out is reported once.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "stage/sdl/backend.h"
#include "stage/sdl/raster.h"
#include "stage/sdl/texture_cache.h"

namespace {

namespace fs = std::filesystem;
using namespace stage;

const fs::path kFixtures = fs::path(SWEETLAB_FIXTURES) / "render";

// A software renderer drawing into a surface of its own, for as long as a test runs.
struct Screen {
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    Screen(int w, int h) {
        if (SDL_Init(SDL_INIT_EVENTS) != 0) return;
        target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (target) renderer = SDL_CreateSoftwareRenderer(target);
    }
    ~Screen() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (target) SDL_FreeSurface(target);
        SDL_Quit();
    }
};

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

// Read back at the next switch, a large picture's runs are unpacked in parts on several
// threads: the texture comes out as the one rasterised, pixel for pixel. A file cut short
// is no picture: it is rasterised again.
TEST(SwitchPictures, PicturesReadBackInPartsAreThoseRasterised) {
    Screen screen(1024, 700);
    ASSERT_TRUE(screen.renderer) << SDL_GetError();
    SDL_Renderer* renderer = screen.renderer;
    SDL_Surface* target = screen.target;
    AssetCatalog assets;
    Logger log;
    assets.addSprite("red", {2, 2}, kFixtures / "red.svg");
    assets.addSprite("margin", {4, 2}, kFixtures / "margin.svg");
    const fs::path dir = fs::temp_directory_path() / ("sweetlab_switch_parts_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const struct {
        const char* asset;
        float pixels;
    } pictures[] = {{"red", 700}, {"margin", 1000}};
    // Each picture as the switch made it, drawn alone at its own size.
    auto made = [&](sdl::BackendStats& stats) {
        sdl::TextureCache cache(renderer, assets, log, dir, stats);
        for (const auto& p : pictures) cache.want(cache.entry(p.asset), p.pixels);
        cache.makeWanted();
        std::vector<std::vector<uint32_t>> drawn;
        for (const auto& p : pictures) {
            const sdl::CachedTexture* t = cache.use(p.asset, p.pixels);
            if (!t) return drawn;
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
            SDL_RenderClear(renderer);
            const SDL_Rect box{0, 0, t->w, t->h};
            SDL_RenderCopy(renderer, t->texture, nullptr, &box);
            const auto* px = static_cast<const uint32_t*>(target->pixels);
            drawn.emplace_back(px, px + size_t(target->w) * target->h);
        }
        return drawn;
    };
    sdl::BackendStats first;
    const auto rasterised = made(first);
    ASSERT_EQ(first.rasterised, 2u);
    ASSERT_EQ(rasterised.size(), 2u);
    for (bool cutShort : {false, true}) {
        SCOPED_TRACE(cutShort ? "a runs file cut short" : "intact files");
        if (cutShort)
            for (const auto& f : fs::directory_iterator(dir))
                if (f.path().extension() == ".runs") fs::resize_file(f.path(), fs::file_size(f.path()) - 6);
        sdl::BackendStats again;
        EXPECT_TRUE(made(again) == rasterised);
        EXPECT_EQ(again.diskCacheHits + again.rasterised, 2u);
        if (!cutShort) EXPECT_EQ(again.diskCacheHits, 2u);
    }
    fs::remove_all(dir);
}

}  // namespace

// The candies a child puts on the lollipop: each one's shadow follows its own shape, so no
// grey disc shows round a heart or a star.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "stage/sdl/raster.h"

namespace {

TEST(CandyPictures, EachShadowFollowsItsCandysShape) {
    for (int i = 1; i <= 6; ++i) {
        const std::string name = "lolly" + std::to_string(i);
        SCOPED_TRACE(name);
        const auto file = std::filesystem::path(SWEETLAB_SOURCE_DIR) / "assets/sweets/lollipop" / (name + ".svg");
        std::string error;
        SDL_Surface* s = stage::sdl::rasteriseSvg(file, 300, 300, &error);
        ASSERT_TRUE(s) << error;
        // Shadow alone is the faint dark (a fifth opaque); the candy itself is solid.
        size_t solid = 0, shadowOnly = 0;
        for (int y = 0; y < s->h; ++y) {
            const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < s->w; ++x) {
                const uint8_t a = row[x * 4 + 3];
                solid += a > 200;
                shadowOnly += a > 30 && a < 90;
            }
        }
        SDL_FreeSurface(s);
        ASSERT_GT(solid, 0u);
        EXPECT_LT(double(shadowOnly) / double(solid), 0.1) << "a shadow shows beside the candy";
    }
}

}  // namespace

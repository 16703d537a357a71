// Large pictures rasterised as columns on several threads must come out as the whole
// picture does: a seam would show down the middle of every background.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "stage/sdl/raster.h"

namespace {

namespace fs = std::filesystem;
using stage::sdl::SvgColumns;

struct Difference {
    int most = 0;      // the largest difference of one channel, in levels
    long pixels = 0;   // pixels that differ at all
    int worstX = -1;   // where the largest one is
};

Difference compare(const SDL_Surface* a, const SDL_Surface* b, int w, int h) {
    Difference d;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto* p = static_cast<const uint8_t*>(a->pixels) + size_t(y) * a->pitch + size_t(x) * 4;
            const auto* q = static_cast<const uint8_t*>(b->pixels) + size_t(y) * b->pitch + size_t(x) * 4;
            int most = 0;
            for (int c = 0; c < 4; ++c) most = std::max(most, std::abs(int(p[c]) - int(q[c])));
            if (most > 0) ++d.pixels;
            if (most > d.most) {
                d.most = most;
                d.worstX = x;
            }
        }
    return d;
}

// Every background of the game, at a size where its height sets the scale (the usual
// screen) and one where its width does. A column's window starts at a fraction of the
// drawing's units that floats do not hold exactly, so an edge can move by a ten-thousandth
// of a pixel: where it lay exactly on a pixel's side it then covers 1023/1024 of it, which
// the rasteriser rounds down by a level in each of its five sample rows. So: at most five
// levels, on few pixels. A seam, as rows cut apart gave, is tens of levels on whole lines.
TEST(Columns, EveryBackgroundComesOutAsTheWholePictureDoes) {
    std::vector<fs::path> backgrounds;
    for (const auto& f : fs::directory_iterator(fs::path(SWEETLAB_SOURCE_DIR) / "assets" / "bg"))
        if (f.path().extension() == ".svg") backgrounds.push_back(f.path());
    std::sort(backgrounds.begin(), backgrounds.end());
    ASSERT_GE(backgrounds.size(), 4u);
    for (const fs::path& file : backgrounds)
        for (const auto& [w, h] : {std::pair{1728, 720}, {1000, 417}}) {
            SCOPED_TRACE(file.filename().string() + " at " + std::to_string(w) + " x " + std::to_string(h));
            std::string error;
            const auto text = stage::sdl::svgToRasterise(file, w, h, &error);
            ASSERT_TRUE(text) << error;
            SDL_Surface* whole = stage::sdl::rasteriseSvg(file, w, h, &error);
            ASSERT_TRUE(whole) << error;
            ASSERT_GE(whole->w, w);
            ASSERT_GE(whole->h, h);
            const SvgColumns columns(*text, w, h, 4);
            ASSERT_EQ(columns.count(), 4);
            SDL_Surface* cut = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
            ASSERT_TRUE(cut);
            for (int k = 0; k < columns.count(); ++k) EXPECT_TRUE(columns.rasterise(k, cut)) << "column " << k;
            const Difference d = compare(whole, cut, w, h);
            EXPECT_LE(d.most, 5) << "at x = " << d.worstX;
            EXPECT_LE(d.pixels, long(w) * h / 200);
            SDL_FreeSurface(cut);
            SDL_FreeSurface(whole);
        }
}

// What a narrower window would draw differently is rasterised whole; a column that is
// asked to draw into a surface of another size draws nothing.
TEST(Columns, APictureTheWindowWouldChangeIsNotCut) {
    const std::string body = R"(<rect width="200" height="100" fill="#f00"/></svg>)";
    const std::string plain = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)";
    EXPECT_EQ(SvgColumns(plain + body, 400, 200, 4).count(), 4);
    EXPECT_EQ(SvgColumns(R"(<?xml version="1.0"?><svg width="200" height="100" viewBox="0,0,200,100">)" + body,
                         400, 200, 4)
                  .count(),
              4);
    for (const auto& [what, root] : {
             std::pair{"a viewBox that is not the size", R"(<svg width="200" height="100" viewBox="10 0 200 100">)"},
             {"a size in units", R"(<svg width="200px" height="100">)"},
             {"a size in percent", R"(<svg width="100%" height="100">)"},
             {"no height", R"(<svg width="200">)"},
             {"how it fits its box", R"(<svg width="200" height="100" preserveAspectRatio="none">)"},
             {"a style of its own", R"(<svg width="200" height="100" style="fill:red">)"},
         }) {
        EXPECT_EQ(SvgColumns(std::string(root) + body, 400, 200, 4).count(), 0) << what;
    }
    EXPECT_EQ(SvgColumns(plain + R"(<rect width="50%" height="100"/></svg>)", 400, 200, 4).count(), 0)
        << "a length in percent of the window";
    EXPECT_EQ(SvgColumns(plain + body, 20, 10, 4).count(), 0) << "too narrow to be worth it";
    EXPECT_EQ(SvgColumns(plain + body, 400, 200, 1).count(), 0) << "one column is the whole";

    const SvgColumns columns(plain + body, 400, 200, 4);
    SDL_Surface* other = SDL_CreateRGBSurfaceWithFormat(0, 400, 199, 32, SDL_PIXELFORMAT_RGBA32);
    EXPECT_FALSE(columns.rasterise(0, other));
    EXPECT_FALSE(columns.rasterise(4, other));
    SDL_FreeSurface(other);
}

}  // namespace

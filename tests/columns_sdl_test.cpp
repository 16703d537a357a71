// Large pictures rasterised as columns on several threads must come out as the whole
// picture does: a seam would show down the middle of every background.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "stage/sdl/raster.h"
#include "stage/sdl/svg_reach.h"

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

// A column leaves out the shapes that cannot reach it: a stroke's mitred corner, a
// relative path and a shape on a column's very edge must still be drawn in every column
// they touch. High contrast, so one left out shows as whole levels, not as a shade.
TEST(Columns, ShapesThatReachAColumnAreAllDrawnInIt) {
    const std::string svg = R"~(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="100">
<rect width="400" height="100" fill="#ffffff"/>
<!-- a comment is kept as it is -->
<rect x="96" y="10" width="4" height="30" fill="#000000"/>
<circle cx="203" cy="50" r="3" fill="#ff0000"/>
<ellipse cx="150" cy="70" rx="49" ry="5" fill="#00ff00"/>
<path d="M 110 50 L 150 39.3 L 150 60.7 Z" fill="none" stroke="#0000ff" stroke-width="10"/>
<path d="m 310 80 l -15 10 h -8 v -6 z" fill="#ff00ff"/>
<path d="M 10 90 C 120 90 60 60 50 95" fill="none" stroke="#000000" stroke-width="2"/>
<g transform="translate(150 0)"><rect x="-1" y="0" width="2" height="100" fill="#00ffff"/></g>
<rect x="304" y="50" width="30" height="4" fill="#ff0000" transform="rotate(150 304 52)"/>
<g transform="translate(310 10) scale(2)" stroke="#000000" stroke-width="8"><circle cx="-1" cy="20" r="1" fill="#ffff00"/></g>
</svg>)~";
    constexpr int w = 800, h = 200;
    const std::string file = (fs::path(testing::TempDir()) / "reach.svg").string();
    {
        FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_TRUE(out);
        std::fwrite(svg.data(), 1, svg.size(), out);
        std::fclose(out);
    }
    std::string error;
    SDL_Surface* whole = stage::sdl::rasteriseSvg(file, w, h, &error);
    ASSERT_TRUE(whole) << error;
    const SvgColumns columns(svg, w, h, 4);
    ASSERT_EQ(columns.count(), 4);
    SDL_Surface* cut = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int k = 0; k < columns.count(); ++k) EXPECT_TRUE(columns.rasterise(k, cut)) << "column " << k;
    const Difference d = compare(whole, cut, w, h);
    EXPECT_LE(d.most, 5) << "at x = " << d.worstX;
    SDL_FreeSurface(cut);
    SDL_FreeSurface(whole);
    fs::remove(file);
}

// How far a piece reaches, from its text; what the text alone cannot tell reaches everywhere.
TEST(Columns, APieceReachesAsFarAsItsShapeAndStroke) {
    const struct {
        const char* piece;
        float left, right;  // left > right: everywhere
    } cases[] = {
        {R"~(<rect x="10" y="5" width="20" height="3" fill="#fff"/>)~", 10, 30},
        {R"~(<rect width="20" height="3"/>)~", 0, 20},
        {R"~(<circle cx="50" cy="0" r="4" opacity="0.5"/>)~", 46, 54},
        {R"~(<ellipse cx="50" cy="0" rx="10" ry="40"/>)~", 40, 60},
        {R"~(<rect x="10" width="20" height="3" stroke="#000" stroke-width="3"/>)~", 4, 36},
        {R"~(<rect x="10" width="20" height="3" stroke="none" stroke-width="3"/>)~", 10, 30},
        {R"~(<path d="M 5 0 L 9 3 C 20 0 -4 1 7 7 Z"/>)~", -4, 20},
        {R"~(<path d="m 5 0 l 4 3 h -10 v 9 q 2 0 20 1 z"/>)~", -1, 19},
        {R"~(<path d="M 5,0 9,3 12,1"/>)~", 5, 12},
        {R"~(<path d="M 5 0 A 5 5 0 0 1 15 0"/>)~", 1, 0},
        {R"~(<rect x="10" width="20" height="3" transform="scale(2)"/>)~", 20, 60},
        {R"~(<rect width="10" height="4" transform="rotate(90)"/>)~", -4, 0},
        {R"~(<rect width="10" height="4" transform="rotate(90 100 0)"/>)~", 96, 100},
        {R"~(<rect width="10" height="4" transform="matrix(1 0 1 1 5 0)"/>)~", 5, 19},
        {R"~(<g transform="translate(10) scale(2)"><rect x="1" width="2" height="1"/><circle r="1"/></g>)~",
         8, 16},
        {R"~(<g stroke="#000" stroke-width="2"><g><rect x="10" width="20" height="3"/></g></g>)~", 6, 34},
        {R"~(<g stroke="#000"><rect x="10" width="20" height="3" stroke="none"/></g>)~", 10, 30},
        {R"~(<rect x="10" width="20" height="3" transform="skewX(30)"/>)~", 1, 0},
        {R"~(<g clip-path="url(#c)"><rect x="10" width="20" height="3"/></g>)~", 1, 0},
        {R"~(<g><rect x="10" width="20" height="3"/><use href="#a"/></g>)~", 1, 0},
        {R"~(<rect x="10" width="20" height="3" style="stroke:#000"/>)~", 1, 0},
        {R"~(<rect x="10%" width="20" height="3"/>)~", 1, 0},
        {R"~(<!-- nothing -->)~", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.piece);
        const auto pieces = stage::sdl::svgPieces(std::string("\n") + c.piece + "\n</svg>");
        ASSERT_EQ(pieces.size(), 1u);
        if (c.left > c.right) {
            EXPECT_TRUE(pieces[0].everywhere);
        } else {
            EXPECT_FALSE(pieces[0].everywhere);
            EXPECT_NEAR(pieces[0].left, c.left, 1e-4);
            EXPECT_NEAR(pieces[0].right, c.right, 1e-4);
        }
    }
    EXPECT_TRUE(stage::sdl::svgPieces(R"~(<rect width="2"/><g>)~").empty()) << "an unclosed group";
    EXPECT_TRUE(stage::sdl::svgPieces(R"~(<rect width="2")~").empty()) << "an unclosed tag";
}

// A background that plainly covers its box is known opaque without rasterising a try;
// anything that might leave a pixel see-through is tried as before.
TEST(Columns, APictureCoversItsBoxOnlyWhenItsFirstShapeDoes) {
    const std::string root = R"~(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)~";
    const std::string gradient = R"~(<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="100">)~";
    for (
        const auto& [body, covers] : {
            std::pair<std::string, bool>{
                R"~(<rect width="200" height="100" fill="#fa0"/><circle r="9" opacity="0.1"/>)~", true},
            {R"~(<rect x="0" y="0" width="200" height="100" fill="#ffaa00"/>)~", true},
            {gradient + R"~(<stop offset="0%" stop-color="#fff"/><stop offset="1" stop-color="#000"/>)~"
                        R"~(</linearGradient></defs><rect width="200" height="100" fill="url(#g)"/>)~",
             true},
            {gradient +
                 R"~(<stop offset="0%" stop-color="#fff" stop-opacity="0.5"/></linearGradient></defs>)~"
                 R"~(<rect width="200" height="100" fill="url(#g)"/>)~",
             false},
            {R"~(<rect width="200" height="100" fill="url(#none)"/>)~", false},
            {R"~(<defs><linearGradient grid="g"><stop offset="0" stop-color="#fff"/></linearGradient>)~"
             R"~(<linearGradient id="g"><stop offset="0" stop-color="#fff" stop-opacity="0"/></linearGradient>)~"
             R"~(</defs><rect width="200" height="100" fill="url(#g)"/>)~",
             false},
            {R"~(<rect width="200" height="99" fill="#fa0"/>)~", false},
            {R"~(<rect x="1" width="200" height="100" fill="#fa0"/>)~", false},
            {R"~(<rect width="200" height="100" fill="#fa0" opacity="0.9"/>)~", false},
            {R"~(<rect width="200" height="100" fill="#fa08"/>)~", false},
            {R"~(<rect width="200" height="100"/>)~", false},
            {R"~(<circle r="500" fill="#fa0"/><rect width="200" height="100" fill="#fa0"/>)~", false},
        }) {
        EXPECT_EQ(stage::sdl::coversItsBox(root + body + "</svg>"), covers) << body;
    }
    EXPECT_FALSE(stage::sdl::coversItsBox(R"~(<svg width="200" height="100" viewBox="0 0 400 200">)~"
                                          R"~(<rect width="200" height="100" fill="#fa0"/></svg>)~"))
        << "a root of other units";
}

// Every picture of the game that says it covers its box does, rasterised at a size that
// falls on whole pixels and one that does not; and every background says so.
TEST(Columns, EveryPictureThatSaysItCoversDoes) {
    int backgrounds = 0;
    for (const auto& f : fs::recursive_directory_iterator(fs::path(SWEETLAB_SOURCE_DIR) / "assets")) {
        if (f.path().extension() != ".svg") continue;
        const auto text = stage::sdl::readFile(f.path());
        ASSERT_TRUE(text);
        const bool bg = f.path().parent_path().filename() == "bg";
        if (bg) ++backgrounds;
        EXPECT_TRUE(!bg || stage::sdl::coversItsBox(*text)) << f.path();
        if (!stage::sdl::coversItsBox(*text)) continue;
        for (const auto& [w, h] : {std::pair{24, 10}, {1001, 417}}) {
            std::string error;
            SDL_Surface* s = stage::sdl::rasteriseSvg(f.path(), w, h, &error);
            ASSERT_TRUE(s) << error;
            int clear = 0;
            for (int y = 1; y + 1 < std::min(h, s->h); ++y)
                for (int x = 1; x + 1 < std::min(w, s->w); ++x)
                    clear += static_cast<const uint8_t*>(
                                 s->pixels)[size_t(y) * s->pitch + size_t(x) * 4 + 3] != 255;
            EXPECT_EQ(clear, 0) << f.path() << " at " << w << " x " << h;
            SDL_FreeSurface(s);
        }
    }
    EXPECT_GE(backgrounds, 4);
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

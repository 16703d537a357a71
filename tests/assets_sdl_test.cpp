// Every picture under assets/ must survive the rasteriser the game uses: it loads, has a
// size the catalogue can read, and comes out with something visible in it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "stage/content/assets.h"
#include "stage/sdl/raster.h"

namespace {

namespace fs = std::filesystem;

TEST(Assets, EverySvgRasterisesToAVisiblePicture) {
    const fs::path root = fs::path(SWEETLAB_SOURCE_DIR) / "assets";
    std::vector<fs::path> files;
    if (fs::is_directory(root))
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file() && e.path().extension() == ".svg") files.push_back(e.path());
    if (files.empty()) GTEST_SKIP() << "no art yet under " << root;

    for (const fs::path& file : files) {
        SCOPED_TRACE(fs::relative(file, root).string());
        const auto text = stage::sdl::readFile(file);
        ASSERT_TRUE(text);
        const auto size = stage::AssetCatalog::svgSize(*text);
        ASSERT_TRUE(size) << "no width/height or viewBox";
        ASSERT_GT(size->x, 0);
        ASSERT_GT(size->y, 0);

        // What nanosvg drops without a word: text, reused shapes, unitless gradient ends.
        EXPECT_EQ(text->find("<text"), std::string::npos) << "letters must be paths";
        EXPECT_EQ(text->find("<use"), std::string::npos) << "repeat the shape instead of <use>";
        static const std::regex gradient(R"(<(linear|radial)Gradient\b[^>]*>)");
        static const std::regex unitless(R"(\b(x1|x2|y1|y2|cx|cy|r|fx|fy)="[-0-9.]+")");
        for (std::sregex_iterator g(text->begin(), text->end(), gradient), end; g != end; ++g) {
            const std::string tag = g->str();
            if (tag.find("userSpaceOnUse") != std::string::npos) continue;
            EXPECT_FALSE(std::regex_search(tag, unitless)) << "write gradient ends in percent: " << tag;
        }

        // At the size a 720-pixel-high screen shows it (0.72 pixels per SVG unit), at least 32.
        const float longest = std::max(size->x, size->y);
        const int side = stage::sdl::sizeBucket(std::max(32.0f, longest * 0.72f));
        const int w = std::max(1, int(side * size->x / longest)), h = std::max(1, int(side * size->y / longest));
        std::string error;
        SDL_Surface* s = stage::sdl::rasteriseSvg(file, w, h, &error);
        ASSERT_TRUE(s) << error;
        // The rasteriser keeps the aspect and may round a side down by a pixel.
        EXPECT_NEAR(s->w, w, 1);
        EXPECT_NEAR(s->h, h, 1);
        size_t visible = 0;
        for (int y = 0; y < s->h; ++y) {
            const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < s->w; ++x) visible += row[x * 4 + 3] > 16;
        }
        SDL_FreeSurface(s);
        // nanosvg drops what it cannot read (text, reused shapes) and may leave nothing.
        EXPECT_GT(visible, size_t(w) * h / 100) << "almost nothing visible: unsupported SVG features?";
    }
}

}  // namespace

namespace {

// Files the rasteriser must refuse with a reason, never hand to SDL_image (whose parser
// leaks on a picture without a size and whose reader crashes on an empty file), and sizes
// beyond a texture.
TEST(Assets, RasteriserRefusesWhatItCannotDraw) {
    const fs::path dir = fs::temp_directory_path() / ("sweetlab-raster-" + std::to_string(getpid()));
    fs::create_directories(dir);
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    };
    const fs::path good =
        write("good.svg", "<svg width=\"10\" height=\"10\"><rect width=\"5\" height=\"5\"/></svg>");
    const struct {
        fs::path file;
        int w, h;
        const char* says;
    } cases[] = {
        {write("nosize.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>"), 64, 64,
         "has no size"},
        {write("empty.svg", ""), 64, 64, "is not an SVG file"},
        {write("words.svg", "no picture here"), 64, 64, "is not an SVG file"},
        {good, 1'000'000, 10, "no size to rasterise"},
        {good, 0, 10, "no size to rasterise"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string() + " at " + std::to_string(c.w));
        std::string error;
        SDL_Surface* s = stage::sdl::rasteriseSvg(c.file, c.w, c.h, &error);
        EXPECT_EQ(s, nullptr);
        if (s) SDL_FreeSurface(s);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::string error;
    SDL_Surface* s = stage::sdl::rasteriseSvg(good, 32, 32, &error);
    ASSERT_NE(s, nullptr) << error;
    SDL_FreeSurface(s);
    fs::remove_all(dir);
}

}  // namespace

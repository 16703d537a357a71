// The asset catalogue: SVG sizes from their root tag, WAV lengths from their chunks,
// and a scan of a small art and sound tree.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "stage/content/assets.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::TempDir;
using stage::AssetCatalog;
using stage::Vec2;

namespace {

// Feeds the catalogue bytes made here: SVG text goes straight to svgSize, WAV files are put
// together from chunk helpers and written to a temporary folder for wavLength, and scan gets a
// small tree of both. In the tables an empty optional means the input must be refused, and the
// loops compare presence before value. The last two tests read the project's own art and the
// sounds in the build folder instead, so the final one needs a build that has made them.
struct SvgCase {
    const char* name;
    const char* text;
    std::optional<Vec2> size;
};

// A width or height counts only as a positive number, bare or in px. If one is missing, the
// viewBox supplies its shape: height 50 with a 200 by 100 box gives a width of 50 * 200 / 100 =
// 100. If both are missing, the box's own size is used. Many texts stop right after the root tag,
// so the reader must not demand a complete document.
const SvgCase kSvgCases[] = {
    {"width and height", R"(<svg xmlns="http://www.w3.org/2000/svg" width="240" height="120">)", Vec2{240, 120}},
    {"px units", R"(<svg width="240px" height='120px'></svg>)", Vec2{240, 120}},
    {"fractions and spaces", R"(<svg width = " 12.5 " height="7.25">)", Vec2{12.5f, 7.25f}},
    {"viewBox only", R"(<svg viewBox="0 0 2000 1200">)", Vec2{2000, 1200}},
    {"viewBox with commas and offset", R"(<svg viewBox="-10,-20, 300,150">)", Vec2{300, 150}},
    {"both: width and height win", R"(<svg width="140" height="140" viewBox="0 0 70 70">)", Vec2{140, 140}},
    {"width only keeps the viewBox shape", R"(<svg width="400" viewBox="0 0 200 100">)", Vec2{400, 200}},
    {"height only keeps the viewBox shape", R"(<svg height="50" viewBox="0 0 200 100">)", Vec2{100, 50}},
    {"other units fall back to viewBox", R"(<svg width="100%" height="10cm" viewBox="0 0 64 32">)", Vec2{64, 32}},
    {"zero width counts as missing", R"(<svg width="0" height="10" viewBox="0 0 64 32">)", Vec2{20, 10}},
    {"declaration, comment and doctype first",
     "<?xml version=\"1.0\"?>\n<!-- a <svg width=\"1\" height=\"1\"> in a comment -->\n"
     "<!DOCTYPE svg>\n<svg\n  width=\"30\"\n  height=\"40\">",
     Vec2{30, 40}},
    {"a '>' inside a value", R"(<svg data-note="a > b" width="5" height="6">)", Vec2{5, 6}},
    {"lookalike attributes are not sizes", R"(<svg stroke-width="3" data-height="9" viewBox="0 0 8 9">)", Vec2{8, 9}},
    {"child sizes do not count", R"(<svg><rect width="10" height="10"/></svg>)", std::nullopt},
    {"missing", R"(<svg xmlns="http://www.w3.org/2000/svg">)", std::nullopt},
    {"other units and no viewBox", R"(<svg width="3in" height="2in">)", std::nullopt},
    {"broken viewBox", R"(<svg viewBox="0 0 100">)", std::nullopt},
    {"not svg", R"(<html width="10" height="10">)", std::nullopt},
    {"svg-like element", R"(<svgx width="10" height="10">)", std::nullopt},
    {"empty", "", std::nullopt},
};

}  // namespace

TEST(AssetCatalog, SvgSizeFromTheRootTag) {
    for (const auto& c : kSvgCases) {
        SCOPED_TRACE(c.name);
        auto size = AssetCatalog::svgSize(c.text);
        // An assert, so that the expected size is read only when both sides have one. It also ends
        // the test at the first row that disagrees.
        ASSERT_EQ(size.has_value(), c.size.has_value());
        if (size) {
            EXPECT_FLOAT_EQ(size->x, c.size->x);
            EXPECT_FLOAT_EQ(size->y, c.size->y);
        }
    }
}

namespace {

// Binary mode keeps the bytes as they are on every platform. Opening truncates, so one path can be
// reused for case after case, and the temporary stream has closed the file by the time this
// returns.
void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// RIFF numbers are little-endian, so the low byte goes first whatever the host: 22050 is 0x5622
// and becomes 22 56 00 00.
std::string u32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string u16(uint16_t v) { return {char(v), char(v >> 8)}; }

// The size field holds the body's length without the padding byte that keeps chunks on even
// offsets. "abc" is written with size 3 but takes 4 + 4 + 3 + 1 = 12 bytes.
std::string chunk(const std::string& id, const std::string& body) {
    std::string out = id + u32(uint32_t(body.size())) + body;
    if (body.size() % 2) out += '\0';
    return out;
}

// align is the bytes of one sample across all channels: 2 for 16-bit mono and also for 8-bit
// stereo. Times the rate, it gives the bytes per second that turn a data size into a length.
std::string fmtChunk(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits) {
    uint16_t align = uint16_t(channels * bits / 8);
    return chunk("fmt ", u16(format) + u16(channels) + u32(rate) + u32(rate * align) + u16(align) + u16(bits));
}

// The size counts "WAVE" and the chunks but not the 8 bytes before it, hence the 4.
std::string riff(const std::string& chunks) { return "RIFF" + u32(uint32_t(4 + chunks.size())) + "WAVE" + chunks; }

// The bytes are a std::string because they contain zeros, which would end a C string early. Zero
// seconds is a valid answer for a file without samples and differs from no answer.
struct WavCase {
    const char* name;
    std::string bytes;
    std::optional<double> seconds;
};

}  // namespace

TEST(AssetCatalog, WavLengthFromItsChunks) {
    const std::string second16Mono(2 * 22050, '\0');
    const std::string fmt = fmtChunk(1, 1, 22050, 16);
    const std::string data = chunk("data", second16Mono);
    // Lengths are data bytes over bytes per second: 8000 / (8000 * 2) = 0.5 for the stereo row.
    // There a reader that skipped 3 bytes of "LIST" and not its padding would miss the data chunk
    // by one. In the oversized row only 22050 bytes are present, so it gives 22050 / 44100 = 0.5.
    const WavCase kCases[] = {
        {"fmt then data", riff(fmt + data), 1.0},
        {"data before fmt", riff(data + fmt), 1.0},
        {"stereo 8-bit, odd list chunk between", riff(fmtChunk(1, 2, 8000, 8) + chunk("LIST", "abc") +
                                                      chunk("data", std::string(2 * 4000, '\0'))), 0.5},
        {"float samples", riff(fmtChunk(3, 1, 48000, 32) + chunk("data", std::string(4 * 12000, '\0'))), 0.25},
        {"no samples", riff(fmt + chunk("data", "")), 0.0},
        // A data size larger than the file: only what is there plays.
        {"data size past the end",
         riff(fmt + "data" + u32(1'000'000) + std::string(2 * 11025, '\0')), 0.5},
        {"compressed", riff(fmtChunk(0x55, 1, 22050, 16) + data), std::nullopt},
        {"no data chunk", riff(fmt), std::nullopt},
        {"no fmt chunk", riff(data), std::nullopt},
        {"not RIFF", "RIFX" + riff(fmt + data).substr(4), std::nullopt},
        {"not WAVE", riff(fmt + data).replace(8, 4, "AVI "), std::nullopt},
        {"short file", "RIFF", std::nullopt},
    };
    TempDir dir("assets");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        fs::path file = dir.path() / "clip.wav";
        writeFile(file, c.bytes);
        auto seconds = AssetCatalog::wavLength(file);
        ASSERT_EQ(seconds.has_value(), c.seconds.has_value());
        if (seconds) {
            EXPECT_DOUBLE_EQ(*seconds, *c.seconds);
        }
    }
    // A file that cannot be opened gives an empty result like an unreadable one, not an exception.
    EXPECT_FALSE(AssetCatalog::wavLength(dir.path() / "missing.wav"));
}

TEST(AssetCatalog, ScanNamesSpritesByPathAndClipsByStem) {
    TempDir dir("assets");
    const fs::path art = dir.path() / "art", sounds = dir.path() / "sounds";
    writeFile(art / "menu" / "play.svg", R"(<svg width="240" height="120" viewBox="0 0 240 120"/>)");
    writeFile(art / "bg" / "kitchen" / "wall.svg", R"(<svg viewBox="0 0 2000 1200"/>)");
    writeFile(art / "logo.svg", R"(<svg width="50" height="25"/>)");
    writeFile(art / "notes.txt", "not art");
    writeFile(art / "menu" / "broken.svg", "<svg/>");
    writeFile(sounds / "pour.wav", riff(fmtChunk(1, 1, 1000, 16) + chunk("data", std::string(2 * 1500, '\0'))));
    writeFile(sounds / "readme.md", "not sound");
    writeFile(sounds / "noise.wav", "garbage");
    // This is a sound WAV in a subfolder. It is missing from both the clips and the problems
    // below, so the sounds folder is not searched in depth, while the art folder is.
    writeFile(sounds / "deeper" / "hidden.wav", riff(fmtChunk(1, 1, 1000, 16) + chunk("data", "")));

    AssetCatalog catalog;
    catalog.scan(art, sounds);

    // A sprite's name is its path below the art root, with forward slashes and no extension.
    EXPECT_EQ(catalog.spriteNames(), (std::vector<std::string>{"bg/kitchen/wall", "logo", "menu/play"}));
    ASSERT_TRUE(catalog.spriteSize("menu/play"));
    // Sprite sizes are in world units at 100 pixels each, so 240 pixels become 2.4, whereas
    // svgSize answers in pixels.
    EXPECT_FLOAT_EQ(catalog.spriteSize("menu/play")->x, 2.4f);
    EXPECT_FLOAT_EQ(catalog.spriteSize("menu/play")->y, 1.2f);
    EXPECT_FLOAT_EQ(catalog.spriteSize("bg/kitchen/wall")->x, 20.0f);
    EXPECT_FLOAT_EQ(catalog.spriteSize("logo")->y, 0.25f);
    EXPECT_EQ(catalog.spriteFile("menu/play"), art / "menu" / "play.svg");
    EXPECT_FALSE(catalog.hasSprite("play"));
    EXPECT_FALSE(catalog.spriteSize("menu/broken"));

    EXPECT_EQ(catalog.clipNames(), (std::vector<std::string>{"pour"}));
    EXPECT_DOUBLE_EQ(catalog.clipLength("pour"), 1.5);
    EXPECT_EQ(catalog.clipFile("pour"), sounds / "pour.wav");
    // A clip that is not in the catalogue has length 0, the same as an empty one, so the length
    // cannot tell whether a clip exists.
    EXPECT_DOUBLE_EQ(catalog.clipLength("noise"), 0.0);

    // The skipped files are named, so the app can report them.
    ASSERT_EQ(catalog.problems().size(), 2u);
    // Joined, so the checks do not depend on which problem comes first. Only broken files of a
    // known kind are listed; notes.txt and readme.md are passed over silently.
    std::string all = catalog.problems()[0] + "\n" + catalog.problems()[1];
    EXPECT_NE(all.find((art / "menu" / "broken.svg").string()), std::string::npos) << all;
    EXPECT_NE(all.find((sounds / "noise.wav").string()), std::string::npos) << all;

    // Missing or empty roots are not errors.
    AssetCatalog empty;
    // One root does not exist and the other is an empty path.
    empty.scan(dir.path() / "nowhere", {});
    EXPECT_TRUE(empty.spriteNames().empty());
    EXPECT_TRUE(empty.problems().empty());
}

TEST(AssetCatalog, OurOwnArtAllHasASize) {
    AssetCatalog catalog;
    catalog.scan(fs::path(SWEETLAB_SOURCE_DIR) / "assets", {});
    // Adds a failure for each problem and goes on, so one run names all the art that needs
    // mending.
    for (const auto& p : catalog.problems()) ADD_FAILURE() << p;
}

namespace {

// The build encodes every clip the synthesiser wrote; each plays as long as its WAV.
TEST(AssetCatalog, EveryClipMadeShipsAsOggOfItsLength) {
    const fs::path wavs = fs::path(SWEETLAB_BUILD_DIR) / "synth-wav";
    const fs::path shipped = fs::path(SWEETLAB_BUILD_DIR) / "share" / "sweetlab" / "sounds";
    AssetCatalog made, ogg;
    made.scan({}, wavs);
    ogg.scan({}, shipped);
    // Without this, two empty catalogues would compare equal and the test would pass with nothing
    // checked; front() further down also needs at least one clip.
    ASSERT_FALSE(made.clipNames().empty());
    EXPECT_EQ(ogg.clipNames(), made.clipNames());
    // The message is built only if the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(ogg.problems().empty()) << ogg.problems().front();
    for (const std::string& clip : made.clipNames()) {
        EXPECT_EQ(ogg.clipFile(clip).extension(), ".ogg") << clip;
        EXPECT_NEAR(ogg.clipLength(clip), made.clipLength(clip), 0.01) << clip;
    }
    std::string why;
    const fs::path wav = made.clipFile(made.clipNames().front());
    // The file is a real WAV, so it must be refused for its contents, with the reason written
    // through the pointer.
    EXPECT_FALSE(AssetCatalog::oggLength(wav, &why));
    EXPECT_EQ(why, "is not an Ogg Vorbis file");
}

}  // namespace

// SVG to pixels, with a disk cache of the results: nanosvg is slow enough at large
// sizes that a second start should not pay for it again.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "stage/core/types.h"

struct SDL_Surface;

namespace stage::sdl {

// Longest side in pixels for a picture shown `pixels` wide or high: rounded up to a
// step of sqrt(2), so a zoom rasterises a handful of sizes instead of every frame.
int sizeBucket(float pixels);

// The largest side rasterised, in pixels: more would not fit a texture anyway.
inline constexpr int kMaxRasterSide = 4096;

// A picture is drawn at most this many times the screen's longer side: beyond it the
// software renderer's turned copies would ask for gigabytes, and nothing of it would show.
inline constexpr int kMaxDrawnScreens = 4;
inline bool tooBigToDraw(float w, float h, Vec2 screen) {
    const float most = kMaxDrawnScreens * std::max({screen.x, screen.y, 1.0f});
    return !(w <= most && h <= most);  // NaN too
}

// Rasterises the SVG file at exactly width x height (RGBA). Null and `error` set on failure.
// A file without a size is refused before SDL_image sees it (its parser leaks on those).
SDL_Surface* rasteriseSvg(const std::filesystem::path& file, int width, int height, std::string* error);

// Saves the surface as a PNG; false with `error` set when any byte did not reach the
// file (a full disk, a folder in the way), which IMG_SavePNG alone does not tell.
bool savePng(SDL_Surface* surface, const std::filesystem::path& file, std::string* error);

// The picture cache's own file form for pictures made of flat colours (backgrounds): runs
// of equal pixels, read back at about the speed of a copy, where a PNG of a background
// takes tens of milliseconds to decode. `packRuns` of an RGBA32 surface; `unpackRuns` gives
// null unless the bytes are exactly a `w` x `h` picture.
std::string packRuns(const SDL_Surface* surface, size_t atMost = SIZE_MAX);  // empty past atMost
SDL_Surface* unpackRuns(std::string_view bytes, int w, int h);

// 64-bit FNV-1a of a byte string; names cache files.
uint64_t contentHash(std::string_view bytes);

std::optional<std::string> readFile(const std::filesystem::path& file);

}  // namespace stage::sdl

// SVG to pixels, with a disk cache of the results: nanosvg is slow enough at large
// sizes that a second start should not pay for it again.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The SVG file's text when it is one to rasterise at width x height; else none, `error` set.
std::optional<std::string> svgToRasterise(const std::filesystem::path& file, int width, int height,
                                          std::string* error);

// Whether the drawing plainly covers its whole box: its first shape is an opaque rect of
// the root's size. Most backgrounds tell so without being rasterised.
bool coversItsBox(std::string_view svg);

// A large picture rasterised as side-by-side columns, one per thread. Each column is the
// same drawing seen through a window a column wide (and a few pixels more on each side,
// dropped after, so the rasteriser's clean-up of clear pixels sees the same neighbours).
// Columns, not rows: the rasteriser steps every edge down the rows from where it starts,
// and a window that starts lower would start those steps afresh and put the edge a
// little elsewhere; across the columns the edges start and step on the same rows.
class SvgColumns {
public:
    // No columns (`count() == 0`) when the picture is not one this can cut: a root with
    // anything but a plain size, or lengths in percent, whose meaning the window would change.
    SvgColumns(std::string_view svg, int width, int height, int columns);
    int count() const { return int(texts_.size()); }
    // A surface for the columns to fill (null when out of memory). Its pixels are not
    // cleared: the columns write every one, and clearing a background's megabytes first
    // held all of its columns back.
    SDL_Surface* surfaceToFill() const;
    // Rasterises column `k` into its part of `into` (width x height, RGBA32). Columns touch
    // disjoint pixels, so they can run at once. False when the column did not come out.
    bool rasterise(int k, SDL_Surface* into) const;

private:
    int w_ = 0, h_ = 0;
    std::vector<std::string> texts_;  // each column's SVG
    std::vector<int> from_;           // the column's first pixel, and its window's
    std::vector<int> window_;
    int askWidth_ = 0;
};

// Saves the surface as a PNG; false with `error` set when any byte did not reach the
// file (a full disk, a folder in the way), which IMG_SavePNG alone does not tell.
bool savePng(SDL_Surface* surface, const std::filesystem::path& file, std::string* error);

// The picture cache's own file form for pictures made of flat colours (backgrounds): runs
// of equal pixels, read back at about the speed of a copy, where a PNG of a background
// takes tens of milliseconds to decode. `packRuns` of an RGBA32 surface; `unpackRuns` gives
// null unless the bytes are exactly a `w` x `h` picture.
std::string packRuns(const SDL_Surface* surface, size_t atMost = SIZE_MAX);  // empty past atMost
SDL_Surface* unpackRuns(std::string_view bytes, int w, int h);
// A large picture's runs unpacked on several threads: `splitRuns` checks them as
// `unpackRuns` does and gives where each of about `parts` equal parts starts, then the end
// (empty when they are not a `w` x `h` picture); each part then fills its own pixels of a
// surface whose rows are packed.
struct RunsPart {
    size_t pos = 0, at = 0;  // its first tag, its first pixel
};
std::vector<RunsPart> splitRuns(std::string_view bytes, int w, int h, int parts);
void unpackRunsPart(std::string_view bytes, const RunsPart& from, const RunsPart& to, uint32_t* pixels);
// Runs unpacked `bandRows` rows at a time into `band` (w * bandRows pixels), each band handed
// to `take` as it fills: a large picture's pixels need never be whole in memory. False when
// the bytes are not exactly a `w` x `h` picture or `take` gives up.
bool unpackRunsInBands(std::string_view bytes, int w, int h, uint32_t* band, int bandRows,
                       const std::function<bool(int firstRow, int rows)>& take);

// 64-bit FNV-1a of a byte string; names cache files.
uint64_t contentHash(std::string_view bytes);

std::optional<std::string> readFile(const std::filesystem::path& file);

}  // namespace stage::sdl

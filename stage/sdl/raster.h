// SVG to pixels, with a disk cache of the results: nanosvg is slow enough at large
// sizes that a second start should not pay for it again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

struct SDL_Surface;

namespace stage::sdl {

// Longest side in pixels for a picture shown `pixels` wide or high: rounded up to a
// step of sqrt(2), so a zoom rasterises a handful of sizes instead of every frame.
int sizeBucket(float pixels);

// Rasterises the SVG file at exactly width x height (RGBA). Null and `error` set on failure.
SDL_Surface* rasteriseSvg(const std::filesystem::path& file, int width, int height, std::string* error);

// 64-bit FNV-1a of a byte string; names cache files.
uint64_t contentHash(std::string_view bytes);

std::optional<std::string> readFile(const std::filesystem::path& file);

}  // namespace stage::sdl

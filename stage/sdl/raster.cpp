#include "stage/sdl/raster.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace stage::sdl {

int sizeBucket(float pixels) {
    constexpr int kMin = 16, kMax = 4096;
    if (!(pixels > kMin)) return kMin;
    const double steps = std::ceil(std::log2(double(pixels)) * 2 - 1e-9);
    const int side = int(std::ceil(std::pow(2.0, steps / 2) - 1e-6));
    return std::clamp(side, kMin, kMax);
}

std::optional<std::string> readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

SDL_Surface* rasteriseSvg(const std::filesystem::path& file, int width, int height, std::string* error) {
    auto bytes = readFile(file);
    if (!bytes) {
        if (error) *error = "cannot read " + file.string();
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
    if (!surface) {
        if (error) *error = file.string() + ": " + IMG_GetError();
        return nullptr;
    }
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        surface = converted;
    }
    return surface;
}

uint64_t contentHash(std::string_view bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace stage::sdl

#include "stage/sdl/raster.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "stage/content/assets.h"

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
    std::error_code ec;
    if (std::filesystem::file_size(file, ec) > AssetCatalog::kMaxSvgBytes && !ec) {
        if (error) *error = file.string() + " is more than " + std::to_string(AssetCatalog::kMaxSvgBytes) + " bytes";
        return nullptr;
    }
    auto bytes = readFile(file);
    if (!bytes) {
        if (error) *error = "cannot read " + file.string();
        return nullptr;
    }
    if (width <= 0 || height <= 0 || width > kMaxRasterSide || height > kMaxRasterSide) {
        if (error)
            *error = file.string() + ": " + std::to_string(width) + " x " + std::to_string(height) +
                     " px is no size to rasterise";
        return nullptr;
    }
    if (std::string why = AssetCatalog::svgProblem(*bytes); !why.empty()) {
        if (error) *error = file.string() + " " + why;
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
    if (!rw) {
        if (error) *error = file.string() + ": " + SDL_GetError();
        return nullptr;
    }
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

namespace {

// An SDL_RWops that appends what is written to a byte string.
size_t appendTo(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::string*>(rw->hidden.unknown.data1);
    out->append(static_cast<const char*>(data), size * count);
    return count;
}

}  // namespace

bool savePng(SDL_Surface* surface, const std::filesystem::path& file, std::string* error) {
    std::string bytes;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        if (error) *error = SDL_GetError();
        return false;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->write = appendTo;
    rw->close = [](SDL_RWops* self) {
        SDL_FreeRW(self);
        return 0;
    };
    rw->hidden.unknown.data1 = &bytes;
    if (IMG_SavePNG_RW(surface, rw, 1) != 0) {
        if (error) *error = IMG_GetError();
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        if (error) *error = "cannot write " + file.string() + " (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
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

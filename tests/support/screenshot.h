// Reading an offscreen screenshot back: the colour under a world point. Only the
// *_sdl_test files include this; it needs SDL_image.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {

struct Rgb {
    int r, g, b;
};

inline bool near(Rgb a, Rgb b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::string show(Rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// A screenshot read back into memory; `s` stays null when the file cannot be read.
struct Shot {
    SDL_Surface* s = nullptr;
    explicit Shot(const std::filesystem::path& png) {
        if (SDL_Surface* raw = IMG_Load(png.string().c_str())) {
            s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Shot() {
        if (s) SDL_FreeSurface(s);
    }
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    Shot(Shot&& other) noexcept : s(other.s) { other.s = nullptr; }

    Rgb at(int x, int y) const {
        const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    // The pixel under a world point: 72 pixels per world unit at 720 high, origin in the middle.
    Rgb world(float x, float y) const { return at(int(std::lround(640 + x * 72)), int(std::lround(360 - y * 72))); }
};

}  // namespace testing_support

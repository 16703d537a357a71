// Lays screenshots side by side in one picture for the README: each scaled to the same
// height, a gap between them, on the game's cream.
//   strip OUT.png HEIGHT IN.png...
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kGap = 8;

// Halves until within twice the height, then the last step: a linear stretch of a big
// step would skip pixels and shimmer.
SDL_Surface* ScaledTo(SDL_Surface* in, int height) {
    SDL_Surface* s = SDL_ConvertSurfaceFormat(in, SDL_PIXELFORMAT_RGBA32, 0);
    while (s && s->h > 2 * height) {
        SDL_Surface* half = SDL_CreateRGBSurfaceWithFormat(0, s->w / 2, s->h / 2, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_SoftStretchLinear(s, nullptr, half, nullptr);
        SDL_FreeSurface(s);
        s = half;
    }
    if (!s) return nullptr;
    const int width = s->w * height / s->h;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_SoftStretchLinear(s, nullptr, out, nullptr);
    SDL_FreeSurface(s);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: strip OUT.png HEIGHT IN.png...\n");
        return 2;
    }
    const int height = std::atoi(argv[2]);
    if (height < 16) {
        std::fprintf(stderr, "strip: \"%s\" is not a height in pixels\n", argv[2]);
        return 2;
    }
    std::vector<SDL_Surface*> frames;
    int width = kGap;
    for (int i = 3; i < argc; ++i) {
        SDL_Surface* in = IMG_Load(argv[i]);
        SDL_Surface* scaled = in ? ScaledTo(in, height) : nullptr;
        if (in) SDL_FreeSurface(in);
        if (!scaled) {
            std::fprintf(stderr, "strip: cannot read %s: %s\n", argv[i], SDL_GetError());
            return 1;
        }
        frames.push_back(scaled);
        width += scaled->w + kGap;
    }
    SDL_Surface* strip = SDL_CreateRGBSurfaceWithFormat(0, width, height + 2 * kGap, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(strip, nullptr, SDL_MapRGBA(strip->format, 0xfd, 0xf1, 0xdc, 0xff));
    int x = kGap;
    for (SDL_Surface* f : frames) {
        SDL_Rect at{x, kGap, f->w, f->h};
        SDL_BlitSurface(f, nullptr, strip, &at);
        x += f->w + kGap;
        SDL_FreeSurface(f);
    }
    const int rc = IMG_SavePNG(strip, argv[1]) == 0 ? 0 : 1;
    if (rc) std::fprintf(stderr, "strip: cannot write %s: %s\n", argv[1], SDL_GetError());
    SDL_FreeSurface(strip);
    return rc;
}

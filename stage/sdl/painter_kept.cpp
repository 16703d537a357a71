// Kept layers. In a calm scene the bottom of the frame (the background, the furniture, a
// still panel) comes out the same frame after frame while a pulse or a blink goes on above
// it: that part is drawn once into a picture of the screen's size and copied in one go,
// without blending, so a calm frame fills each pixel of it once instead of once per layer.
#include <SDL.h>

#include <string>

#include "stage/sdl/painter.h"

namespace stage::sdl {

namespace {

constexpr int kCalmFramesBeforeKeeping = 3;  // a part that changes every other frame is not worth it
constexpr size_t kFewestKept = 3;            // the screen's head and at least two pictures

}  // namespace

void Painter::dropKept() {
    if (kept_.picture) SDL_DestroyTexture(kept_.picture);
    kept_ = {};
}

void Painter::keepStill() {
    const size_t still = madeThisFrame_ ? 0 : screen_.stillPrefix();
    if (kept_.count > 0 && still >= kept_.count) return;  // it still holds
    kept_.count = 0;
    // A prefix is kept once it has held as it is for a few frames.
    if (still != kept_.candidate) {
        kept_.candidate = still;
        kept_.calmFrames = 0;
        return;
    }
    if (still < kFewestKept || ++kept_.calmFrames < kCalmFramesBeforeKeeping) return;

    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (kept_.picture && (kept_.w != w || kept_.h != h)) dropKept();
    if (!kept_.picture) {
        // Copied at its own size: nearest, so its pixels come out exactly as drawn.
        const char* hint = SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY);
        const std::string was = hint ? hint : "";
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        kept_.picture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, was.c_str());
        if (!kept_.picture) return;
        SDL_SetTextureBlendMode(kept_.picture, SDL_BLENDMODE_NONE);
        kept_.w = w;
        kept_.h = h;
    }
    SDL_Texture* screen = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, kept_.picture) != 0) return;
    SDL_RenderSetClipRect(renderer_, nullptr);
    // The screen's head holds its background, as the screen is cleared to.
    const uint32_t rgb = uint32_t(screen_.ops().front().flip);
    SDL_SetRenderDrawColor(renderer_, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255);
    SDL_RenderClear(renderer_);
    replay(0, still);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderTarget(renderer_, screen);
    kept_.count = still;
    ++stats_.keptPictures;
}

}  // namespace stage::sdl

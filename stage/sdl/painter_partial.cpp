// Frames drawn in part. Where the screen keeps its pixels from one present to the next (a
// software renderer copying its picture to the window does), a calm frame redraws only
// the boxes where it differs from the frame before: a pulse or a blink then fills its own
// pixels instead of every pixel of the screen. Whether the screen keeps them is not taken
// on trust: the first frames carry a mark in one corner pixel, a step of the lowest bit
// of its blue that nobody sees, and it is read back before the next frame is drawn.
#include <SDL.h>

#include "stage/sdl/painter.h"

namespace stage::sdl {

namespace {

constexpr int kMarksToTrust = 2;  // a screen that swaps between two pictures fails the second

uint32_t cornerPixel(SDL_Renderer* renderer) {
    uint32_t pixel = 0;
    const SDL_Rect corner{0, 0, 1, 1};
    if (SDL_RenderReadPixels(renderer, &corner, SDL_PIXELFORMAT_ARGB8888, &pixel, 4) != 0) return 0;
    return pixel;
}

}  // namespace

// Before a frame is drawn: is last frame's mark still there?
void Painter::checkScreenKeeps() {
    auto& k = screenKeeps_;
    if (!k.pending) return;
    k.pending = false;
    if (cornerPixel(renderer_) != k.mark) {
        k.keeps = Known::No;
        log_.info("sdl: the screen is drawn whole each frame");
        return;
    }
    if (++k.hits < kMarksToTrust) return;
    k.keeps = Known::Yes;
    k.wholeNext = true;  // this frame still has the mark to cover
    stats_.screenKeeps = true;
    dropKept();  // a frame in part needs no kept bottom
}

// After a whole frame is drawn, while it is not yet known: the mark for the next to find.
void Painter::markScreen() {
    auto& k = screenKeeps_;
    if (k.keeps != Known::Not) return;
    // SDL's own software renderer keeps its pixels, but a scaled copy cut by a clip samples
    // its picture a little apart from the same copy uncut: its frames are drawn whole.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)) {
        k.keeps = Known::No;
        return;
    }
    const uint32_t was = cornerPixel(renderer_);
    k.mark = was ^ uint32_t(k.hits + 1);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Uint8(k.mark >> 16), Uint8(k.mark >> 8), Uint8(k.mark), 255);
    const SDL_Rect corner{0, 0, 1, 1};
    SDL_RenderFillRect(renderer_, &corner);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    k.pending = true;
}

// The boxes of `damage_`, redrawn; false when there are none (what changed is off the screen).
bool Painter::showChanges() {
    if (damage_.empty()) return false;
    const uint32_t rgb = uint32_t(screen_.ops().front().flip);  // the screen's head holds its background
    const Uint8 r = Uint8(rgb >> 16), g = Uint8(rgb >> 8), b = Uint8(rgb);
    ++stats_.framesInPart;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, r, g, b, 255);
    for (const DamageBox& box : damage_) {
        const SDL_Rect area{box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
        SDL_RenderSetClipRect(renderer_, &area);
        // Under a picture that covers the box nothing shows: neither the fill nor what lies below.
        const size_t from = hiddenBelow(screen_.ops(), box);
        if (from == 0) SDL_RenderFillRect(renderer_, &area);
        replay(from == 0 ? 1 : from, screen_.ops().size(), &box);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(renderer_, nullptr);
    return true;
}

}  // namespace stage::sdl

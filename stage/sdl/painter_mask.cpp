// Cut-out groups on the screen. A group is drawn into a picture of its own and its holes
// cut out of it; the picture is made again only when what the group draws changes, so a
// frame without a bite costs one copy. The accelerated renderers cut with a blend that
// takes colour and alpha away where a hole is drawn; the software renderer has no such
// blend, so there the group and its holes are drawn apart, read back and cut on the CPU.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "stage/sdl/painter.h"

namespace stage::sdl {

namespace {

// Where a hole is drawn, what was there goes: colour and alpha times (1 - hole alpha).
SDL_BlendMode cutBlend() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                      SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

// The bitten edge: what was there darkens by the ring's alpha and keeps its own alpha.
SDL_BlendMode shadeBlend() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDOPERATION_ADD);
}

// The group's picture holds colour already multiplied by its alpha.
SDL_BlendMode premultipliedBlend() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

template <class T>
void mix(uint64_t& h, const T& v) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
}

constexpr uint64_t kFingerprintSeed = 14695981039346656037ull;

// A copy cut to the texels of its picture that can show, at the same place, turn and
// mirror: a software renderer pays for every pixel it blends, seen or not.
void onlyWhatShows(DrawOp& op, const CachedTexture& picture) {
    const TexelBox& in = picture.shown;
    const float kx = op.w / float(picture.w), ky = op.h / float(picture.h);
    const float dx = float((op.flip & SDL_FLIP_HORIZONTAL) ? picture.w - in.x - in.w : in.x) * kx;
    const float dy = float((op.flip & SDL_FLIP_VERTICAL) ? picture.h - in.y - in.h : in.y) * ky;
    op.x += dx, op.y += dy, op.w = float(in.w) * kx, op.h = float(in.h) * ky;
    op.cx -= dx, op.cy -= dy;
    op.src[0] = in.x, op.src[1] = in.y, op.src[2] = in.w, op.src[3] = in.h;
}

}  // namespace

void Painter::blit(const Blit& b) {
    if (blitMode_ == BlitMode::Measure) {
        mix(fingerprint_, b.texture);
        mix(fingerprint_, b.mod);
        mix(fingerprint_, b.dst);
        mix(fingerprint_, b.angle);
        mix(fingerprint_, b.flip);
        float x0 = b.dst.x, y0 = b.dst.y, x1 = b.dst.x + b.dst.w, y1 = b.dst.y + b.dst.h;
        if (b.angle != 0) {
            // Turned about its centre point: somewhere within its diagonal of that point.
            const float r = std::hypot(b.dst.w, b.dst.h);
            const float cx = b.dst.x + b.centre.x, cy = b.dst.y + b.centre.y;
            x0 = cx - r, y0 = cy - r, x1 = cx + r, y1 = cy + r;
        }
        if (measureClip_.on) {
            for (int v : {measureClip_.x0, measureClip_.y0, measureClip_.x1, measureClip_.y1}) mix(fingerprint_, v);
            x0 = std::max(x0, float(measureClip_.x0)), y0 = std::max(y0, float(measureClip_.y0));
            x1 = std::min(x1, float(measureClip_.x1)), y1 = std::min(y1, float(measureClip_.y1));
            if (x0 >= x1 || y0 >= y1) return;
        }
        measured_ = {std::min(measured_.x0, x0), std::min(measured_.y0, y0), std::max(measured_.x1, x1),
                     std::max(measured_.y1, y1)};
        return;
    }
    if (blitMode_ == BlitMode::Draw && !composing_) {
        DrawOp op;
        op.texture = b.texture;
        std::memcpy(op.mod, b.mod, sizeof op.mod);
        op.x = b.dst.x, op.y = b.dst.y, op.w = b.dst.w, op.h = b.dst.h;
        op.angle = b.angle, op.cx = b.centre.x, op.cy = b.centre.y;
        op.flip = b.flip;
        op.opaque = b.opaque;
        if (b.picture && b.picture->shown.w > 0) onlyWhatShows(op, *b.picture);
        screen_.add(op);
        return;
    }
    const bool shading = blitMode_ == BlitMode::Shade;
    SDL_SetTextureColorMod(b.texture, b.mod[0], b.mod[1], b.mod[2]);
    SDL_SetTextureAlphaMod(b.texture, shading ? uint8_t(std::lround(b.mod[3] * shading_.shade)) : b.mod[3]);
    if (blitMode_ == BlitMode::Cut)
        SDL_SetTextureBlendMode(b.texture, cutBlend());
    else if (shading)
        SDL_SetTextureBlendMode(b.texture, cutOnGpu_ ? shadeBlend() : SDL_BLENDMODE_BLEND);
    else if (b.opaque)
        SDL_SetTextureBlendMode(b.texture, b.mod[3] == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_FRect dst{b.dst.x, b.dst.y, b.dst.w, b.dst.h};
    SDL_FPoint centre{b.centre.x, b.centre.y};
    if (shading) {
        // The ring is the hole grown about its own middle.
        const float gx = b.dst.w * shading_.shadeWidth, gy = b.dst.h * shading_.shadeWidth;
        dst = {dst.x - gx, dst.y - gy, dst.w + 2 * gx, dst.h + 2 * gy};
        centre = {centre.x + gx, centre.y + gy};
    }
    if (b.angle == 0 && b.flip == 0)
        SDL_RenderCopyF(renderer_, b.texture, nullptr, &dst);
    else
        SDL_RenderCopyExF(renderer_, b.texture, nullptr, &dst, b.angle, &centre, SDL_RendererFlip(b.flip));
    if (blitMode_ == BlitMode::Cut || shading) SDL_SetTextureBlendMode(b.texture, SDL_BLENDMODE_BLEND);
}

void Painter::drawGroupMembers(const Stage& stage, int group, bool holes) {
    if (!stillGroup_[size_t(group)]) {
        for (const Item& item : drawList_)
            if (item.group == group && item.hole == holes) drawItem(stage, item);
        return;
    }
    // A scroll area's members keep to its view, whether drawn, measured or composed.
    std::optional<SDL_Rect> clipped, want;
    for (const Item& item : drawList_) {
        if (item.group != group || item.hole != holes) continue;
        if (blitMode_ != BlitMode::Measure) {
            if (clipTo(stage, item, clipped)) drawItem(stage, item);
            continue;
        }
        if (!clipOf(stage, item, want)) continue;
        measureClip_.on = want.has_value();
        if (want) measureClip_ = {want->x, want->y, want->x + want->w, want->y + want->h, true};
        drawItem(stage, item);
    }
    measureClip_.on = false;
    if (clipped) setClip(nullptr);
}

void Painter::drawGroup(const Stage& stage, int group) {
    const ObjectId id = groups_[size_t(group)];
    auto it = std::find_if(groupCaches_.begin(), groupCaches_.end(),
                           [&](const GroupCache& c) { return c.id == id; });
    if (it == groupCaches_.end()) {
        // A slot whose group is gone is taken over; its textures are remade to size anyway.
        it = std::find_if(groupCaches_.begin(), groupCaches_.end(), [&](const GroupCache& c) {
            return std::find(groups_.begin(), groups_.end(), c.id) == groups_.end();
        });
        if (it == groupCaches_.end()) it = groupCaches_.insert(groupCaches_.end(), GroupCache{});
        it->id = id;
        it->fingerprint = 0;
    }
    GroupCache& cache = *it;
    const bool still = stillGroup_[size_t(group)];

    // What the group would draw, without drawing it.
    blitMode_ = BlitMode::Measure;
    fingerprint_ = kFingerprintSeed;
    mix(fingerprint_, output_);
    shading_ = still ? CutMask{} : *stage.object(id)->mask;
    mix(fingerprint_, shading_.shade);
    mix(fingerprint_, shading_.shadeWidth);
    measured_ = {1e30f, 1e30f, -1e30f, -1e30f};
    drawGroupMembers(stage, group, false);
    const bool anyMember = measured_.x0 <= measured_.x1;
    mix(fingerprint_, 'h');
    const auto members = measured_;
    drawGroupMembers(stage, group, true);
    measured_ = members;  // holes outside every member change nothing that shows
    blitMode_ = BlitMode::Draw;
    if (!anyMember) return;
    if (still && cache.seen != fingerprint_) {
        // Moving (a swipe, a slide, a pulse inside): drawn as it is until it holds still,
        // so a picture is not made only to be thrown away the next frame.
        cache.seen = fingerprint_;
        drawGroupMembers(stage, group, false);
        return;
    }

    if (cutOnGpu_ < 0) {
        // Tried once on a scratch target: the renderer either takes both blends or neither.
        SDL_Texture* probe =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 4, 4);
        cutOnGpu_ = probe && SDL_SetTextureBlendMode(probe, cutBlend()) == 0 &&
                    SDL_SetTextureBlendMode(probe, premultipliedBlend()) == 0;
        if (probe) SDL_DestroyTexture(probe);
    }
    if (cache.fingerprint != fingerprint_ || !cache.target) {
        const bool made = cutOnGpu_ ? composeOnGpu(stage, group, cache) : composeOnCpu(stage, group, cache);
        if (!made) {
            // No picture of its own: the group is drawn as it is, without its holes.
            if (!still)
                reportOnce(std::string("render: cut-out groups drawn without holes: ") + SDL_GetError());
            cache.fingerprint = 0;
            drawGroupMembers(stage, group, false);
            return;
        }
        cache.fingerprint = fingerprint_;
        ++(still ? stats_.stillPictures : groupsComposed_);
        screen_.redrawn(cutOnGpu_ ? cache.target : cache.shown);
    }
    // Only the group's box: the rest of the picture is clear, and blending a whole
    // screen of nothing costs a software GL as much as a background.
    if (cache.box.w <= 0 || cache.box.h <= 0) return;
    DrawOp op;
    op.texture = cutOnGpu_ ? cache.target : cache.shown;
    if (!op.texture) return;
    op.x = float(cache.box.x), op.y = float(cache.box.y), op.w = float(cache.box.w), op.h = float(cache.box.h);
    if (cutOnGpu_)
        for (int i = 0; i < 4; ++i) op.src[i] = (&cache.box.x)[i];
    screen_.add(op);
}

// The group's box on the screen, in whole pixels.
void Painter::measureBox(GroupCache& cache) const {
    const int x0 = std::max(0, int(std::floor(measured_.x0))),
              y0 = std::max(0, int(std::floor(measured_.y0)));
    const int x1 = std::min(cache.w, int(std::ceil(measured_.x1))),
              y1 = std::min(cache.h, int(std::ceil(measured_.y1)));
    cache.box = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool Painter::makeTargets(GroupCache& cache, bool software) {
    const int w = int(output_.x), h = int(output_.y);
    if (cache.target && (cache.w != w || cache.h != h)) {
        SDL_DestroyTexture(cache.target);
        if (cache.holes) SDL_DestroyTexture(cache.holes);
        cache.target = cache.holes = nullptr;
    }
    cache.w = w;
    cache.h = h;
    if (!cache.target)
        cache.target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (software && !cache.holes)
        cache.holes = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    return cache.target && (!software || cache.holes);
}

bool Painter::composeOnGpu(const Stage& stage, int group, GroupCache& cache) {
    if (!makeTargets(cache, false)) return false;
    measureBox(cache);
    SDL_Texture* screen = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, cache.target) != 0) return false;
    composing_ = true;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    drawGroupMembers(stage, group, false);
    if (shading_.shade > 0) {
        blitMode_ = BlitMode::Shade;
        drawGroupMembers(stage, group, true);
    }
    blitMode_ = BlitMode::Cut;
    drawGroupMembers(stage, group, true);
    blitMode_ = BlitMode::Draw;
    composing_ = false;
    SDL_SetRenderTarget(renderer_, screen);
    return SDL_SetTextureBlendMode(cache.target, premultipliedBlend()) == 0;
}

bool Painter::composeOnCpu(const Stage& stage, int group, GroupCache& cache) {
    const bool cuts = !stillGroup_[size_t(group)];
    if (!makeTargets(cache, cuts)) return false;
    measureBox(cache);
    if (cache.box.w == 0 || cache.box.h == 0) return true;  // all of it off the screen

    SDL_Texture* screen = SDL_GetRenderTarget(renderer_);
    const SDL_Rect box{cache.box.x, cache.box.y, cache.box.w, cache.box.h};
    const size_t count = size_t(box.w) * size_t(box.h);
    readBack_.resize(count * 3);
    uint32_t* picture = readBack_.data();
    uint32_t* holes = readBack_.data() + count;
    uint32_t* shades = readBack_.data() + 2 * count;
    const bool shaded = shading_.shade > 0;
    if (!cuts) std::fill(holes, holes + count, 0u);
    // The group, its bitten edges (drawn plainly, applied below), then its holes.
    struct Pass {
        SDL_Texture* target;
        BlitMode mode;
        bool holes;
        uint32_t* into;
    };
    const Pass passes[] = {{cache.target, BlitMode::Draw, false, picture},
                           {cache.holes, BlitMode::Shade, true, shaded ? shades : nullptr},
                           {cache.holes, BlitMode::Draw, true, cuts ? holes : nullptr}};
    bool ok = true;
    composing_ = true;
    for (const Pass& pass : passes) {
        if (!pass.into) continue;
        ok = SDL_SetRenderTarget(renderer_, pass.target) == 0;
        if (!ok) break;
        // Only the group's box is read back, so only it needs clearing.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderFillRect(renderer_, &box);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        blitMode_ = pass.mode;
        drawGroupMembers(stage, group, pass.holes);
        blitMode_ = BlitMode::Draw;
        ok = SDL_RenderReadPixels(renderer_, &box, SDL_PIXELFORMAT_RGBA32, pass.into, box.w * 4) == 0;
        if (!ok) break;
    }
    composing_ = false;
    SDL_SetRenderTarget(renderer_, screen);
    if (!ok) return false;

    // What was drawn is colour times alpha; the texture it goes to wants plain colour.
    auto* px = reinterpret_cast<uint8_t*>(picture);
    const auto* cut = reinterpret_cast<const uint8_t*>(holes);
    const auto* shade = reinterpret_cast<const uint8_t*>(shades);
    for (size_t i = 0; i < count; ++i, px += 4, cut += 4, shade += 4) {
        const unsigned a = px[3];
        const unsigned kept = a * (255u - cut[3]) / 255u;
        if (kept == 0) {
            std::memset(px, 0, 4);
            continue;
        }
        const unsigned dark = shaded ? 255u - shade[3] : 255u;
        for (int c = 0; c < 3; ++c) px[c] = uint8_t(std::min(255u, (px[c] * dark + a / 2) / a));
        px[3] = uint8_t(kept);
    }

    int w = 0, h = 0;
    if (cache.shown) SDL_QueryTexture(cache.shown, nullptr, nullptr, &w, &h);
    if (cache.shown && (w != box.w || h != box.h)) {
        SDL_DestroyTexture(cache.shown);
        cache.shown = nullptr;
    }
    if (!cache.shown) {
        cache.shown =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, box.w, box.h);
        if (!cache.shown) return false;
        SDL_SetTextureBlendMode(cache.shown, SDL_BLENDMODE_BLEND);
    }
    return SDL_UpdateTexture(cache.shown, nullptr, picture, box.w * 4) == 0;
}

void Painter::dropGroupTextures() {
    for (GroupCache& c : groupCaches_)
        for (SDL_Texture* t : {c.target, c.holes, c.shown})
            if (t) SDL_DestroyTexture(t);
    groupCaches_.clear();
}

}  // namespace stage::sdl

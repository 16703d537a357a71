#include "stage/sdl/painter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "stage/draw/cover.h"
#include "stage/sdl/raster.h"
#include "stage/touch/scroll.h"

namespace stage::sdl {

namespace {

constexpr float kCreep = 0.5f;  // pixels a calm motion may creep before it is drawn again

uint8_t byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

Painter::Painter(SDL_Renderer* renderer, const AssetCatalog& assets, Logger& log,
                 std::filesystem::path cacheDir, std::string fontPath, TextureLimits limits)
    : renderer_(renderer),
      software_(IsSoftware(renderer)),
      assets_(assets),
      log_(log),
      fontPath_(std::move(fontPath)),
      textures_(renderer, assets, log, UsableCacheDir(std::move(cacheDir), log), stats_, limits) {
    // Room for a busy scene (the stage keeps as many object slots), so that warm frames
    // never grow these.
    for (auto* list : {&collected_, &lastCollected_, &drawList_}) list->reserve(512);
    shown_.reserve(512);
    for (auto& list : picked_) list.resize(512);
    damage_.reserve(64);
}

Painter::~Painter() {
    dropTextures();
    if (font_) TTF_CloseFont(font_);
}

void Painter::dropTextures() {
    textures_.dropAll();
    for (auto& [key, t] : texts_)
        if (t.texture) SDL_DestroyTexture(t.texture);
    if (dot_) SDL_DestroyTexture(dot_);
    texts_.clear();
    dot_ = nullptr;
    dropGroupTextures();
    dropKept();
    screen_.invalidate();
    screenKeeps_ = {};  // a new screen (the renderer was reset): learnt again
    stats_.screenKeeps = false;
}

void Painter::reportOnce(const std::string& line) {
    if (reported_.insert(line).second) log_.error(line);
}

// ---- what is drawn, in which order ----

// Walks the tree as the stage orders it, skipping switched-off branches whole. Below an
// object with a mask everything belongs to its group; below its holes object, to the cut.
void Painter::collectTree(const Stage& stage, ObjectId id, int& tree, Grouping in) {
    const Object* o = stage.object(id);
    if (!o) return;
    ++tree;
    if (!o->activeSelf) return;
    if (in.group < 0 && o->mask && o->mask->on) {
        in.group = int(groups_.size());
        in.holes = MaskHoles(stage, id);
        groups_.push_back(id);
        stillGroup_.push_back(false);
    } else if (in.group < 0 && o->scroll && !holdsMask(stage, id)) {
        // A scroll area is one picture while it stands still (painter_mask.cpp).
        in.group = int(groups_.size());
        in.holes = {};
        groups_.push_back(id);
        stillGroup_.push_back(true);
    }
    if (in.group >= 0 && id == in.holes) in.hole = true;
    collect(*o, stage, tree, in);
    for (ObjectId child : o->children) collectTree(stage, child, tree, in);
}

void Painter::collect(const Object& o, const Stage& stage, int tree, Grouping in) {
    using Kind = Item::Kind;
    const ObjectId id = o.id;
    if (o.sprite && o.sprite->drawn && !o.sprite->asset.empty())
        collected_.push_back(
            {Kind::Sprite, id, stage.layerRank(o.sprite->layer), o.sprite->order, tree, in.group, in.hole});
    if (o.image && o.image->drawn && !o.image->asset.empty())
        collected_.push_back(
            {Kind::Image, id, stage.layerRank(o.image->layer), o.image->order, tree, in.group, in.hole});
    if (o.particles && !o.particles->particles.empty())
        collected_.push_back({Kind::Particles, id, stage.layerRank(o.particles->layer), o.particles->order,
                              tree, in.group, in.hole});
    if (o.text && !o.text->text.empty())
        collected_.push_back(
            {Kind::Text, id, stage.layerRank(o.text->layer), o.text->order, tree, in.group, in.hole});
}

// A cut-out group inside a scroll area keeps its own picture; the area is then drawn as it is.
bool Painter::holdsMask(const Stage& stage, ObjectId id) const {
    for (ObjectId child : stage.object(id)->children)
        if (const Object* c = stage.object(child);
            c && c->activeSelf && ((c->mask && c->mask->on) || holdsMask(stage, child)))
            return true;
    return false;
}

// Layer, then order, then tree order; the kind settles the parts of one object in the
// order they were collected. The key is total, so a plain sort gives the stable order.
void Painter::sortDrawList() {
    if (collected_ == lastCollected_) return;  // the same scene as last frame: same order
    drawList_ = collected_;
    auto key = [](const Item& i) { return std::tie(i.rank, i.order, i.tree, i.kind); };
    if (!std::is_sorted(drawList_.begin(), drawList_.end(),
                        [&](const Item& a, const Item& b) { return key(a) < key(b); }))
        std::sort(drawList_.begin(), drawList_.end(), [&](const Item& a, const Item& b) { return key(a) < key(b); });
}

bool Painter::draw(const Stage& stage, bool force) {
    ++frame_;
    textures_.beginFrame();
    const uint64_t madeBefore = madeSoFar();
    const bool newScene = noteScene(stage);
    const SceneDef* scene = stage.currentSceneDef();
    const Color bg = scene ? scene->background : SceneDef{}.background;

    std::swap(collected_, lastCollected_);
    collected_.clear();
    groups_.clear();
    stillGroup_.clear();
    int tree = 0;
    for (const auto* roots : {&stage.sceneRootList(), &stage.keptRootList()})
        for (ObjectId id : *roots) collectTree(stage, id, tree, {});
    sortDrawList();

    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    textures_.fitScreen(w, h);
    screen_.begin(w, h, uint32_t(byte(bg.r)) << 16 | uint32_t(byte(bg.g)) << 8 | byte(bg.b));
    const float pixelsPerUnit = float(h) / (2 * Stage::kCameraHalfHeight);
    // The stage's camera when it agrees with our drawable size; the same projection of
    // our own when the stage was made with other screen services (tests, tools).
    const Vec2 size = stage.screenSize();
    stageCamera_ = int(size.x) == w && int(size.y) == h;
    output_ = {float(w), float(h)};
    pixelsPerUnit_ = pixelsPerUnit;
    if (newScene) prefetch(stage);
    std::optional<SDL_Rect> clipped;  // the clip rectangle set on the renderer now
    groupDrawn_.assign(groups_.size(), false);
    // A still group is one picture only where nothing else is drawn between its members.
    groupSpans_.assign(groups_.size(), {});
    groupPlain_.assign(groups_.size(), false);
    for (int i = 0; i < int(drawList_.size()); ++i)
        if (const int g = drawList_[size_t(i)].group; g >= 0) {
            GroupSpan& span = groupSpans_[size_t(g)];
            if (span.count++ == 0) span.first = i;
            span.last = i;
        }
    for (size_t g = 0; g < groups_.size(); ++g) {
        const GroupSpan& span = groupSpans_[g];
        if (stillGroup_[g] && span.last - span.first + 1 != span.count) groupPlain_[g] = true;
    }
    for (const Item& item : drawList_) {
        if (item.group < 0 || groupPlain_[size_t(item.group)]) {
            if (clipTo(stage, item, clipped)) drawItem(stage, item);
        } else if (!groupDrawn_[size_t(item.group)]) {
            // The whole group, at the place of its lowest member.
            groupDrawn_[size_t(item.group)] = true;
            if (clipped) {
                setClip(nullptr);
                clipped.reset();
            }
            drawGroup(stage, item.group);
        }
    }

    if (clipped) setClip(nullptr);

    // Labels not shown for a while go, so a counting label does not pile up textures.
    if (texts_.size() > 256) {
        for (auto it = texts_.begin(); it != texts_.end();) {
            if (frame_ - it->second.lastUse > 120) {
                SDL_DestroyTexture(it->second.texture);
                it = texts_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // A texture made this frame changes pixels the list cannot see: its pointer may be
    // that of one let go.
    madeThisFrame_ = madeSoFar() != madeBefore;
    if (!keepUnchanged_ || madeThisFrame_) screen_.invalidate();
    if (!force && screen_.sameAsShown()) {
        ++stats_.framesSkipped;
        return false;
    }
    // A calm frame whose pulses crept on by less than half a pixel waits until they show.
    if (!force && keepUnchanged_ && stage.motion() == Stage::Motion::Ambient &&
        screen_.closeToShown(kCreep)) {
        ++stats_.framesSkipped;
        ++stats_.framesCrept;
        return false;
    }
    const bool present = show(bg, force);
    screen_.markShown();
    return present;
}

uint64_t Painter::madeSoFar() const {
    // A group or a still area drawn again keeps its texture: the draw list is told which.
    return stats_.rasterised + stats_.diskCacheHits + stats_.textsRendered + (dot_ ? 1 : 0);
}

void Painter::setClip(const SDL_Rect* r) {
    if (composing_) SDL_RenderSetClipRect(renderer_, r);
    else if (r) screen_.clip(r->x, r->y, r->w, r->h);
    else screen_.noClip();
}

bool Painter::show(const Color& bg, bool force) {
    checkScreenKeeps();
    // In part where the screen keeps the last frame and the change is small enough.
    if (!force && keepUnchanged_ && !screen_.stale() && screenKeeps_.keeps == Known::Yes &&
        !std::exchange(screenKeeps_.wholeNext, false) &&
        damageBetween(screen_.shown(), screen_.ops(), damage_, screen_.redrawnTextures()))
        return showChanges();
    if (keepUnchanged_ && screenKeeps_.keeps != Known::Yes) keepStill();
    SDL_RenderSetClipRect(renderer_, nullptr);
    size_t from = 0;
    if (kept_.count > 0) {
        const SDL_Rect all{0, 0, kept_.w, kept_.h};
        SDL_RenderCopy(renderer_, kept_.picture, &all, &all);
        from = kept_.count;
    } else if (cutHidden_) {
        // Under a picture that covers the screen nothing shows: neither the clear nor
        // what lies below; what a later opaque picture hides of the rest is left unfilled.
        const DrawOp& head = screen_.ops().front();
        from = hiddenBelow(screen_.ops(), {0, 0, int(head.w), int(head.h)});
        shownParts(screen_.ops(), int(head.w), int(head.h), shown_);
    }
    if (from == 0) {
        SDL_SetRenderDrawColor(renderer_, byte(bg.r), byte(bg.g), byte(bg.b), 255);
        SDL_RenderClear(renderer_);
    }
    replay(from, screen_.ops().size(), nullptr, kept_.count == 0 && cutHidden_ ? &shown_ : nullptr);
    // Not on the very first frame: reading the mark back waits for the whole frame to be
    // drawn, and a window's first, with the driver's first shaders, is its slowest.
    if (!force && keepUnchanged_ && frame_ > 1) markScreen();
    return true;
}

void Painter::replay(size_t from, size_t to, const DamageBox* within, const std::vector<DamageBox>* parts) {
    // Within a box every clip is cut to it, and a copy that cannot reach it is left out.
    const SDL_Rect box = within ? SDL_Rect{within->x0, within->y0, within->x1 - within->x0, within->y1 - within->y0}
                                : SDL_Rect{};
    bool shut = false;  // the clip in force misses the box
    // A clip is exact on the GPU renderers; SDL's own samples a scaled copy cut by one a
    // little apart from the copy uncut, so there only what is hidden whole is left out.
    const bool cuts = parts && !software_;
    bool ownClip = false;  // a copy's own clip is in force
    const DrawOp& head = screen_.ops().front();
    const DamageBox screen{0, 0, int(head.w), int(head.h)};
    for (size_t i = from; i < to; ++i) {
        const DrawOp& op = screen_.ops()[i];
        if (op.kind != DrawOp::Kind::Copy) {
            SDL_Rect r{int(op.x), int(op.y), int(op.w), int(op.h)};
            const bool clip = op.kind == DrawOp::Kind::Clip;
            if (!within) {
                SDL_RenderSetClipRect(renderer_, clip ? &r : nullptr);
                ownClip = false;
                continue;
            }
            SDL_Rect cut = box;
            shut = clip && !SDL_IntersectRect(&r, &box, &cut);
            if (!shut) SDL_RenderSetClipRect(renderer_, &cut);
            continue;
        }
        if (within) {
            if (shut) continue;
            const DamageBox b = touchedBy(op);
            if (b.x1 <= within->x0 || b.x0 >= within->x1 || b.y1 <= within->y0 || b.y0 >= within->y1) continue;
        }
        if (parts) {
            const DamageBox& part = (*parts)[i];
            if (part.x0 >= part.x1) continue;  // hidden whole
            if (cuts && !(part == screen)) {
                const SDL_Rect r{part.x0, part.y0, part.x1 - part.x0, part.y1 - part.y0};
                SDL_RenderSetClipRect(renderer_, &r);
                ownClip = true;
            } else if (ownClip) {
                SDL_RenderSetClipRect(renderer_, nullptr);
                ownClip = false;
            }
        }
        auto* t = static_cast<SDL_Texture*>(const_cast<void*>(op.texture));
        SDL_SetTextureColorMod(t, op.mod[0], op.mod[1], op.mod[2]);
        SDL_SetTextureAlphaMod(t, op.mod[3]);
        if (op.opaque) SDL_SetTextureBlendMode(t, op.mod[3] == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        const SDL_FRect dst{op.x, op.y, op.w, op.h};
        const SDL_Rect src{op.src[0], op.src[1], op.src[2], op.src[3]};
        const SDL_Rect* part = op.src[2] >= 0 ? &src : nullptr;
        if (op.angle == 0 && op.flip == 0) {
            SDL_RenderCopyF(renderer_, t, part, &dst);
        } else {
            const SDL_FPoint centre{op.cx, op.cy};
            SDL_RenderCopyExF(renderer_, t, part, &dst, op.angle, &centre, SDL_RendererFlip(op.flip));
        }
    }
    if (ownClip) SDL_RenderSetClipRect(renderer_, nullptr);
}

bool Painter::IsSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

void Painter::drawItem(const Stage& stage, const Item& item) {
    switch (item.kind) {
        case Item::Kind::Sprite:
        case Item::Kind::Image:
            drawPicture(stage, item, pixelsPerUnit_);
            break;
        case Item::Kind::Particles:
            drawParticles(stage, item, pixelsPerUnit_);
            break;
        case Item::Kind::Text:
            drawText(stage, item, pixelsPerUnit_);
            break;
    }
}

SDL_FPoint Painter::toScreen(const Stage& stage, Vec3 p) const {
    if (stageCamera_) {
        const Vec2 s = stage.worldToScreen(p);
        return {s.x, s.y};
    }
    return {output_.x / 2 + p.x * pixelsPerUnit_, output_.y / 2 - p.y * pixelsPerUnit_};
}

// The clip an item is drawn with (none outside scroll areas); false when nothing of it can show.
bool Painter::clipOf(const Stage& stage, const Item& item, std::optional<SDL_Rect>& want) const {
    want.reset();
    const auto box = ScrollClip(stage, item.id);
    if (!box) return true;
    if (item.kind != Item::Kind::Particles && ScrolledOutOfView(stage, item.id)) return false;
    const SDL_FPoint a = toScreen(stage, {box->minX, box->maxY, 0}),
                     b = toScreen(stage, {box->maxX, box->minY, 0});
    const int x0 = int(std::floor(a.x)), y0 = int(std::floor(a.y));
    want = SDL_Rect{x0, y0, int(std::ceil(b.x)) - x0, int(std::ceil(b.y)) - y0};
    return want->w > 0 && want->h > 0;
}

// What stands in a scroll area is drawn only inside its view; false when nothing of
// the item can show. Sets the renderer's clip only when it changes, so batches survive.
bool Painter::clipTo(const Stage& stage, const Item& item, std::optional<SDL_Rect>& current) {
    std::optional<SDL_Rect> want;
    if (!clipOf(stage, item, want)) return false;
    const bool same = want.has_value() == current.has_value() &&
                      (!want || (want->x == current->x && want->y == current->y && want->w == current->w &&
                                 want->h == current->h));
    if (!same) {
        setClip(want ? &*want : nullptr);
        current = want;
    }
    return true;
}

// ---- sprites and interface images ----

void Painter::drawPicture(const Stage& stage, const Item& item, float pixelsPerUnit) {
    const Object& o = *stage.object(item.id);
    const bool isSprite = item.kind == Item::Kind::Sprite;
    const std::string& asset = isSprite ? o.sprite->asset : o.image->asset;
    const Vec2 pivot = isSprite ? o.sprite->pivot : o.image->pivot;
    const Color tint = isSprite ? o.sprite->tint : o.image->tint;
    const bool flipX = isSprite && o.sprite->flipX;

    // The catalogue and the textures are asked by name only when this slot's picture changed.
    auto& list = picked_[isSprite ? 0 : 1];
    if (list.size() <= item.id.index) list.resize(item.id.index + 1);
    Picked& picked = list[item.id.index];
    if (picked.generation != item.id.generation || picked.asset != asset) {
        const auto size = assets_.spriteSize(asset);
        if (!size) {
            picked.generation = 0;
            reportOnce("render: no asset \"" + asset + "\"");
            return;
        }
        picked.generation = item.id.generation;
        picked.asset = asset;
        picked.size = *size;
        picked.entry = textures_.entry(asset);
    }
    const Vec3 scale = stage.worldScale(item.id);
    const float w = picked.size.x * std::abs(scale.x) * pixelsPerUnit;
    const float h = picked.size.y * std::abs(scale.y) * pixelsPerUnit;
    if (w < 0.5f || h < 0.5f) return;
    if (tooBigToDraw(w, h, output_)) {
        reportOnce("content: scene \"" + stage.sceneName() + "\": object \"" + o.name + "\" would be drawn " +
                   std::to_string(long(w)) + " x " + std::to_string(long(h)) + " px, more than " +
                   std::to_string(kMaxDrawnScreens) + " screens; not drawn");
        return;
    }
    const Sprite* s = textures_.use(picked.entry, std::max(w, h));
    if (!s) return;

    // An object with both a sprite and an image: the stage's opacity is the sprite's.
    const float own = isSprite || !o.sprite ? stage.worldAlpha(item.id) : o.image->alpha;
    const float alpha = own * tint.a;
    if (alpha <= 0) return;

    const bool mirrorX = flipX != (scale.x < 0);
    const bool mirrorY = scale.y < 0;
    // The pivot counts from the lower left of the picture; a mirrored picture mirrors it too.
    const SDL_FPoint centre{(mirrorX ? 1 - pivot.x : pivot.x) * w, (mirrorY ? pivot.y : 1 - pivot.y) * h};
    const SDL_FPoint at = toScreen(stage, stage.worldPosition(item.id));
    const SDL_FRect dst{at.x - centre.x, at.y - centre.y, w, h};
    const int flip = (mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (mirrorY ? SDL_FLIP_VERTICAL : 0);
    const float angle = -stage.worldRotation(item.id);
    // Most pictures stand upright: the plain copy skips the rotation maths.
    blit({s->texture,
          {byte(tint.r), byte(tint.g), byte(tint.b), byte(alpha)},
          {dst.x, dst.y, dst.w, dst.h},
          angle,
          {centre.x, centre.y},
          flip,
          s->opaque,
          s});
}

const Painter::Sprite* Painter::sprite(const std::string& asset, float pixelsWanted) {
    return textures_.use(asset, pixelsWanted);
}

// A new scene: the pictures it can show (its objects' own and their collections', and
// those of the kept objects) keep their textures; the others give them back.
bool Painter::noteScene(const Stage& stage) {
    const SceneDef* scene = stage.currentSceneDef();
    if (scene == scene_) return false;
    scene_ = scene;
    std::set<std::string, std::less<>> used;
    auto take = [&](const Parts& p) {
        if (p.sprite) {
            used.insert(p.sprite->asset);
            if (const SpriteCollection* c = stage.content().collection(p.sprite->collection))
                for (const auto& [name, a] : *c) used.insert(a);
        }
        if (p.image) used.insert(p.image->asset);
        if (p.particles) used.insert(p.particles->asset);
    };
    auto walkDef = [&](auto& self, const ObjectDef& d) -> void {
        take(d);
        for (const ObjectDef& c : d.children) self(self, c);
    };
    if (scene)
        for (const ObjectDef& d : scene->objects) walkDef(walkDef, d);
    for (ObjectId id : stage.keptObjects())
        if (const Object* o = stage.object(id)) take(*o);
    textures_.keepOnly(used);
    return true;
}

// The first frame of a scene draws many pictures it has not drawn before: they are made
// together, before the drawing, so the switch waits for the slowest core, not their sum.
void Painter::prefetch(const Stage& stage) {
    for (const Item& item : drawList_) {
        if (item.kind != Item::Kind::Sprite && item.kind != Item::Kind::Image) continue;
        const Object& o = *stage.object(item.id);
        const std::string& asset = item.kind == Item::Kind::Sprite ? o.sprite->asset : o.image->asset;
        const auto size = assets_.spriteSize(asset);
        if (!size) continue;
        const Vec3 scale = stage.worldScale(item.id);
        const float pixels = std::max(size->x * std::abs(scale.x), size->y * std::abs(scale.y)) * pixelsPerUnit_;
        if (pixels >= 0.5f && !tooBigToDraw(size->x * std::abs(scale.x) * pixelsPerUnit_,
                                             size->y * std::abs(scale.y) * pixelsPerUnit_, output_))
            textures_.want(textures_.entry(asset), pixels);
    }
    textures_.makeWanted();
}

// ---- particles ----

SDL_Texture* Painter::softDot() {
    if (dot_) return dot_;
    constexpr int kSide = 64;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    auto* px = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float dx = (x + 0.5f) / kSide * 2 - 1, dy = (y + 0.5f) / kSide * 2 - 1;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Solid middle, soft rim: reads as a round dot even when tiny.
            const float a = std::clamp((1 - d) / 0.45f, 0.0f, 1.0f);
            uint8_t* p = px + y * s->pitch + x * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = byte(a * a * (3 - 2 * a));
        }
    dot_ = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    if (dot_) SDL_SetTextureBlendMode(dot_, SDL_BLENDMODE_BLEND);
    return dot_;
}

void Painter::drawParticles(const Stage& stage, const Item& item, float pixelsPerUnit) {
    const ParticleEmitter& e = *stage.object(item.id)->particles;
    // Particles of one emitter mostly share a raster step: look the texture up once per step.
    int lastBucket = 0;
    const Sprite* lastSprite = nullptr;
    for (const Particle& p : e.particles) {
        const float t = p.life > 0 ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
        const float alpha = lerp(e.startAlpha, e.endAlpha, t) * lerp(e.startColor.a, e.endColor.a, t);
        // The core keeps each particle's current size (its diameter in world units).
        const float side = p.size * pixelsPerUnit;
        if (alpha <= 0 || side < 0.5f) continue;

        SDL_Texture* tex = nullptr;
        float w = side, h = side;
        if (!e.asset.empty()) {
            const int bucket = sizeBucket(side);
            if (bucket != lastBucket) {
                lastSprite = sprite(e.asset, side);
                lastBucket = bucket;
            }
            if (const Sprite* s = lastSprite) {
                tex = s->texture;
                const float longest = float(std::max(s->w, s->h));
                w = side * s->w / longest;
                h = side * s->h / longest;
            }
        } else {
            tex = softDot();
        }
        if (!tex) continue;
        const SDL_FPoint at = toScreen(stage, {p.pos.x, p.pos.y, 0});
        const SDL_FRect dst{at.x - w / 2, at.y - h / 2, w, h};
        blit({tex,
              {byte(lerp(e.startColor.r, e.endColor.r, t)), byte(lerp(e.startColor.g, e.endColor.g, t)),
               byte(lerp(e.startColor.b, e.endColor.b, t)), byte(alpha)},
              {dst.x, dst.y, dst.w, dst.h},
              -p.angle,
              {w / 2, h / 2},
              0,
              lastSprite && tex == lastSprite->texture && lastSprite->opaque});
    }
}

// ---- text ----

_TTF_Font* Painter::font(int pixels) {
    if (fontFailed_) return nullptr;
    if (!font_) {
        if (!TTF_WasInit() && TTF_Init() != 0) {
            log_.error(std::string("render: no text: ") + TTF_GetError());
            fontFailed_ = true;
            return nullptr;
        }
        font_ = TTF_OpenFont(fontPath_.c_str(), pixels);
        if (!font_) {
            log_.error("render: no font " + fontPath_ + ": " + TTF_GetError());
            fontFailed_ = true;
            return nullptr;
        }
    }
    TTF_SetFontSize(font_, pixels);
    return font_;
}

void Painter::drawText(const Stage& stage, const Item& item, float pixelsPerUnit) {
    const TextLabel& label = *stage.object(item.id)->text;
    const Vec3 scale = stage.worldScale(item.id);
    const int pixels = int(std::lround(label.size * std::abs(scale.y) * pixelsPerUnit));
    if (pixels < 2 || label.color.a <= 0) return;
    const uint32_t colour = uint32_t(byte(label.color.r)) << 24 | uint32_t(byte(label.color.g)) << 16 |
                            uint32_t(byte(label.color.b)) << 8 | byte(label.color.a);
    TextKey key{label.text, pixels, colour};
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        Text made;
        if (TTF_Font* f = font(pixels)) {
            const SDL_Color c{byte(label.color.r), byte(label.color.g), byte(label.color.b), 255};
            if (SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, label.text.c_str(), c, 0)) {
                made.texture = SDL_CreateTextureFromSurface(renderer_, s);
                made.w = s->w;
                made.h = s->h;
                SDL_FreeSurface(s);
                if (made.texture) SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
                ++stats_.textsRendered;
            }
        }
        it = texts_.emplace(std::move(key), made).first;
    }
    Text& t = it->second;
    t.lastUse = frame_;
    if (!t.texture) return;
    // Labels stand centred on their object.
    const SDL_FPoint at = toScreen(stage, stage.worldPosition(item.id));
    const SDL_FRect dst{at.x - t.w / 2.0f, at.y - t.h / 2.0f, float(t.w), float(t.h)};
    blit({t.texture,
          {255, 255, 255, byte(label.color.a)},
          {dst.x, dst.y, dst.w, dst.h},
          -stage.worldRotation(item.id),
          {t.w / 2.0f, t.h / 2.0f},
          0});
}

}  // namespace stage::sdl

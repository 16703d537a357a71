// Where things are: local places, rotations and scales turned into the world's and back,
// through parents and the offsets of scroll areas, and the box a picture covers.
#include "stage/core/transform.h"

#include "stage/core/stage.h"
#include "stage/touch/scroll.h"

#include <algorithm>
#include <cmath>

namespace stage {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}  // namespace

Vec2 rotated(float x, float y, float degrees) {
    if (degrees == 0) return {x, y};
    float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
    return {x * c - y * s, x * s + y * c};
}

// Walks up the parent chain by recursion, so the chain must end in an object with no live parent,
// whose local values are already the world's. Rotations add up in degrees and scales multiply axis
// by axis.
Stage::Xf Stage::worldXf(const Object& o) const {
    Xf local{o.localPosition, o.localRotation.z, o.localScale};
    const Object* p = object(o.parent);
    if (!p) return local;
    Xf pw = worldXf(*p);
    Vec3 lp = o.localPosition;
    if (p->scroll) {  // a scroll area's children stand where its position moves them
        const Vec2 off = ScrollOffset(*p->scroll);
        lp.x += off.x;
        lp.y += off.y;
    }
    // The order is scroll offset, scale, turn, then move. With a parent at (10, 0), turned 90 and
    // scaled by 2, a local (3, 0) becomes (6, 0), then (0, 6), and lands at (10, 6).
    Vec2 d = rotated(lp.x * pw.scale.x, lp.y * pw.scale.y, pw.rot);
    return {{pw.pos.x + d.x, pw.pos.y + d.y, pw.pos.z + lp.z * pw.scale.z},
            pw.rot + o.localRotation.z,
            {pw.scale.x * o.localScale.x, pw.scale.y * o.localScale.y, pw.scale.z * o.localScale.z}};
}

Vec3 Stage::worldPosition(ObjectId id) const {
    const Object* o = object(id);
    return o ? worldXf(*o).pos : Vec3{};
}

void Stage::setWorldPosition(ObjectId id, Vec3 p) {
    Object* o = object(id);
    if (!o) return;
    const Object* parent = object(o->parent);
    if (!parent) {
        o->localPosition = p;
        return;
    }
    // Undoes worldXf step by step in reverse, so both must change together: (10, 6) under that
    // same parent gives (0, 6), then (6, 0), then (3, 0). The scroll offset comes off last because
    // worldXf adds it before scaling.
    Xf pw = worldXf(*parent);
    Vec2 d = rotated(p.x - pw.pos.x, p.y - pw.pos.y, -pw.rot);
    o->localPosition = {safeDiv(d.x, pw.scale.x), safeDiv(d.y, pw.scale.y), safeDiv(p.z - pw.pos.z, pw.scale.z)};
    if (parent->scroll) {
        const Vec2 off = ScrollOffset(*parent->scroll);
        o->localPosition.x -= off.x;
        o->localPosition.y -= off.y;
    }
}

Vec3 Stage::worldScale(ObjectId id) const {
    const Object* o = object(id);
    return o ? worldXf(*o).scale : Vec3{1, 1, 1};
}

float Stage::worldRotation(ObjectId id) const {
    const Object* o = object(id);
    return o ? worldXf(*o).rot : 0;
}

// Takes the object's own opacity from the first of sprite, image or text that it has; parents are
// not multiplied in. A stale id gives 0, an object with none of the three gives 1.
float Stage::worldAlpha(ObjectId id) const {
    const Object* o = object(id);
    if (!o) return 0;
    if (o->sprite) return o->sprite->alpha;
    if (o->image) return o->image->alpha;
    if (o->text) return o->text->color.a;
    return 1;
}

std::optional<Vec2> Stage::spriteSize(const Object& o) const {
    std::string_view asset;
    if (o.sprite) {
        asset = o.sprite->asset;
        // An asset named on the sprite wins; the collection is searched only when there is none.
        if (asset.empty())
            if (const SpriteCollection* c = collectionOf(o)) {
                auto it = c->find(o.sprite->sprite);
                if (it != c->end()) asset = it->second;
            }
    } else if (o.image) {
        asset = o.image->asset;
    }
    if (asset.empty()) return std::nullopt;
    return assets().spriteSize(asset);
}

Rect Stage::spriteBounds(ObjectId id) const {
    const Object* o = object(id);
    if (!o) return {};
    const Xf w = worldXf(*o);
    auto size = spriteSize(*o);
    // With no known size the box shrinks to a point, which containsStrict never accepts.
    if (!size) return {w.pos.x, w.pos.y, w.pos.x, w.pos.y};
    Vec2 pivot = o->sprite ? o->sprite->pivot : o->image ? o->image->pivot : Vec2{0.5f, 0.5f};
    float x0 = -pivot.x * size->x, x1 = (1 - pivot.x) * size->x;
    // The flip mirrors about the pivot, not the middle: width 100 with pivot 0.25 spans -25 to 75,
    // and flipped -75 to 25.
    if (o->sprite && o->sprite->flipX) {
        x0 = -(1 - pivot.x) * size->x;
        x1 = pivot.x * size->x;
    }
    const float y0 = -pivot.y * size->y, y1 = (1 - pivot.y) * size->y;
    // Starts inside out so that the first corner sets all four edges. Taking the least and
    // greatest over every corner also copes with turns and negative scales.
    Rect r{1e30f, 1e30f, -1e30f, -1e30f};
    for (auto [cx, cy] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}) {
        Vec2 c = rotated(cx * w.scale.x, cy * w.scale.y, w.rot);
        r.minX = std::min(r.minX, w.pos.x + c.x);
        r.maxX = std::max(r.maxX, w.pos.x + c.x);
        r.minY = std::min(r.minY, w.pos.y + c.y);
        r.maxY = std::max(r.maxY, w.pos.y + c.y);
    }
    return r;
}

Vec2 Stage::toLocal(const Object& o, Vec3 p) const {
    const Xf w = worldXf(o);
    Vec2 d = rotated(p.x - w.pos.x, p.y - w.pos.y, -w.rot);
    // A flattened object has no inverse, so the answer is a point far off; 0 would land right on
    // the pivot.
    if (w.scale.x == 0 || w.scale.y == 0) return {1e30f, 1e30f};
    return {d.x / w.scale.x, d.y / w.scale.y};
}

}  // namespace stage

/*
 * Converts sizes between a reference screen and the real one, switches groups of objects or
 * colliders, and answers touch and overlap queries against the stage. The Utility queries store
 * each answer in a static member as well as returning it, so the last result stays readable until
 * the next call or ResetRun. World boxes for overlaps come from TouchAreaBox, while click tests
 * let the stage pick the area under the finger.
 */
#include "widgets/utility.h"

#include <algorithm>
#include <cmath>

namespace game {

using stage::ObjectId;
using stage::Vec2;
using stage::Vec3;

// ---- AppController ----

float AppController::getMWidth(const stage::Ops& ops, float pWidth) {
    // Scales by the ratio of real to reference width; the two factors of 100 cancel. Half of
    // kReferenceWidth gives half the screen's width.
    return pWidth * 100 / kReferenceWidth / 100 * ops.stage().screenSize().x;
}

float AppController::getMHeight(const stage::Ops& ops, float pHeight) {
    return pHeight * 100 / kReferenceHeight / 100 * ops.stage().screenSize().y;
}

// The inverse of getMWidth: a value passed through both comes back, apart from rounding.
float AppController::getRWidth(const stage::Ops& ops, float pWidth) {
    return pWidth * 100 / ops.stage().screenSize().x / 100 * kReferenceWidth;
}

float AppController::getRHeight(const stage::Ops& ops, float pHeight) {
    return pHeight * 100 / ops.stage().screenSize().y / 100 * kReferenceHeight;
}

// The flag is handed on as it stands: false switches the objects off, true switches them on.
void AppController::ButtonsOff(stage::Ops& ops, const std::vector<ObjectId>& offButton, bool trueOrFalse) {
    for (ObjectId id : offButton) ops.SetActive(id, trueOrFalse);
}

void AppController::CollidersOff(stage::Ops& ops, const std::vector<ObjectId>& offCollider, bool trueOrFalse) {
    for (ObjectId id : offCollider) ops.SetCollider(id, trueOrFalse);
}

// ---- touch areas ----

namespace {

// An empty layer list matches nothing, rather than everything.
bool onLayers(const stage::TouchArea& t, const std::vector<std::string>& layers) {
    return std::find(layers.begin(), layers.end(), t.layer) != layers.end();
}

// Scene objects come before kept ones, so a search that stops at the first match prefers the
// scene's own.
std::vector<ObjectId> everyObject(const stage::Stage& stage) {
    std::vector<ObjectId> all = stage.sceneObjects();
    for (ObjectId k : stage.keptObjects()) all.push_back(k);
    return all;
}

// Accepts a null object, so a lookup can be passed in directly. The area must exist, be on, lie on
// a wanted layer and belong to an object active in its hierarchy.
bool liveArea(const stage::Stage& stage, const stage::Object* o, const std::vector<std::string>& layers) {
    return o && o->touch && o->touch->on && onLayers(*o->touch, layers) && stage.activeInHierarchy(o->id);
}

}  // namespace

// The upright world box around a touch area after scale, rotation and offset; an empty default box
// when the object or its area is missing.
stage::Rect TouchAreaBox(const stage::Stage& stage, ObjectId id) {
    const stage::Object* o = stage.object(id);
    if (!o || !o->touch) return {};
    const stage::TouchArea& t = *o->touch;
    const Vec3 at = stage.worldPosition(id);
    const Vec3 scale = stage.worldScale(id);
    const float r = stage.worldRotation(id) * float(M_PI) / 180;
    const float w = t.shape == stage::TouchArea::Shape::Circle ? 2 * t.radius : t.size.x;
    const float h = t.shape == stage::TouchArea::Shape::Circle ? 2 * t.radius : t.size.y;
    // Absolute values keep the half sizes positive when a negative scale mirrors the object.
    const float hx = std::fabs(w * scale.x) / 2, hy = std::fabs(h * scale.y) / 2;
    const float c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
    // Half extents of the turned box. A 4 by 2 area has halves 2 and 1; turned 90 degrees, c is 0
    // and s is 1, which gives 1 and 2.
    const float ex = hx * c + hy * s, ey = hx * s + hy * c;
    const float ox = t.offset.x * scale.x, oy = t.offset.y * scale.y;
    // The scaled offset turns with the object, so the box centre circles the object's position.
    const float cx = at.x + ox * std::cos(r) - oy * std::sin(r);
    const float cy = at.y + ox * std::sin(r) + oy * std::cos(r);
    return {cx - ex, cy - ey, cx + ex, cy + ey};
}

// ---- Utility ----

bool Utility::isTouched(const stage::Ops& ops) {
    // Exactly one touch: two fingers give false, as none does.
    touched = ops.TouchCount() == 1;
    return touched;
}

namespace {

// One touch that has just begun, and the area that the stage finds under it.
template <class AreaAt>
bool clickedOn(const stage::Ops& ops, ObjectId collider, AreaAt areaAt) {
    if (ops.TouchCount() != 1 || !ops.PointerPressed()) return false;
    const Vec2 p = ops.PointerPosition();
    const ObjectId under = areaAt(ops.ScreenToWorld(p.x, p.y, 0));
    // Without the first test a null collider would match a spot with nothing under it.
    return under && under == collider;
}

}  // namespace

bool Utility::isClicked_2D(const stage::Ops& ops, ObjectId collider) {
    clicked = clickedOn(ops, collider, [&](Vec3 w) { return ops.stage().touchAreaAt(w); });
    return clicked;
}

bool Utility::isClicked_2Dlayer(const stage::Ops& ops, ObjectId collider, const std::vector<std::string>& layers) {
    clicked = clickedOn(ops, collider, [&](Vec3 w) { return ops.stage().touchAreaAt(w, layers); });
    return clicked;
}

Vec2 Utility::getPositionVector2(const stage::Ops& ops) {
    // With no touch or several, the last position is returned unchanged; before any single touch
    // in a run it is the default value.
    if (ops.TouchCount() == 1) {
        const Vec2 p = ops.PointerPosition();
        const Vec3 w = ops.ScreenToWorld(p.x, p.y, 0);
        position = {w.x, w.y};
    }
    return position;
}

Utility::Phase Utility::getTouched_Phase2D(const stage::Ops& ops, int index) {
    // The stage follows one touch: any other index has no phase.
    phase = index == 0 ? ops.stage().input().phase : Phase::None;
    return phase;
}

ObjectId Utility::getCollider2DFromOverlapArea(const stage::Ops& ops, ObjectId collider,
                                               const std::vector<std::string>& layers) {
    // Cleared first, so an early return or a search without a match gives null and not the
    // previous result.
    overlapped = {};
    const stage::Stage& st = ops.stage();
    const stage::Object* self = st.object(collider);
    if (!self || !self->touch) return overlapped;
    const stage::Rect box = TouchAreaBox(st, collider);
    const Vec3 at = st.worldPosition(collider);
    const float hx = (box.maxX - box.minX) / 2, hy = (box.maxY - box.minY) / 2;
    // The search area has the size of the collider's box but is centred on the object's position,
    // so the touch area's offset does not shift it.
    const stage::Rect area{at.x - hx, at.y - hy, at.x + hx, at.y + hy};
    for (ObjectId id : everyObject(st)) {
        if (!liveArea(st, st.object(id), layers)) continue;
        const stage::Rect b = TouchAreaBox(st, id);
        // Inclusive comparisons: boxes that only touch at an edge count as overlapping.
        if (b.minX <= area.maxX && area.minX <= b.maxX && b.minY <= area.maxY && area.minY <= b.maxY) {
            overlapped = id;
            break;
        }
    }
    return overlapped;
}

// The results are static and outlast any scene, so a new run would otherwise begin with the last
// touch of the old one.
void Utility::ResetRun() {
    touched = false;
    clicked = false;
    position = {};
    phase = Phase::None;
    overlapped = {};
}

}  // namespace game

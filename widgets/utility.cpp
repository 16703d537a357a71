#include "widgets/utility.h"

#include <algorithm>
#include <cmath>

namespace game {

using stage::ObjectId;
using stage::Vec2;
using stage::Vec3;

// ---- AppController ----

float AppController::getMWidth(const stage::Ops& ops, float pWidth) {
    return pWidth * 100 / kReferenceWidth / 100 * ops.stage().screenSize().x;
}

float AppController::getMHeight(const stage::Ops& ops, float pHeight) {
    return pHeight * 100 / kReferenceHeight / 100 * ops.stage().screenSize().y;
}

float AppController::getRWidth(const stage::Ops& ops, float pWidth) {
    return pWidth * 100 / ops.stage().screenSize().x / 100 * kReferenceWidth;
}

float AppController::getRHeight(const stage::Ops& ops, float pHeight) {
    return pHeight * 100 / ops.stage().screenSize().y / 100 * kReferenceHeight;
}

void AppController::ButtonsOff(stage::Ops& ops, const std::vector<ObjectId>& offButton, bool trueOrFalse) {
    for (ObjectId id : offButton) ops.SetActive(id, trueOrFalse);
}

void AppController::CollidersOff(stage::Ops& ops, const std::vector<ObjectId>& offCollider, bool trueOrFalse) {
    for (ObjectId id : offCollider) ops.SetCollider(id, trueOrFalse);
}

// ---- touch areas ----

namespace {

bool onLayers(const stage::TouchArea& t, const std::vector<std::string>& layers) {
    return layers.empty() || std::find(layers.begin(), layers.end(), t.layer) != layers.end();
}

// The point in the area's own frame: unrotated and unscaled, relative to its centre.
std::optional<Vec2> inArea(const stage::Stage& stage, const stage::Object& o, Vec3 p) {
    const Vec3 at = stage.worldPosition(o.id);
    const Vec3 scale = stage.worldScale(o.id);
    if (scale.x == 0 || scale.y == 0) return std::nullopt;
    const float r = -stage.worldRotation(o.id) * float(M_PI) / 180;
    const float dx = p.x - at.x, dy = p.y - at.y;
    const float lx = (dx * std::cos(r) - dy * std::sin(r)) / scale.x;
    const float ly = (dx * std::sin(r) + dy * std::cos(r)) / scale.y;
    return Vec2{lx - o.touch->offset.x, ly - o.touch->offset.y};
}

bool hit(const stage::Stage& stage, const stage::Object& o, Vec3 p) {
    const auto l = inArea(stage, o, p);
    if (!l) return false;
    const stage::TouchArea& t = *o.touch;
    if (t.shape == stage::TouchArea::Shape::Circle) return l->x * l->x + l->y * l->y <= t.radius * t.radius;
    return std::fabs(l->x) <= t.size.x / 2 && std::fabs(l->y) <= t.size.y / 2;
}

// Drawing order of the object, as the stage ranks what lies on top.
void sortKey(const stage::Stage& stage, const stage::Object& o, int& rank, int& order) {
    if (o.sprite) { rank = stage.layerRank(o.sprite->layer); order = o.sprite->order; }
    else if (o.image) { rank = stage.layerRank(o.image->layer); order = o.image->order; }
    else if (o.text) { rank = stage.layerRank(o.text->layer); order = o.text->order; }
    else { rank = stage.layerRank(o.touch->layer); order = 0; }
}

std::vector<ObjectId> everyObject(const stage::Stage& stage) {
    std::vector<ObjectId> all = stage.sceneObjects();
    for (ObjectId k : stage.keptObjects()) all.push_back(k);
    return all;
}

bool liveArea(const stage::Stage& stage, const stage::Object* o, const std::vector<std::string>& layers) {
    return o && o->touch && o->touch->on && onLayers(*o->touch, layers) && stage.activeInHierarchy(o->id);
}

}  // namespace

ObjectId TouchAreaAt(const stage::Stage& stage, Vec3 p, const std::vector<std::string>& layers) {
    ObjectId best;
    int bestRank = 0, bestOrder = 0;
    for (ObjectId id : everyObject(stage)) {
        const stage::Object* o = stage.object(id);
        if (!liveArea(stage, o, layers) || !hit(stage, *o, p)) continue;
        int rank = 0, order = 0;
        sortKey(stage, *o, rank, order);
        // Later in tree order wins a tie: it is drawn over the earlier one.
        if (!best || rank > bestRank || (rank == bestRank && order >= bestOrder)) {
            best = id;
            bestRank = rank;
            bestOrder = order;
        }
    }
    return best;
}

stage::Rect TouchAreaBox(const stage::Stage& stage, ObjectId id) {
    const stage::Object* o = stage.object(id);
    if (!o || !o->touch) return {};
    const stage::TouchArea& t = *o->touch;
    const Vec3 at = stage.worldPosition(id);
    const Vec3 scale = stage.worldScale(id);
    const float r = stage.worldRotation(id) * float(M_PI) / 180;
    const float w = t.shape == stage::TouchArea::Shape::Circle ? 2 * t.radius : t.size.x;
    const float h = t.shape == stage::TouchArea::Shape::Circle ? 2 * t.radius : t.size.y;
    const float hx = std::fabs(w * scale.x) / 2, hy = std::fabs(h * scale.y) / 2;
    const float c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
    const float ex = hx * c + hy * s, ey = hx * s + hy * c;
    const float ox = t.offset.x * scale.x, oy = t.offset.y * scale.y;
    const float cx = at.x + ox * std::cos(r) - oy * std::sin(r);
    const float cy = at.y + ox * std::sin(r) + oy * std::cos(r);
    return {cx - ex, cy - ey, cx + ex, cy + ey};
}

// ---- Utility ----

bool Utility::isTouched(const stage::Ops& ops) {
    touched = ops.TouchCount() == 1;
    return touched;
}

bool Utility::isClicked_2D(const stage::Ops& ops, ObjectId collider) {
    return isClicked_2Dlayer(ops, collider, {});
}

bool Utility::isClicked_2Dlayer(const stage::Ops& ops, ObjectId collider, const std::vector<std::string>& layers) {
    clicked = false;
    if (ops.TouchCount() == 1 && ops.PointerPressed()) {
        const Vec2 p = ops.PointerPosition();
        const ObjectId under = TouchAreaAt(ops.stage(), ops.ScreenToWorld(p.x, p.y, 0), layers);
        clicked = under && under == collider;
    }
    return clicked;
}

Vec2 Utility::getPositionVector2(const stage::Ops& ops) {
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
    overlapped = {};
    const stage::Stage& st = ops.stage();
    const stage::Object* self = st.object(collider);
    if (!self || !self->touch) return overlapped;
    const stage::Rect box = TouchAreaBox(st, collider);
    const Vec3 at = st.worldPosition(collider);
    const float hx = (box.maxX - box.minX) / 2, hy = (box.maxY - box.minY) / 2;
    const stage::Rect area{at.x - hx, at.y - hy, at.x + hx, at.y + hy};
    for (ObjectId id : everyObject(st)) {
        if (!liveArea(st, st.object(id), layers)) continue;
        const stage::Rect b = TouchAreaBox(st, id);
        if (b.minX <= area.maxX && area.minX <= b.maxX && b.minY <= area.maxY && area.minY <= b.maxY) {
            overlapped = id;
            break;
        }
    }
    return overlapped;
}

void Utility::ResetRun() {
    touched = false;
    clicked = false;
    position = {};
    phase = Phase::None;
    overlapped = {};
}

}  // namespace game

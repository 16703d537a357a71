#include "stage/touch/scroll.h"

#include <algorithm>
#include <cmath>

#include "stage/core/stage.h"

namespace stage {

namespace {

// How coasting and the ends feel, after the lists that children's fingers already know.
constexpr float kDecayPerSecond = 0.135f;  // 0.998 a millisecond
constexpr float kRubber = 0.55f;           // how stiff the band past an end is
constexpr float kOverBrake = 20;           // coasting past an end stops quickly...
constexpr float kSpringBack = 12;          // ...and springs back, 1/s
constexpr float kMaxSpeed = 40;            // world units a second
constexpr float kRestSpeed = 0.01f;        // world units a second: stopped
constexpr float kRestGap = 0.002f;         // world units from an end: there

// One axis of an area, in world units.
struct Axis {
    float range = 0;  // how far the content can travel
    float view = 0;
    bool scrolls() const { return range > 1e-6f; }
};

Axis axisOf(const Stage& stage, const Object& area, int axis) {
    const ScrollArea& a = *area.scroll;
    const Vec3 s = stage.worldScale(area.id);
    const float scale = std::fabs(axis == 0 ? s.x : s.y);
    const float content = axis == 0 ? a.contentSize.x : a.contentSize.y;
    const float view = axis == 0 ? a.viewSize.x : a.viewSize.y;
    return {std::max(0.0f, content - view) * scale, view * scale};
}

float& positionOf(ScrollArea& a, int axis) { return axis == 0 ? a.horizontal : a.vertical; }
float& velocityOf(ScrollArea& a, int axis) { return axis == 0 ? a.velocity.x : a.velocity.y; }

// A position past an end shows only part of the way past: the rubber band.
float banded(float raw, const Axis& ax) {
    auto band = [&](float over) { return (1 - 1 / (over * kRubber / ax.view + 1)) * ax.view; };
    if (raw < 0) return -band(-raw * ax.range) / ax.range;
    if (raw > 1) return 1 + band((raw - 1) * ax.range) / ax.range;
    return raw;
}

ObjectId areaAt(const Stage& stage, Vec3 p) {
    ObjectId best;
    for (ObjectId id : stage.sceneObjects()) {
        const Object* o = stage.object(id);
        if (!o->scroll || !stage.activeInHierarchy(id)) continue;
        if (ScrollViewBox(stage, *o).contains(p.x, p.y)) best = id;  // deeper areas come later
    }
    return best;
}

bool isUnder(const Stage& stage, ObjectId id, ObjectId ancestor) {
    for (const Object* o = stage.object(id); o; o = stage.object(o->parent))
        if (o->id == ancestor) return true;
    return false;
}

}  // namespace

Vec2 ScrollOffset(const ScrollArea& a) {
    const float rx = std::max(0.0f, a.contentSize.x - a.viewSize.x);
    const float ry = std::max(0.0f, a.contentSize.y - a.viewSize.y);
    return {-a.horizontal * rx, (1 - a.vertical) * ry};
}

Rect ScrollViewBox(const Stage& stage, const Object& area) {
    const Vec3 p = stage.worldPosition(area.id);
    const Vec3 s = stage.worldScale(area.id);
    const float hw = area.scroll->viewSize.x * std::fabs(s.x) / 2,
                hh = area.scroll->viewSize.y * std::fabs(s.y) / 2;
    return {p.x - hw, p.y - hh, p.x + hw, p.y + hh};
}

std::optional<Rect> ScrollClip(const Stage& stage, ObjectId id) {
    std::optional<Rect> clip;
    const Object* o = stage.object(id);
    for (const Object* p = o ? stage.object(o->parent) : nullptr; p; p = stage.object(p->parent)) {
        if (!p->scroll) continue;
        const Rect v = ScrollViewBox(stage, *p);
        if (!clip)
            clip = v;
        else
            clip = Rect{std::max(clip->minX, v.minX), std::max(clip->minY, v.minY),
                        std::min(clip->maxX, v.maxX), std::min(clip->maxY, v.maxY)};
    }
    return clip;
}

bool ScrolledOutOfView(const Stage& stage, ObjectId id) {
    const auto clip = ScrollClip(stage, id);
    if (!clip) return false;
    const Rect b = stage.spriteBounds(id);
    return b.maxX <= clip->minX || b.minX >= clip->maxX || b.maxY <= clip->minY || b.minY >= clip->maxY;
}

void SetScrollArea(ScrollArea& a, float horizontal, float vertical) {
    a.horizontal = std::clamp(horizontal, 0.0f, 1.0f);
    a.vertical = std::clamp(vertical, 0.0f, 1.0f);
    a.velocity = {};
}

bool ScrollMoving(const ScrollArea& a) {
    return a.velocity.x != 0 || a.velocity.y != 0 || a.horizontal < 0 || a.horizontal > 1 || a.vertical < 0 ||
           a.vertical > 1;
}

void CoastScroll(const Stage& stage, Object& area, float dt) {
    ScrollArea& a = *area.scroll;
    if (a.held || !ScrollMoving(a) || dt <= 0) return;
    for (int axis = 0; axis < 2; ++axis) {
        const Axis ax = axisOf(stage, area, axis);
        float& p = positionOf(a, axis);
        float& v = velocityOf(a, axis);
        if (!ax.scrolls()) {
            p = std::clamp(p, 0.0f, 1.0f);
            v = 0;
            continue;
        }
        const bool outside = p < 0 || p > 1;
        v *= outside ? std::exp(-kOverBrake * dt) : std::pow(kDecayPerSecond, dt);
        p += v * dt;
        if (p < 0 || p > 1) {
            const float end = p < 0 ? 0.0f : 1.0f;
            p = end + (p - end) * std::exp(-kSpringBack * dt);
            if (std::fabs(p - end) * ax.range < kRestGap && std::fabs(v) * ax.range < 1) p = end, v = 0;
        }
        if (std::fabs(v) * ax.range < kRestSpeed) v = 0;
    }
}

// ---- the finger ----

void ScrollFinger::press(Stage& stage, Vec3 world, ObjectId topmostHit) {
    *this = {};
    ObjectId area = areaAt(stage, world);
    // A button or touch area drawn over the panel but not part of it (the pause
    // button), or a panel that takes every touch, keeps the press from it.
    if (!area || stage.touchBlocked(area) || (topmostHit && !isUnder(stage, topmostHit, area))) return;
    Object* o = stage.object(area);
    area_ = area;
    start_ = world;
    startPos_ = {o->scroll->horizontal, o->scroll->vertical};
    lastTime_ = stage.time();
    // A finger that stops a coasting panel only stops it.
    caught_ = std::hypot(o->scroll->velocity.x * axisOf(stage, *o, 0).range,
                         o->scroll->velocity.y * axisOf(stage, *o, 1).range) > 1.0f;
    o->scroll->velocity = {};
    o->scroll->held = true;
}

bool ScrollFinger::move(Stage& stage, Vec3 world) {
    Object* o = stage.object(area_);
    if (!o || !o->scroll || !stage.activeInHierarchy(area_)) return false;
    if (stage.touchBlocked(area_)) {  // a panel opened over it: the finger is the panel's now
        o->scroll->held = false;
        area_ = {};
        return false;
    }
    const float dx = world.x - start_.x, dy = world.y - start_.y;
    const bool began = !swiping_ && std::hypot(dx, dy) > kSlop;
    if (began) {
        swiping_ = true;
        start_ = world;  // no jump by the slop when the drag takes over
        startPos_ = {o->scroll->horizontal, o->scroll->vertical};
    }
    const double now = stage.time();
    const float dt = float(now - lastTime_);
    lastTime_ = now;
    if (!swiping_) return false;
    const float delta[2] = {world.x - start_.x, world.y - start_.y};
    const float start[2] = {startPos_.x, startPos_.y};
    for (int axis = 0; axis < 2; ++axis) {
        const Axis ax = axisOf(stage, *o, axis);
        if (!ax.scrolls()) continue;
        float& p = positionOf(*o->scroll, axis);
        // Content follows the finger: up shows what lies below, left what lies right.
        const float next = banded(start[axis] - delta[axis] / ax.range, ax);
        if (dt > 0) {
            const float speed = (next - p) / dt;
            float& v = axis == 0 ? velocity_.x : velocity_.y;
            v = 0.6f * speed + 0.4f * v;  // smoothed over the last few frames
        }
        p = next;
    }
    return began;
}

void ScrollFinger::release(Stage& stage) {
    Object* o = stage.object(area_);
    if (o && o->scroll) {
        o->scroll->held = false;
        if (swiping_)
            for (int axis = 0; axis < 2; ++axis) {
                const Axis ax = axisOf(stage, *o, axis);
                if (!ax.scrolls()) continue;
                const float v = axis == 0 ? velocity_.x : velocity_.y;
                velocityOf(*o->scroll, axis) = std::clamp(v, -kMaxSpeed / ax.range, kMaxSpeed / ax.range);
            }
    }
    area_ = {};
}

void ScrollFinger::wheel(Stage& stage, Vec3 world, float notches, ObjectId topmostHit) {
    ObjectId area = areaAt(stage, world);
    if (!area || stage.touchBlocked(area) || (topmostHit && !isUnder(stage, topmostHit, area))) return;
    Object* o = stage.object(area);
    // The wheel scrolls the axis that scrolls, upright first; up shows what lies above.
    const Axis vertical = axisOf(stage, *o, 1), horizontal = axisOf(stage, *o, 0);
    ScrollArea& a = *o->scroll;
    if (vertical.scrolls())
        SetScrollArea(a, a.horizontal, a.vertical + notches * kWheelStep / vertical.range);
    else if (horizontal.scrolls())
        SetScrollArea(a, a.horizontal - notches * kWheelStep / horizontal.range, a.vertical);
}

}  // namespace stage

// Forgiving touch: a small finger's taps on things that move, that are still coming, or
// that are drawn smaller than a fingertip. The frame calls these from its input step.
#include "stage/touch/forgiving.h"

#include <algorithm>
#include <cmath>

#include "stage/core/stage.h"

namespace stage {

namespace {
// Below this a shrinking object is on its way out of sight: it keeps its own size.
constexpr float kTooSmallToTouch = 0.05f;

float grownHalf(float localHalf, float scale) {
    const float s = std::fabs(scale);
    if (s < kTooSmallToTouch) return localHalf;
    return std::max(localHalf, kMinTouchSize / 2 / s);
}
}  // namespace

Vec2 ForgivingHalfSize(Vec2 localHalf, Vec3 worldScale) {
    return {grownHalf(localHalf.x, worldScale.x), grownHalf(localHalf.y, worldScale.y)};
}

float ForgivingRadius(float localRadius, Vec3 worldScale) {
    return grownHalf(localRadius, std::min(std::fabs(worldScale.x), std::fabs(worldScale.y)));
}

Rect ForgivingBox(Rect b, Vec3 worldScale) {
    const float w = b.maxX - b.minX, h = b.maxY - b.minY;
    if (w <= 0 || h <= 0) return b;  // nothing drawn: nothing to touch
    if (std::fabs(worldScale.x) < kTooSmallToTouch || std::fabs(worldScale.y) < kTooSmallToTouch) return b;
    const float growX = std::max(0.0f, kMinTouchSize - w) / 2, growY = std::max(0.0f, kMinTouchSize - h) / 2;
    return {b.minX - growX, b.minY - growY, b.maxX + growX, b.maxY + growY};
}

// Over the button where it is now, or a finger that stayed put while the button moved.
bool Stage::tapLanded(const Object& o, Vec3 p) const {
    if (buttonHit(o, p)) return true;
    const float dx = p.x - pressPoint_.x, dy = p.y - pressPoint_.y;
    return dx * dx + dy * dy <= kTapWander * kTapWander;
}

void Stage::keepEarlyTap(ObjectId id) {
    for (const EarlyTap& t : earlyTaps_)
        if (t.button == id) return;  // one pour, however often it was asked for
    earlyTaps_.push_back({id, time_});
}

// Each kept tap goes to its button once that is on, unless it went, a panel covers it,
// or the child has waited too long for it to mean the same thing.
void Stage::giveEarlyTaps() {
    size_t i = 0;
    while (i < earlyTaps_.size()) {
        const EarlyTap t = earlyTaps_[i];
        const Object* o = object(t.button);
        const bool gone = !o || !o->button || !activeInHierarchy(t.button) || touchBlocked(t.button);
        if (gone || time_ - t.at > kEarlyTapWait) {
            earlyTaps_.erase(earlyTaps_.begin() + i);
            continue;
        }
        if (!o->button->on) {
            ++i;
            continue;
        }
        earlyTaps_.erase(earlyTaps_.begin() + i);
        fireTap(t.button);
        i = 0;  // the tap may have changed other buttons
    }
}

}  // namespace stage

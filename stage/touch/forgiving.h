// Forgiving touch: what a small finger gets that a grown-up's would not need.
// Owns: the smallest touch size, how far a tap may wander, and taps kept for a button
// that was still arriving (the stage's frame gives them once it is switched on).
#pragma once

#include "stage/core/types.h"

namespace stage {

// No touch area or button is smaller than this, in world units (about a fingertip at 720 p).
inline constexpr float kMinTouchSize = 1;
// A press that ends this close to where it began is a tap on what it went down on, even if
// that moved away from under the finger meanwhile.
inline constexpr float kTapWander = 0.3f;
// A tap on a button still on its way is given to it once it arrives, if within this long.
inline constexpr double kEarlyTapWait = 3;

// Half the size of a local box, grown so the world box is at least kMinTouchSize on each
// axis. An object scaled to nearly nothing is not there to touch: it keeps its own size.
Vec2 ForgivingHalfSize(Vec2 localHalf, Vec3 worldScale);
float ForgivingRadius(float localRadius, Vec3 worldScale);
Rect ForgivingBox(Rect box, Vec3 worldScale);

}  // namespace stage

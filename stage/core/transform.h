// The plane's small maths that the frame and the transforms share.
#pragma once

#include "stage/core/types.h"

namespace stage {

// (x, y) turned by `degrees` about the origin, counter-clockwise.
Vec2 rotated(float x, float y, float degrees);

// a / b, or 0 where b is 0 (a parent scaled to nothing).
inline float safeDiv(float a, float b) { return b == 0 ? 0 : a / b; }

}  // namespace stage

// Cut-out groups: how a bite takes a piece out of a sweet. An object with a `mask` part
// draws everything under it as one picture; the things under its `holes` child are not
// drawn but cut out of that picture, so the table shows through where they stand. The
// group is drawn where its lowest member would be. The painter (stage/sdl/painter_mask.cpp)
// does the drawing; this file owns the part and the lookup of its holes.
#pragma once

#include <string>

#include "stage/core/types.h"

namespace stage {

class Stage;

struct CutMask {
    std::string holes = "holes";  // path below the grouping object; its children cut
    bool on = true;
    // A bitten edge: the group darkens by `shade` (0..1) in a ring round each hole that
    // reaches `shadeWidth` of the hole's size beyond it. 0 draws no ring.
    float shade = 0;
    float shadeWidth = 0.15f;
    bool operator==(const CutMask&) const = default;
};

// The object whose children cut into `group`'s picture; none when the path finds nothing.
ObjectId MaskHoles(const Stage& stage, ObjectId group);

}  // namespace stage

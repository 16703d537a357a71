// Where the screen can change from one frame to the next, as a few boxes: a frame drawn
// over the one before it (when the screen keeps its pixels between presents) redraws
// only those boxes, so a pulse in a corner costs its own pixels, not the whole screen's.
#pragma once

#include <vector>

#include "stage/draw/draw_list.h"

namespace stage {

struct DamageBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels, x1 and y1 outside
    int area() const { return (x1 - x0) * (y1 - y0); }
    friend bool operator==(const DamageBox&, const DamageBox&) = default;
};

// The pixels a copy can touch: its box turned about its centre of turning, rounded out,
// with a pixel more on every side for smoothing at part-pixel edges.
DamageBox touchedBy(const DrawOp& op);

// The boxes outside which `next` puts the same pixels on the screen as `shown`. False when
// the whole screen must be drawn: the screen's size or background changed, a clip changed,
// or the boxes would cover most of the screen anyway.
// Copies of a texture in `redrawn` count as changed even where they are the same.
bool damageBetween(const std::vector<DrawOp>& shown, const std::vector<DrawOp>& next,
                   std::vector<DamageBox>& boxes, const std::vector<const void*>& redrawn = {});

// Where drawing `ops` into `box` may start: past the last copy that covers the whole box
// with opaque pixels (and no clip in force), since everything under it is hidden. 0 when
// none does and the box must be cleared and drawn from the first copy.
size_t hiddenBelow(const std::vector<DrawOp>& ops, const DamageBox& box);

}  // namespace stage

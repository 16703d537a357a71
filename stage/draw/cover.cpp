#include "stage/draw/cover.h"

#include <algorithm>
#include <cmath>

namespace stage {

namespace {

// Marks a copy drawn under a clip while the list is worked through: it is never cut.
constexpr DamageBox kUnderClip{-1, -1, -1, -1};

// The pixels a copy fills whatever lies under it: upright, at full opacity, with opaque
// texels and no clip, it is drawn without blending over every pixel whose centre it holds.
bool covers(const DrawOp& op) { return op.opaque && op.mod[3] == 255 && op.angle == 0; }

// What of the screen a copy can touch; empty when none of it.
DamageBox onScreen(const DrawOp& op, int w, int h) {
    const DamageBox t = touchedBy(op);
    const DamageBox box{std::max(t.x0, 0), std::max(t.y0, 0), std::min(t.x1, w), std::min(t.y1, h)};
    return box.x0 < box.x1 && box.y0 < box.y1 ? box : DamageBox{};
}

DamageBox heldBy(const DrawOp& op) {
    return {int(std::ceil(op.x)), int(std::ceil(op.y)), int(std::floor(op.x + op.w)),
            int(std::floor(op.y + op.h))};
}

// `box` less what `by` hides of it, where what is left is still a box: a band across its
// whole width or height taken off one side, or all of it.
DamageBox less(DamageBox box, const DamageBox& by) {
    const bool acrossX = by.x0 <= box.x0 && by.x1 >= box.x1;
    const bool acrossY = by.y0 <= box.y0 && by.y1 >= box.y1;
    if (acrossX && by.y0 <= box.y0)
        box.y0 = std::max(box.y0, by.y1);
    else if (acrossX && by.y1 >= box.y1)
        box.y1 = std::min(box.y1, by.y0);
    else if (acrossY && by.x0 <= box.x0)
        box.x0 = std::max(box.x0, by.x1);
    else if (acrossY && by.x1 >= box.x1)
        box.x1 = std::min(box.x1, by.x0);
    if (box.x0 >= box.x1 || box.y0 >= box.y1) return {};
    return box;
}

}  // namespace

void shownParts(const std::vector<DrawOp>& ops, int w, int h, std::vector<DamageBox>& out) {
    const DamageBox screen{0, 0, w, h};
    out.assign(ops.size(), screen);
    bool clipped = false;
    for (size_t i = 1; i < ops.size(); ++i) {
        const DrawOp& op = ops[i];
        if (op.kind != DrawOp::Kind::Copy) {
            clipped = op.kind == DrawOp::Kind::Clip;
        } else if (clipped) {
            out[i] = kUnderClip;
        } else {
            out[i] = onScreen(op, w, h);
        }
    }
    // Each cover cuts every copy drawn before it; the few covers of a frame keep this short.
    for (size_t j = ops.size(); j-- > 1;) {
        if (ops[j].kind != DrawOp::Kind::Copy || out[j] == kUnderClip || !covers(ops[j])) continue;
        const DamageBox by = heldBy(ops[j]);
        if (by.x0 >= by.x1 || by.y0 >= by.y1) continue;
        for (size_t i = 1; i < j; ++i)
            if (ops[i].kind == DrawOp::Kind::Copy && !(out[i] == kUnderClip) && out[i].x0 < out[i].x1)
                out[i] = less(out[i], by);
    }
    // What was not cut is drawn as it is, with no clip of its own to break the batch.
    for (size_t i = 0; i < ops.size(); ++i)
        if (ops[i].kind != DrawOp::Kind::Copy || out[i] == kUnderClip ||
            (out[i].x0 < out[i].x1 && out[i] == onScreen(ops[i], w, h)))
            out[i] = screen;
}

}  // namespace stage

/*
 * Collects a frame's drawing steps and compares them with those of the frame last shown, to tell
 * whether and how much must be drawn. A frame runs from begin through the added copies and clips
 * to the comparisons, and markShown then makes it the new reference. Textures are marked as
 * redrawn after begin, which clears the marks, and before comparing. While the stale flag is set,
 * every comparison reports a difference.
 */
#include "stage/draw/draw_list.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace stage {

DrawList::DrawList() {
    // A busy scene's frame, so that warm frames never grow the lists.
    ops_.reserve(1024);
    shown_.reserve(1024);
    redrawn_.reserve(16);
}

bool DrawList::isRedrawn(const DrawOp& op) const {
    return op.kind == DrawOp::Kind::Copy && std::find(redrawn_.begin(), redrawn_.end(), op.texture) != redrawn_.end();
}

bool DrawList::sameAsShown() const {
    if (stale_ || ops_ != shown_) return false;
    // Equal ops share a texture pointer, which says nothing about new pixels behind it.
    for (const DrawOp& op : ops_)
        if (isRedrawn(op)) return false;
    return true;
}

namespace {

// Where a copy's corners land: turned about its centre point, as the renderer turns it.
std::array<float, 8> corners(const DrawOp& op) {
    const float turn = op.angle * float(M_PI / 180), c = std::cos(turn), s = std::sin(turn);
    std::array<float, 8> at{};
    const float us[4] = {0, op.w, 0, op.w}, vs[4] = {0, 0, op.h, op.h};
    for (int i = 0; i < 4; ++i) {
        const float u = us[i] - op.cx, v = vs[i] - op.cy;
        at[size_t(2 * i)] = op.x + op.cx + u * c - v * s;
        at[size_t(2 * i + 1)] = op.y + op.cy + u * s + v * c;
    }
    return at;
}

// Only the place, size and turn may differ; clips must match exactly.
bool closeTo(const DrawOp& a, const DrawOp& b, float within) {
    if (a == b) return true;
    if (a.kind != DrawOp::Kind::Copy || a.kind != b.kind || a.texture != b.texture || a.flip != b.flip ||
        a.opaque != b.opaque || !std::equal(a.mod, a.mod + 4, b.mod) || !std::equal(a.src, a.src + 4, b.src))
        return false;
    const std::array<float, 8> p = corners(a), q = corners(b);
    // Each axis is tested alone, so with a limit of 0.5 a shift of 0.4 both ways passes. The
    // negated test also rejects NaN.
    for (size_t i = 0; i < p.size(); ++i)
        if (!(std::fabs(p[i] - q[i]) < within)) return false;
    return true;
}

}  // namespace

// Drift is measured from the frame shown, so small steps add up: at 0.2 a frame and a limit of
// 0.5, the third step fails.
bool DrawList::closeToShown(float within) const {
    if (stale_ || ops_.size() != shown_.size()) return false;
    for (size_t i = 0; i < ops_.size(); ++i)
        if (!closeTo(ops_[i], shown_[i], within) || isRedrawn(ops_[i])) return false;
    return true;
}

void DrawList::begin(int width, int height, uint32_t background) {
    ops_.clear();
    redrawn_.clear();
    DrawOp head;
    head.kind = DrawOp::Kind::NoClip;
    head.w = float(width);
    head.h = float(height);
    // The background rides in the flip field so that plain op equality notices a new colour.
    head.flip = int(background);
    ops_.push_back(head);
}

void DrawList::clip(int x, int y, int w, int h) {
    DrawOp op;
    op.kind = DrawOp::Kind::Clip;
    op.x = float(x), op.y = float(y), op.w = float(w), op.h = float(h);
    ops_.push_back(op);
}

void DrawList::noClip() {
    DrawOp op;
    op.kind = DrawOp::Kind::NoClip;
    ops_.push_back(op);
}

void DrawList::markShown() {
    // Swapping keeps both buffers' capacity; ops() is empty afterwards.
    std::swap(ops_, shown_);
    ops_.clear();
    stale_ = false;
}

size_t DrawList::stillPrefix() const {
    if (stale_) return 0;
    size_t end = 0;
    bool clipped = false;
    for (size_t i = 0; i < ops_.size() && i < shown_.size() && ops_[i] == shown_[i] && !isRedrawn(ops_[i]); ++i) {
        if (ops_[i].kind == DrawOp::Kind::Clip) clipped = true;
        else if (ops_[i].kind == DrawOp::Kind::NoClip) clipped = false;
        // Stopping inside a clip would cut its group apart. For head, copy, clip, copy, noClip, a
        // change in the second copy gives 2, no change gives 5.
        if (!clipped) end = i + 1;
    }
    return end;
}

}  // namespace stage

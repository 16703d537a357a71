#include "stage/draw/draw_list.h"

#include <algorithm>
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
    for (const DrawOp& op : ops_)
        if (isRedrawn(op)) return false;
    return true;
}

void DrawList::begin(int width, int height, uint32_t background) {
    ops_.clear();
    redrawn_.clear();
    DrawOp head;
    head.kind = DrawOp::Kind::NoClip;
    head.w = float(width);
    head.h = float(height);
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
        if (!clipped) end = i + 1;
    }
    return end;
}

}  // namespace stage

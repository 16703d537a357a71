#include "stage/draw/damage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace stage {

namespace {

constexpr size_t kMostBoxes = 6;     // more are merged: each box is one more pass over the list
constexpr int kNear = 2;             // boxes this close are drawn as one, unless two cost less
constexpr long kBoxCost = 4096;      // what one more pass over the list costs, in pixels
constexpr double kMostOfScreen = 0.6;  // past this a whole frame costs hardly more
constexpr size_t kMostChanges = 48;    // more copies changed (a busy frame): drawn whole, not sorted out

DamageBox joined(const DamageBox& a, const DamageBox& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool near(const DamageBox& a, const DamageBox& b) {
    return a.x0 <= b.x1 + kNear && b.x0 <= a.x1 + kNear && a.y0 <= b.y1 + kNear && b.y0 <= a.y1 + kNear;
}

// Boxes that touch become one where one costs no more than two (three sweets side by side
// stay three boxes, not one over the gaps between them); then, while there are too many,
// the two that grow least when joined.
void merge(std::vector<DamageBox>& boxes) {
    for (bool joinedAny = true; joinedAny;) {
        joinedAny = false;
        for (size_t i = 0; i < boxes.size() && !joinedAny; ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                if (near(boxes[i], boxes[j]) &&
                    joined(boxes[i], boxes[j]).area() <= long(boxes[i].area()) + boxes[j].area() + kBoxCost) {
                    boxes[i] = joined(boxes[i], boxes[j]);
                    boxes.erase(boxes.begin() + long(j));
                    joinedAny = true;
                    break;
                }
    }
    while (boxes.size() > kMostBoxes) {
        size_t bi = 0, bj = 1;
        long best = -1;
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const long growth = long(joined(boxes[i], boxes[j]).area()) - boxes[i].area() - boxes[j].area();
                if (best < 0 || growth < best) best = growth, bi = i, bj = j;
            }
        boxes[bi] = joined(boxes[bi], boxes[bj]);
        boxes.erase(boxes.begin() + long(bj));
        merge(boxes);  // the joined box may now touch another
    }
}

bool isClip(const DrawOp& op) { return op.kind != DrawOp::Kind::Copy; }

}  // namespace

DamageBox touchedBy(const DrawOp& op) {
    float x0 = op.x, y0 = op.y, x1 = op.x + op.w, y1 = op.y + op.h;
    if (op.angle != 0) {
        const double a = op.angle * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
        const float px = op.x + op.cx, py = op.y + op.cy;
        x0 = y0 = 1e30f;
        x1 = y1 = -1e30f;
        for (const float cornerX : {op.x, op.x + op.w})
            for (const float cornerY : {op.y, op.y + op.h}) {
                const double dx = cornerX - px, dy = cornerY - py;
                const auto x = float(px + dx * c - dy * s), y = float(py + dx * s + dy * c);
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    }
    return {int(std::floor(x0)) - 1, int(std::floor(y0)) - 1, int(std::ceil(x1)) + 1, int(std::ceil(y1)) + 1};
}

bool damageBetween(const std::vector<DrawOp>& shown, const std::vector<DrawOp>& next,
                   std::vector<DamageBox>& boxes, const std::vector<const void*>& redrawn) {
    boxes.clear();
    auto same = [&](const DrawOp& a, const DrawOp& b) {
        return a == b && (a.kind != DrawOp::Kind::Copy ||
                          std::find(redrawn.begin(), redrawn.end(), a.texture) == redrawn.end());
    };
    if (shown.empty() || next.empty() || !(shown.front() == next.front())) return false;
    const int w = int(next.front().w), h = int(next.front().h);
    auto add = [&](const DrawOp& op) {
        DamageBox b = touchedBy(op);
        b = {std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, w), std::min(b.y1, h)};
        if (b.x0 < b.x1 && b.y0 < b.y1) boxes.push_back(b);
        return boxes.size() <= kMostChanges;
    };
    if (shown.size() == next.size()) {
        // The same number of copies: one that differs from its fellow changes at most the
        // pixels the two of them cover; the others, copy for copy the same, put the same
        // pixels over those.
        for (size_t i = 1; i < next.size(); ++i) {
            if (same(shown[i], next[i])) continue;
            if (isClip(shown[i]) || isClip(next[i]) || !add(shown[i]) || !add(next[i])) return false;
        }
    } else {
        // Copies came or went: what lies between the same start and the same end changed.
        size_t head = 1;
        while (head < shown.size() && head < next.size() && same(shown[head], next[head])) ++head;
        size_t tail = 0;
        while (tail < shown.size() - head && tail < next.size() - head &&
               same(shown[shown.size() - 1 - tail], next[next.size() - 1 - tail]))
            ++tail;
        for (const auto* list : {&shown, &next})
            for (size_t i = head; i < list->size() - tail; ++i) {
                if (isClip((*list)[i]) || !add((*list)[i])) return false;
            }
    }
    merge(boxes);
    long covered = 0;
    for (const DamageBox& b : boxes) covered += b.area();
    return covered <= long(kMostOfScreen * w * h);
}

size_t hiddenBelow(const std::vector<DrawOp>& ops, const DamageBox& box) {
    size_t from = 0;
    bool clipped = false;
    for (size_t i = 1; i < ops.size(); ++i) {
        const DrawOp& op = ops[i];
        if (op.kind != DrawOp::Kind::Copy) {
            clipped = op.kind == DrawOp::Kind::Clip;
            continue;
        }
        // A turned or faded copy lets what is under it show at its edges or through it.
        if (clipped || !op.opaque || op.mod[3] != 255 || op.angle != 0) continue;
        if (op.x <= float(box.x0) && op.y <= float(box.y0) && op.x + op.w >= float(box.x1) &&
            op.y + op.h >= float(box.y1))
            from = i;
    }
    return from;
}

}  // namespace stage

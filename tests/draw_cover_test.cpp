// What a whole frame leaves unfilled because an opaque picture drawn later hides it. A cut
// too large leaves a hole in the frame, so each case says which screen pixels stay covered
// and which must still be drawn.
#include <gtest/gtest.h>

#include <vector>

#include "stage/draw/cover.h"

namespace {

using stage::DamageBox;
using stage::DrawList;
using stage::DrawOp;

int tex[4];

DrawOp Copy(float x, float y, float w, float h, bool opaque, int t = 0) {
    DrawOp op;
    op.texture = &tex[t];
    op.x = x, op.y = y, op.w = w, op.h = h;
    op.cx = w / 2, op.cy = h / 2;
    op.opaque = opaque;
    return op;
}

// The left half of the screen clipped, or (`on` false) the clip ended.
DrawOp LeftHalf(bool on) {
    DrawOp op;
    op.kind = on ? DrawOp::Kind::Clip : DrawOp::Kind::NoClip;
    if (on) op.w = 640, op.h = 720;
    return op;
}

std::vector<DrawOp> Frame(std::vector<DrawOp> ops) {
    DrawList list;
    list.begin(1280, 720, 0x102030);
    for (const DrawOp& op : ops) list.add(op);
    return list.ops();
}

const DamageBox kScreen{0, 0, 1280, 720};
const DamageBox kHidden{};

// The eating scenes: a kitchen wider than the screen, the table over its lower part.
const DrawOp kKitchen = Copy(-224, 0, 1728, 720, true, 1);
const DrawOp kTable = Copy(-224, 367, 1728, 432, true, 2);

TEST(Cover, AnOpaquePictureCutsWhatItHidesOfThoseBelow) {
    DrawOp faded = kTable;
    faded.mod[3] = 200;
    DrawOp turned = kTable;
    turned.angle = 3;
    DrawOp sweet = Copy(500, 300, 200, 200, false, 3);
    struct Case {
        const char* what;
        std::vector<DrawOp> ops;
        size_t index;  // the copy looked at, counted from the screen's head
        DamageBox shown;
    };
    const Case cases[] = {
        {"the table hides the kitchen's lower part", {kKitchen, kTable}, 1, {0, 0, 1280, 367}},
        {"the cover itself is drawn whole", {kKitchen, kTable}, 2, kScreen},
        {"part-pixel edges: only whole pixels count as hidden",
         {kKitchen, Copy(-10, 366.5f, 1300, 400, true)},
         1,
         {0, 0, 1280, 367}},
        {"a sweet on the table: hidden wholly",
         {kKitchen, Copy(500, 400, 100, 100, false), kTable},
         2,
         kHidden},
        {"a sweet half on the table keeps its upper part",
         {kKitchen, sweet, kTable},
         2,
         {499, 299, 701, 367}},
        {"a see-through cover cuts nothing", {kKitchen, Copy(-224, 367, 1728, 432, false)}, 1, kScreen},
        {"a faded cover cuts nothing", {kKitchen, faded}, 1, kScreen},
        {"a turned cover cuts nothing", {kKitchen, turned}, 1, kScreen},
        {"a cover drawn before cuts nothing", {kTable, kKitchen}, 2, kScreen},
        {"a cover short of the width leaves a box that is no band",
         {kKitchen, Copy(100, 367, 1000, 400, true)},
         1,
         kScreen},
        {"a cover down the left side", {kKitchen, Copy(-5, -5, 400, 800, true)}, 1, {395, 0, 1280, 720}},
        {"what lies off the screen is not drawn", {Copy(-400, 10, 100, 100, false)}, 1, kHidden},
        {"a copy under a clip is not cut", {LeftHalf(true), sweet, LeftHalf(false), kTable}, 2, kScreen},
        {"a cover under a clip cuts nothing",
         {kKitchen, LeftHalf(true), kTable, LeftHalf(false)},
         1,
         kScreen},
    };
    std::vector<DamageBox> parts;
    for (const Case& c : cases) {
        const auto ops = Frame(c.ops);
        stage::shownParts(ops, 1280, 720, parts);
        ASSERT_EQ(parts.size(), ops.size()) << c.what;
        EXPECT_EQ(parts[c.index], c.shown) << c.what << ": " << parts[c.index].x0 << "," << parts[c.index].y0
                                           << " " << parts[c.index].x1 << "," << parts[c.index].y1;
    }
}

}  // namespace

// Where one frame's draw list can put other pixels than the last one's: the boxes a frame
// drawn in part redraws. A box too small leaves old pixels on the screen, so each case
// checks that what changed lies inside the boxes and that what did not stays out.
#include <gtest/gtest.h>

#include <vector>

#include "stage/draw/damage.h"

namespace {

using stage::DamageBox;
using stage::DrawList;
using stage::DrawOp;

int tex[4];  // stand-ins for textures: only their addresses are compared

DrawOp Copy(float x, float y, float w, float h, int t = 0, float angle = 0) {
    DrawOp op;
    op.texture = &tex[t];
    op.x = x, op.y = y, op.w = w, op.h = h;
    op.angle = angle, op.cx = w / 2, op.cy = h / 2;
    return op;
}

DrawOp Clip(float x, float y, float w, float h) {
    DrawOp op;
    op.kind = DrawOp::Kind::Clip;
    op.x = x, op.y = y, op.w = w, op.h = h;
    return op;
}

std::vector<DrawOp> Frame(std::vector<DrawOp> ops, int w = 1280, int h = 720, uint32_t background = 0x102030) {
    DrawList list;
    list.begin(w, h, background);
    for (const DrawOp& op : ops) list.add(op);
    return list.ops();
}

bool Inside(const DamageBox& in, const std::vector<DamageBox>& boxes) {
    for (const DamageBox& b : boxes)
        if (b.x0 <= in.x0 && b.y0 <= in.y0 && in.x1 <= b.x1 && in.y1 <= b.y1) return true;
    return false;
}

bool Touches(const DamageBox& a, const std::vector<DamageBox>& boxes) {
    for (const DamageBox& b : boxes)
        if (a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1) return true;
    return false;
}

const DrawOp kBackground = Copy(0, 0, 1280, 720, 1);

TEST(Damage, ChangedCopiesAreInsideTheBoxesAndStillOnesOutside) {
    struct Case {
        const char* what;
        std::vector<DrawOp> shown, next;
        std::vector<DamageBox> changed;  // must lie inside a box
        std::vector<DamageBox> still;    // must touch none
    };
    const Case cases[] = {
        {"the same frame", Frame({kBackground, Copy(10, 10, 50, 50)}), Frame({kBackground, Copy(10, 10, 50, 50)}),
         {}, {{0, 0, 1280, 720}}},
        {"a pulse in a corner",
         Frame({kBackground, Copy(1100, 20, 100, 100), Copy(20, 600, 80, 80)}),
         Frame({kBackground, Copy(1095, 15, 110, 110), Copy(20, 600, 80, 80)}),
         {{1095, 15, 1205, 125}, {1100, 20, 1200, 120}}, {{20, 600, 100, 680}}},
        {"two far apart, each its own box",
         Frame({kBackground, Copy(10, 10, 40, 40), Copy(1200, 650, 40, 40)}),
         Frame({kBackground, Copy(12, 10, 40, 40), Copy(1200, 652, 40, 40)}),
         {{10, 10, 52, 50}, {1200, 650, 1240, 692}}, {{600, 300, 700, 400}}},
        {"a turn reaches past the upright box", Frame({kBackground, Copy(600, 300, 100, 100, 0, 0)}),
         Frame({kBackground, Copy(600, 300, 100, 100, 0, 45)}), {{580, 280, 720, 420}}, {}},
        {"a copy that came", Frame({kBackground}), Frame({kBackground, Copy(300, 200, 64, 64)}),
         {{300, 200, 364, 264}}, {{0, 0, 200, 720}}},
        {"a copy that went from under a still one",
         Frame({kBackground, Copy(300, 200, 64, 64, 2), Copy(900, 500, 64, 64)}),
         Frame({kBackground, Copy(900, 500, 64, 64)}), {{300, 200, 364, 264}}, {{0, 0, 200, 720}}},
        {"off the screen", Frame({kBackground, Copy(-400, 10, 50, 50)}), Frame({kBackground, Copy(-300, 10, 50, 50)}),
         {}, {{0, 0, 1280, 720}}},
        {"three pulses that overlap a little, not the gaps between them",
         Frame({kBackground, Copy(260, 290, 270, 270), Copy(500, 190, 270, 270), Copy(720, 280, 270, 270)}),
         Frame({kBackground, Copy(258, 288, 274, 274), Copy(498, 188, 274, 274), Copy(718, 278, 274, 274)}),
         {{258, 288, 532, 562}, {498, 188, 772, 462}, {718, 278, 992, 552}},
         {{260, 190, 490, 280}, {780, 190, 990, 270}, {540, 470, 710, 560}}},
    };
    for (const Case& c : cases) {
        std::vector<DamageBox> boxes;
        ASSERT_TRUE(stage::damageBetween(c.shown, c.next, boxes)) << c.what;
        EXPECT_LE(boxes.size(), 6u) << c.what;
        for (const DamageBox& b : c.changed) EXPECT_TRUE(Inside(b, boxes)) << c.what;
        for (const DamageBox& b : c.still) EXPECT_FALSE(Touches(b, boxes)) << c.what;
    }
}

TEST(Damage, TheWholeScreenWhenItsSizeBackgroundOrClipsChangeOrMostOfItMoves) {
    struct Case {
        const char* what;
        std::vector<DrawOp> shown, next;
    };
    std::vector<DrawOp> many{kBackground}, moved{kBackground};
    for (int i = 0; i < 100; ++i) {  // small sprites all over, every one moving
        many.push_back(Copy(float(i % 10 * 120), float(i / 10 * 70), 8, 8));
        moved.push_back(Copy(float(i % 10 * 120 + 2), float(i / 10 * 70), 8, 8));
    }
    const Case cases[] = {
        {"a new size", Frame({kBackground}), Frame({kBackground}, 1920, 1080)},
        {"a new background", Frame({kBackground}), Frame({kBackground}, 1280, 720, 0xffffff)},
        {"a clip moved", Frame({kBackground, Clip(0, 0, 100, 100), Copy(0, 0, 50, 50)}),
         Frame({kBackground, Clip(0, 0, 120, 100), Copy(0, 0, 50, 50)})},
        {"a clip came", Frame({kBackground, Copy(0, 0, 50, 50)}),
         Frame({kBackground, Clip(0, 0, 100, 100), Copy(0, 0, 50, 50)})},
        {"the background moved", Frame({kBackground}), Frame({Copy(-10, 0, 1300, 720, 1)})},
        {"most of the screen moved", Frame({kBackground, Copy(40, 10, 1200, 700)}),
         Frame({kBackground, Copy(43, 10, 1200, 700)})},
        {"nothing shown yet", {}, Frame({kBackground})},
        {"a busy frame", Frame(many), Frame(moved)},
    };
    for (const Case& c : cases) {
        std::vector<DamageBox> boxes;
        EXPECT_FALSE(stage::damageBetween(c.shown, c.next, boxes)) << c.what;
    }
}

// A box under a picture that hides it is drawn from that picture up, with no fill first:
// only a copy that is opaque, unturned, unfaded, unclipped and covers the box can hide it.
TEST(Damage, APictureThatCoversTheBoxHidesWhatIsUnderIt) {
    auto opaque = [](DrawOp op, uint8_t alpha = 255) {
        op.opaque = true;
        op.mod[3] = alpha;
        return op;
    };
    const DamageBox box{100, 100, 200, 200};
    struct Case {
        const char* what;
        std::vector<DrawOp> ops;
        size_t from;
    };
    const Case cases[] = {
        {"nothing covers it", Frame({Copy(0, 0, 1280, 720)}), 0},
        {"an opaque background", Frame({opaque(kBackground), Copy(120, 120, 30, 30)}), 1},
        {"the last of two covers", Frame({opaque(kBackground), Copy(10, 10, 5, 5), opaque(Copy(90, 90, 120, 120))}), 3},
        {"part-pixel edge inside the box", Frame({opaque(Copy(100.5f, 100, 100, 100))}), 0},
        {"covers all but a corner", Frame({opaque(Copy(100, 100, 99, 100))}), 0},
        {"faded", Frame({opaque(kBackground, 200)}), 0},
        {"turned", Frame({opaque(Copy(0, 0, 1280, 720, 1, 1))}), 0},
        {"under a clip", Frame({Clip(0, 0, 1280, 720), opaque(kBackground)}), 0},
        {"after the clip is let go", Frame({Clip(0, 0, 10, 10), Copy(0, 0, 5, 5), DrawOp{DrawOp::Kind::NoClip},
                                            opaque(kBackground)}), 4},
    };
    for (const Case& c : cases) EXPECT_EQ(stage::hiddenBelow(c.ops, box), c.from) << c.what;
}

}  // namespace

// A calm frame whose copies crept less than half a pixel at every corner since the frame
// shown is left undrawn; anything else about a copy, or a corner past half a pixel, draws.
TEST(DrawListCreep, OnlyCopiesThatMovedUnderHalfAPixelAtEveryCornerAreClose) {
    auto turned = [](float angle) { return Copy(100, 100, 200, 100, 2, angle); };
    auto faded = [] {
        DrawOp op = Copy(100, 100, 200, 100, 2);
        op.mod[3] = 254;
        return op;
    };
    auto part = [] {
        DrawOp op = Copy(100, 100, 200, 100, 2);
        op.src[0] = 1;
        return op;
    };
    struct Case {
        const char* what;
        DrawOp now;
        bool close;
    };
    const Case cases[] = {
        {"the same", Copy(100, 100, 200, 100, 2), true},
        {"moved 0.4 px", Copy(100.4f, 99.6f, 200, 100, 2), true},
        {"moved 0.6 px", Copy(100.6f, 100, 200, 100, 2), false},
        {"grew 0.4 px on the right", Copy(100, 100, 200.4f, 100, 2), true},
        {"grew 0.8 px about its middle", Copy(99.6f, 100, 200.8f, 100, 2), true},
        {"grew 1.2 px about its middle", Copy(99.4f, 100, 201.2f, 100, 2), false},
        {"turned a little: its far corners move 0.3 px", turned(0.15f), true},
        {"turned more: its far corners move 0.6 px", turned(0.3f), false},
        {"another picture", Copy(100, 100, 200, 100, 3), false},
        {"a shade fainter", faded(), false},
        {"another part of its picture", part(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList list;
        list.begin(1280, 720, 0);
        list.add(kBackground);
        list.add(Copy(100, 100, 200, 100, 2));
        list.markShown();
        list.begin(1280, 720, 0);
        list.add(kBackground);
        list.add(c.now);
        EXPECT_EQ(list.closeToShown(0.5f), c.close);
    }
    // Measured from the frame shown, not the last one left undrawn: a slow creep shows in time.
    DrawList list;
    list.begin(1280, 720, 0);
    list.add(Copy(100, 100, 200, 100, 2));
    list.markShown();
    for (float x : {100.3f, 100.6f}) {
        list.begin(1280, 720, 0);
        list.add(Copy(x, 100, 200, 100, 2));
        EXPECT_EQ(list.closeToShown(0.5f), x < 100.5f) << x;
    }
    // A clip or a screen that changed draws whatever the copies did.
    list.begin(1280, 721, 0);
    list.add(Copy(100, 100, 200, 100, 2));
    EXPECT_FALSE(list.closeToShown(0.5f));
}

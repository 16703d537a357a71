// Edge anchoring: a button written against an edge or corner keeps its offset from it at
// every screen shape, follows it when the window changes shape, and so do its moves.
#include <gtest/gtest.h>

#include "stage/content/anchor.h"
#include "support/support.h"

using namespace stage;
using testing_support::StageTest;

namespace {

// Loads one scene at a given screen size and compares world positions with a separate sum: the
// edge's sign times half the view, plus the authored offset. The view is 10 units high at every
// shape, so only its half width changes, as 5 times width over height. The screen size lives in
// the runner's services; a test changes it there and runs a step before it looks at positions
// again.
struct Shape {
    const char* name;
    Vec2 pixels;
};
// The half widths come to 6.6667, 8.8889 and 11.6667 units. The names become part of the test
// names, so they may hold only letters, digits and underscores.
const Shape kShapes[] = {{"Tablet4x3", {1024, 768}}, {"Phone16x9", {1280, 720}}, {"Wide21x9", {2520, 1080}}};

// Every edge once, each with its own offset inward.
const char* kEdgesScene = R"(
scene: edges
objects:
  - { name: tl, anchor: top-left,     position: [0.9, -0.9, 0], sprite: { asset: box } }
  - { name: t,  anchor: top,          position: [0.5, -0.8, 0], sprite: { asset: box } }
  - { name: tr, anchor: top-right,    position: [-0.9, -0.9, 0], sprite: { asset: box } }
  - { name: l,  anchor: left,         position: [1.2, 0.3, 0], sprite: { asset: box } }
  - { name: r,  anchor: right,        position: [-1.2, -0.3, 0], sprite: { asset: box } }
  - { name: bl, anchor: bottom-left,  position: [1, 1, 0], sprite: { asset: box } }
  - { name: b,  anchor: bottom,       position: [-0.5, 0.7, 0], sprite: { asset: box } }
  - { name: br, anchor: bottom-right, position: [-1.1, 1.4, 0], sprite: { asset: box } }
  - name: waiting                     # switched off: it must still follow its edge
    active: false
    anchor: top-right
    position: [-1, -2, 0]
  - name: slider                      # comes in from beyond its edge
    anchor: right
    position: [3, 0, 0]
    tweens:
      - { group: in, move: [-1, 0], duration: 1 }
  - name: rocking                     # an animation plays about its place at the edge
    anchor: left
    position: [1.2, 0.3, 0]
    animator: { on: true, length: 1, tracks: { posX: [[0, 0], [1, 0]] } }
  - name: plain                       # not anchored: stays where it is written
    position: [7.6, 3.9, 0]
  - name: holder
    position: [2, 1, 0]
    children:
      - { name: inner, anchor: bottom-left, position: [1, 1, 0] }
)";

struct Expect {
    const char* name;
    float sx, sy;  // the edge: -1 left / bottom, 0 middle, 1 right / top
    float dx, dy;  // the authored offset
};
// These offsets repeat the positions in the scene text and must be changed together with them.
// "inner" sits under a holder at (2, 1) but is expected at the plain corner offset, so an anchored
// child ignores where its parent stands. "slider" is left out because its move has a test of its
// own.
const Expect kExpect[] = {
    {"tl", -1, 1, 0.9f, -0.9f}, {"t", 0, 1, 0.5f, -0.8f},       {"tr", 1, 1, -0.9f, -0.9f},
    {"l", -1, 0, 1.2f, 0.3f},   {"r", 1, 0, -1.2f, -0.3f},      {"bl", -1, -1, 1, 1},
    {"b", 0, -1, -0.5f, 0.7f},  {"br", 1, -1, -1.1f, 1.4f},     {"waiting", 1, 1, -1, -2},
    {"inner", -1, -1, 1, 1},    {"rocking", -1, 0, 1.2f, 0.3f},
};

class Anchor : public StageTest {
protected:
    // The screen is set before the scene starts, so the first step already places things for this
    // shape. The scene is started by index, and 0 is right only while no other scene was added
    // before it.
    void load(Vec2 screen) {
        runner().services().screen = screen;
        SceneDef scene = runner().content().parseSceneText(kEdgesScene, "edges.yaml", runner().registry(),
                                                           runner().assets());
        runner().content().addScene(std::move(scene));
        runner().start(0);
        runner().step();
    }
    // At 1280x720 the half width is 8.8889, so "br" belongs at 8.8889 - 1.1 = 7.7889 across and -5
    // + 1.4 = -3.6 up.
    void expectAtEdges(Vec2 screen) {
        const float halfW = 5 * screen.x / screen.y;
        for (const Expect& e : kExpect) {
            SCOPED_TRACE(e.name);
            // The lookup has to find "waiting" although it is inactive. World positions are
            // compared because the local one of "inner" is relative to its holder.
            const Vec3 p = stage().worldPosition(stage().findAny(e.name));
            EXPECT_NEAR(p.x, e.sx * halfW + e.dx, 1e-4);
            EXPECT_NEAR(p.y, e.sy * 5 + e.dy, 1e-4);
        }
        // Stays at 7.6 even on the tablet, where that lies beyond the right edge at 6.6667.
        EXPECT_NEAR(runner().position("plain").x, 7.6f, 1e-5);
    }
};

class AnchorAtShape : public Anchor, public ::testing::WithParamInterface<Shape> {};

TEST_P(AnchorAtShape, EveryEdgeKeepsItsOffset) {
    load(GetParam().pixels);
    expectAtEdges(GetParam().pixels);
}
INSTANTIATE_TEST_SUITE_P(Shapes, AnchorAtShape, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Anchor, FollowsTheEdgesWhenTheScreenChangesShape) {
    load({1280, 720});
    // Begins and ends at 16:9, so each entry is a real change, and an error that built up from one
    // change to the next would show in the last round.
    for (const Shape& s : {kShapes[0], kShapes[2], kShapes[1]}) {
        SCOPED_TRACE(s.name);
        runner().services().screen = s.pixels;
        runner().step();
        expectAtEdges(s.pixels);
    }
}

TEST_F(Anchor, MovesAreMeasuredFromTheEdgeEvenWhenItMovesUnderway) {
    load({1280, 720});
    EXPECT_NEAR(runner().position("slider").x, 8.8889f + 3, 1e-3);  // waits beyond the edge
    ops().PlayGroup("in");
    runner().runFor(0.5);
    // The one-second move is half done here and finishes within the next second. It must end 1
    // inside the new edge, at 5.6667; a goal fixed at the start from the old edge would end at
    // 7.8889.
    runner().services().screen = {1024, 768};  // turned into a tablet halfway
    runner().runFor(1);
    EXPECT_NEAR(runner().position("slider").x, 6.6667f - 1, 1e-3);
    EXPECT_NEAR(runner().position("slider").y, 0, 1e-5);
}

TEST_F(Anchor, ContentNamesTheEdgesAndAPlacingEntryMayTakeItOff) {
    auto parse = [&](const std::string& text) {
        return runner().content().parseSceneText(text, "a.yaml", runner().registry(), runner().assets());
    };
    // The place in the message counts from 1 and points at the value, not at the key: column 24 is
    // the "u" of upper-left.
    try {
        parse("scene: a\nobjects:\n  - { name: x, anchor: upper-left }\n");
        FAIL() << "an unknown edge was taken";
    } catch (const ContentError& e) {
        EXPECT_STREQ(
            e.what(),
            "a.yaml:3:24: unknown anchor \"upper-left\" (one of: top-left, top, top-right, left, right, "
            "bottom-left, bottom, bottom-right, none)");
    }
    // "none" leaves the optional empty, just as if no anchor had been written, so code that reads
    // it needs no case for a missing edge. The comma before the closing brace is accepted.
    const SceneDef none =
        parse("scene: a\nobjects:\n  - { name: x, anchor: right, }\n  - { name: y, anchor: none }\n");
    ASSERT_TRUE(none.objects[0].anchor);
    EXPECT_EQ(none.objects[0].anchor->edge, Edge::Right);
    EXPECT_FALSE(none.objects[1].anchor);
}

}  // namespace

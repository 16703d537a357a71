// A scroll area drawn offscreen on both renderer roads: its items show only inside its
// view, cut at the view's edge, wherever its position has moved them, and kept as one
// picture while it holds still.
#include <gtest/gtest.h>

#include "support/bare_stage.h"
#include "support/renderer_test.h"

namespace {

namespace fs = std::filesystem;
using namespace stage;
using namespace testing_support;

const fs::path kFixtures = fs::path(SWEETLAB_FIXTURES) / "render";
constexpr Rgb kCream{250, 237, 217}, kRed{255, 0, 0}, kBlue{0, 0, 255};

class Clipping : public RendererTest, protected BareStage {
protected:
    void SetUp() override {
        for (const char* name : {"red", "blue"})
            assets.addSprite(name, {2, 2}, kFixtures / (std::string(name) + ".svg"));
        makeStage();
        makeBackend(assets, log);
    }

    ObjectId sprite(const char* name, const char* asset, Vec3 at, ObjectId parent = {}) {
        ObjectId id = stage->createObject(name, parent);
        Object* o = stage->object(id);
        o->localPosition = at;
        o->sprite.emplace();
        o->sprite->asset = asset;
        return id;
    }
};

TEST_P(Clipping, ItemsShowOnlyInsideTheView) {
    // A view 2 x 2 at the origin onto content 6 high; "red" straddles its top edge, "blue"
    // waits below it, "outside" is no item and is drawn whole.
    ObjectId panel = stage->createObject("P");
    stage->object(panel)->scroll = ScrollArea{{2, 6}, {2, 2}};
    sprite("red", "red", {0, 1, 0}, panel);
    sprite("blue", "blue", {0, -3, 0}, panel);
    sprite("outside", "blue", {3, 1, 0});
    check(*stage, {{"the part of red in the view", {0, 0.5f}, kRed},
                   {"red above the view is cut", {0, 1.5f}, kCream},
                   {"blue below the view is not drawn", {0, -2.5f}, kCream},
                   {"what is no item is drawn whole", {3, 1.5f}, kBlue}});

    Ops(stage.get()).SetScrollPosition("P", 0, 0);  // the bottom: everything rises by 4
    check(*stage, {{"blue now straddles the top edge", {0, 0.5f}, kBlue},
                   {"and is cut above it", {0, 1.5f}, kCream},
                   {"nothing is left below it", {0, -0.5f}, kCream}});
}

// A still area is kept as one picture: it must look as the area drawn item by item (the
// first frame is), and show an item where it moved to once it holds still again.
TEST_P(Clipping, AStillAreaKeptAsOnePictureLooksAsItsItems) {
    ObjectId panel = stage->createObject("P");
    stage->object(panel)->scroll = ScrollArea{{2, 6}, {2, 2}};
    sprite("back", "blue", {0, 0, 0}, panel);
    ObjectId red = sprite("red", "red", {0, 1, 0}, panel);
    stage->object(red)->sprite->alpha = 0.5f;  // soft over the blue: blending shows any fault
    stage->object(red)->sprite->order = 1;
    Shot plain = shoot(*stage);
    ASSERT_TRUE(plain.s);
    const uint64_t before = backend->stats().stillPictures;
    shoot(*stage);  // made here
    Shot kept = shoot(*stage);
    ASSERT_TRUE(kept.s);
    EXPECT_EQ(backend->stats().stillPictures, before + 1) << "made once while nothing moves";
    for (Vec2 at : {Vec2{0, 0.5f}, Vec2{0, -0.5f}, Vec2{0.9f, 0.9f}, Vec2{0, 1.5f}, Vec2{-1.5f, 0}}) {
        SCOPED_TRACE(testing::Message() << at.x << ", " << at.y);
        EXPECT_TRUE(near(kept.world(at.x, at.y), plain.world(at.x, at.y), 2))
            << show(kept.world(at.x, at.y)) << " vs " << show(plain.world(at.x, at.y));
    }

    stage->object(red)->localPosition = {0, -1, 0};
    shoot(*stage);  // moving: drawn item by item
    shoot(*stage);  // still again: made anew
    EXPECT_EQ(backend->stats().stillPictures, before + 2);
    Shot moved = shoot(*stage);
    ASSERT_TRUE(moved.s);
    EXPECT_TRUE(near(moved.world(0, 0.5f), kBlue, 10)) << "red left its old place";
    EXPECT_TRUE(near(moved.world(0, -0.5f), plain.world(0, 0.5f), 2)) << "and shows where it went";
}

INSTANTIATE_TEST_SUITE_P(Renderers, Clipping, ::testing::Values("", "software"), RendererName);

}  // namespace

// A scroll area drawn offscreen on both renderer roads: its items show only inside its
// view, cut at the view's edge, wherever its position has moved them.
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

INSTANTIATE_TEST_SUITE_P(Renderers, Clipping, ::testing::Values("", "software"), RendererName);

}  // namespace

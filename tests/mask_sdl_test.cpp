// Cut-out groups drawn offscreen on both renderer roads: a hole shows what lies under
// the whole group, takes everything on the group with it, and shows nothing of its own.
#include <gtest/gtest.h>

#include "flow_fixture.h"
#include "support/bare_stage.h"
#include "support/renderer_test.h"

namespace {

namespace fs = std::filesystem;
using namespace stage;
using namespace testing_support;

const fs::path kFixtures = fs::path(SWEETLAB_FIXTURES) / "render";
constexpr Rgb kCream{250, 237, 217}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 192, 0};

class CutOut : public RendererTest, protected BareStage {
protected:
    void SetUp() override {
        for (const char* name : {"red", "blue", "green", "disc"})
            assets.addSprite(name, {2, 2}, kFixtures / (std::string(name) + ".svg"));
        makeStage();
        makeBackend(assets, log);
    }

    ObjectId sprite(const char* name, const char* asset, Vec3 at, float size, int order,
                    ObjectId parent = {}) {
        ObjectId id = stage->createObject(name, parent);
        Object* o = stage->object(id);
        o->localPosition = at;
        o->localScale = {size / 2, size / 2, 1};
        o->sprite.emplace();
        o->sprite->asset = asset;
        o->sprite->order = order;
        return id;
    }
};

TEST_P(CutOut, AHoleShowsWhatLiesUnderTheGroup) {
    sprite("table", "blue", {0, 0, 0}, 6, 0);
    ObjectId meal = stage->createObject("meal");
    stage->object(meal)->mask.emplace().holes = "cont";
    sprite("sweet", "red", {0, 0, 0}, 2, 1, meal);
    sprite("eye", "green", {0.5f, 0.3f, 0}, 0.5f, 2, meal);
    ObjectId cont = stage->createObject("cont", meal);
    ObjectId bite = sprite("bite", "disc", {0.75f, 0.75f, 0}, 0.8f, 3, cont);
    sprite("far", "disc", {4, 0, 0}, 1, 3, cont);  // over nothing of the group

    check(*stage, {
                      {"bitten sweet shows the table", {0.85f, 0.85f}, kBlue},
                      {"bitten eye goes too", {0.65f, 0.5f}, kBlue},
                      {"the eye away from the bite", {0.35f, 0.2f}, kGreen},
                      {"the sweet away from the bite", {-0.6f, -0.6f}, kRed},
                      {"a hole over nothing draws nothing", {4, 0}, kCream},
                  });

    // The picture is made again when a hole moves, not kept from the frame before.
    stage->object(bite)->localPosition = {-0.6f, -0.6f, 0};
    Shot moved = shoot(*stage);
    ASSERT_TRUE(moved.s);
    EXPECT_TRUE(near(moved.world(0.85f, 0.85f), kRed, 10)) << show(moved.world(0.85f, 0.85f));
    EXPECT_TRUE(near(moved.world(-0.6f, -0.6f), kBlue, 10)) << show(moved.world(-0.6f, -0.6f));

    // Switched off, the group is drawn as plain pictures again.
    stage->object(meal)->mask->on = false;
    Shot plain = shoot(*stage);
    ASSERT_TRUE(plain.s);
    EXPECT_TRUE(near(plain.world(-0.6f, -0.6f), {32, 32, 32}, 10)) << show(plain.world(-0.6f, -0.6f));
}

// A shaded group darkens a ring round each hole, on the group only: the bitten edge.
TEST_P(CutOut, ABittenEdgeDarkensTheGroupRoundTheHole) {
    sprite("table", "blue", {0, 0, 0}, 6, 0);
    ObjectId meal = stage->createObject("meal");
    CutMask& mask = stage->object(meal)->mask.emplace();
    mask.holes = "cont";
    mask.shade = 0.5f;
    mask.shadeWidth = 0.25f;  // the ring reaches from 0.4 to 0.6 of the bite's middle
    sprite("sweet", "red", {0, 0, 0}, 2, 1, meal);
    ObjectId cont = stage->createObject("cont", meal);
    sprite("bite", "disc", {0.75f, 0.75f, 0}, 0.8f, 3, cont);
    check(*stage,
          {
              {"the hole", {0.75f, 0.75f}, kBlue},
              {"the ring on the sweet", {0.25f, 0.75f}, {128, 0, 0}},
              {"the ring beside the sweet stays the table", {1.25f, 0.75f}, kBlue},
              {"the sweet away from the bite", {-0.6f, -0.6f}, kRed},
          },
          12);
}

// A group with nothing to cut looks as its pictures would without it, soft edges included.
TEST_P(CutOut, AGroupWithoutBitesLooksAsItsPicturesWould) {
    ObjectId meal = stage->createObject("meal");
    stage->object(meal)->mask.emplace().holes = "cont";
    sprite("ball", "disc", {-2, 0, 0}, 2, 1, meal);
    stage->object(stage->object(meal)->children[0])->sprite->alpha = 0.5f;
    stage->createObject("cont", meal);
    sprite("loose", "disc", {2, 0, 0}, 2, 1);
    stage->object(stage->sceneRootList().back())->sprite->alpha = 0.5f;
    Shot shot = shoot(*stage);
    ASSERT_TRUE(shot.s);
    for (float dx : {0.f, 0.6f, 0.93f, 0.99f}) {
        SCOPED_TRACE(dx);
        EXPECT_TRUE(near(shot.world(-2 + dx, 0), shot.world(2 + dx, 0), 4))
            << show(shot.world(-2 + dx, 0)) << " vs " << show(shot.world(2 + dx, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, CutOut, ::testing::Values("", "software"), RendererName);

}  // namespace

namespace {

// The real eating scene, drawn: a bite takes the sweet and the eyes on it away at that
// point, so what lies behind the sweet shows there, and the rest of the sweet stays.
class BittenSweet : public RendererTest {
protected:
    void SetUp() override { makeBackend(run.runner().assets(), run.runner().log()); }
    flow_test::GameRun run;
};

TEST_P(BittenSweet, ShowsWhatIsBehindItWhereItWasBitten) {
    run.enter("eatchocolate");
    run.runner().runFor(0.5);
    const Vec2 bite{0.68f, 1.44f}, away{0.5f, 0.0f};  // on the eyes; low on the bar
    Shot whole = shoot(run.stage());
    run.runner().tap({bite.x, bite.y, 0});
    run.runner().runFor(1.5);  // the touch sparkles have gone
    Shot bitten = shoot(run.stage());
    run.object("meal")->activeSelf = false;
    Shot behind = shoot(run.stage());
    ASSERT_TRUE(whole.s && bitten.s && behind.s);

    EXPECT_FALSE(near(whole.world(bite.x, bite.y), behind.world(bite.x, bite.y), 20))
        << "the sweet covers it";
    EXPECT_TRUE(near(bitten.world(bite.x, bite.y), behind.world(bite.x, bite.y), 4))
        << show(bitten.world(bite.x, bite.y)) << " vs " << show(behind.world(bite.x, bite.y));
    EXPECT_TRUE(near(bitten.world(away.x, away.y), whole.world(away.x, away.y), 4)) << "the rest stays";
}

INSTANTIATE_TEST_SUITE_P(Renderers, BittenSweet, ::testing::Values("", "software"), RendererName);

}  // namespace

// Cut-out groups drawn offscreen on both renderer roads: a hole shows what lies under
// the whole group, takes everything on the group with it, and shows nothing of its own.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "flow_fixture.h"
#include "stage/sdl/backend.h"
#include "support/bare_stage.h"
#include "support/screenshot.h"

namespace {

namespace fs = std::filesystem;
using namespace stage;
using namespace testing_support;

const fs::path kFixtures = fs::path(SWEETLAB_FIXTURES) / "render";
constexpr Rgb kCream{250, 237, 217}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 192, 0};

// "" takes the accelerated renderer the machine has; "software" forces SDL's own.
class CutOut : public ::testing::TestWithParam<const char*>, protected BareStage {
protected:
    void SetUp() override {
        if (*GetParam())
            setenv("SDL_RENDER_DRIVER", GetParam(), 1);
        else
            unsetenv("SDL_RENDER_DRIVER");
        for (const char* name : {"red", "blue", "green", "disc"})
            assets.addSprite(name, {2, 2}, kFixtures / (std::string(name) + ".svg"));
        makeStage();
        sdl::BackendOptions options;
        options.headless = true;
        backend = sdl::Backend::create(options, assets, log);
        ASSERT_TRUE(backend);
        const std::string renderer = backend->stats().renderer;
        if (*GetParam())
            ASSERT_EQ(renderer, GetParam());
        else if (renderer == "software")
            GTEST_SKIP() << "no accelerated renderer here";
    }
    void TearDown() override { unsetenv("SDL_RENDER_DRIVER"); }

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

    Shot shoot() {
        const fs::path png =
            fs::temp_directory_path() / ("sweetlab_cut_" + std::to_string(::getpid()) + ".png");
        EXPECT_TRUE(backend->screenshot(*stage, png));
        Shot shot(png);
        fs::remove(png);
        return shot;
    }

    std::unique_ptr<sdl::Backend> backend;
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

    struct Probe {
        const char* what;
        Vec2 at;
        Rgb want;
    };
    const Probe first[] = {
        {"bitten sweet shows the table", {0.85f, 0.85f}, kBlue},
        {"bitten eye goes too", {0.65f, 0.5f}, kBlue},
        {"the eye away from the bite", {0.35f, 0.2f}, kGreen},
        {"the sweet away from the bite", {-0.6f, -0.6f}, kRed},
        {"a hole over nothing draws nothing", {4, 0}, kCream},
    };
    Shot shot = shoot();
    ASSERT_TRUE(shot.s);
    for (const Probe& p : first) {
        SCOPED_TRACE(p.what);
        EXPECT_TRUE(near(shot.world(p.at.x, p.at.y), p.want, 10)) << show(shot.world(p.at.x, p.at.y));
    }

    // The picture is made again when a hole moves, not kept from the frame before.
    stage->object(bite)->localPosition = {-0.6f, -0.6f, 0};
    Shot moved = shoot();
    ASSERT_TRUE(moved.s);
    EXPECT_TRUE(near(moved.world(0.85f, 0.85f), kRed, 10)) << show(moved.world(0.85f, 0.85f));
    EXPECT_TRUE(near(moved.world(-0.6f, -0.6f), kBlue, 10)) << show(moved.world(-0.6f, -0.6f));

    // Switched off, the group is drawn as plain pictures again.
    stage->object(meal)->mask->on = false;
    Shot plain = shoot();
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
    Shot shot = shoot();
    ASSERT_TRUE(shot.s);
    struct Probe { const char* what; Vec2 at; Rgb want; };
    const Probe probes[] = {
        {"the hole", {0.75f, 0.75f}, kBlue},
        {"the ring on the sweet", {0.25f, 0.75f}, {128, 0, 0}},
        {"the ring beside the sweet stays the table", {1.25f, 0.75f}, kBlue},
        {"the sweet away from the bite", {-0.6f, -0.6f}, kRed},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_TRUE(near(shot.world(p.at.x, p.at.y), p.want, 12)) << show(shot.world(p.at.x, p.at.y));
    }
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
    Shot shot = shoot();
    ASSERT_TRUE(shot.s);
    for (float dx : {0.f, 0.6f, 0.93f, 0.99f}) {
        SCOPED_TRACE(dx);
        EXPECT_TRUE(near(shot.world(-2 + dx, 0), shot.world(2 + dx, 0), 4))
            << show(shot.world(-2 + dx, 0)) << " vs " << show(shot.world(2 + dx, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, CutOut, ::testing::Values("", "software"), [](const auto& info) {
    return std::string(*info.param ? info.param : "accelerated");
});

}  // namespace

namespace {

// The real eating scene, drawn: a bite takes the sweet and the eyes on it away at that
// point, so what lies behind the sweet shows there, and the rest of the sweet stays.
class BittenSweet : public ::testing::TestWithParam<const char*> {};

TEST_P(BittenSweet, ShowsWhatIsBehindItWhereItWasBitten) {
    if (*GetParam()) setenv("SDL_RENDER_DRIVER", GetParam(), 1);
    else unsetenv("SDL_RENDER_DRIVER");
    flow_test::GameRun run;
    sdl::BackendOptions options;
    options.headless = true;
    auto backend = sdl::Backend::create(options, run.runner().assets(), run.runner().log());
    ASSERT_TRUE(backend);
    if (*GetParam()) ASSERT_EQ(backend->stats().renderer, GetParam());
    else if (backend->stats().renderer == "software") GTEST_SKIP() << "no accelerated renderer here";
    const fs::path png = fs::temp_directory_path() / ("sweetlab_bitten_" + std::to_string(::getpid()) + ".png");
    auto shoot = [&] {
        EXPECT_TRUE(backend->screenshot(run.stage(), png));
        return Shot(png);
    };

    run.enter("eatchocolate");
    run.runner().runFor(0.5);
    const Vec2 bite{0.68f, 1.44f}, away{0.5f, 0.0f};  // on the eyes; low on the bar
    Shot whole = shoot();
    run.runner().tap({bite.x, bite.y, 0});
    run.runner().runFor(1.5);  // the touch sparkles have gone
    Shot bitten = shoot();
    run.object("meal")->activeSelf = false;
    Shot behind = shoot();
    fs::remove(png);
    unsetenv("SDL_RENDER_DRIVER");
    ASSERT_TRUE(whole.s && bitten.s && behind.s);

    EXPECT_FALSE(near(whole.world(bite.x, bite.y), behind.world(bite.x, bite.y), 20)) << "the sweet covers it";
    EXPECT_TRUE(near(bitten.world(bite.x, bite.y), behind.world(bite.x, bite.y), 4))
        << show(bitten.world(bite.x, bite.y)) << " vs " << show(behind.world(bite.x, bite.y));
    EXPECT_TRUE(near(bitten.world(away.x, away.y), whole.world(away.x, away.y), 4)) << "the rest stays";
}

INSTANTIATE_TEST_SUITE_P(Renderers, BittenSweet, ::testing::Values("", "software"),
                         [](const auto& info) { return std::string(*info.param ? info.param : "accelerated"); });

}  // namespace

// A scroll area drawn offscreen on both renderer roads: its items show only inside its
// view, cut at the view's edge, wherever its position has moved them.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "stage/sdl/backend.h"
#include "support/bare_stage.h"
#include "support/screenshot.h"

namespace {

namespace fs = std::filesystem;
using namespace stage;
using namespace testing_support;

const fs::path kFixtures = fs::path(SWEETLAB_FIXTURES) / "render";
constexpr Rgb kCream{250, 237, 217}, kRed{255, 0, 0}, kBlue{0, 0, 255};

// "" takes the accelerated renderer the machine has; "software" forces SDL's own.
class Clipping : public ::testing::TestWithParam<const char*>, protected BareStage {
protected:
    void SetUp() override {
        if (*GetParam())
            setenv("SDL_RENDER_DRIVER", GetParam(), 1);
        else
            unsetenv("SDL_RENDER_DRIVER");
        for (const char* name : {"red", "blue"})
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

    ObjectId sprite(const char* name, const char* asset, Vec3 at, ObjectId parent = {}) {
        ObjectId id = stage->createObject(name, parent);
        Object* o = stage->object(id);
        o->localPosition = at;
        o->sprite.emplace();
        o->sprite->asset = asset;
        return id;
    }

    Shot shoot() {
        const fs::path png =
            fs::temp_directory_path() / ("sweetlab_clip_" + std::to_string(::getpid()) + ".png");
        EXPECT_TRUE(backend->screenshot(*stage, png));
        Shot shot(png);
        fs::remove(png);
        return shot;
    }

    struct Probe {
        const char* what;
        Vec2 at;
        Rgb want;
    };
    void check(const std::vector<Probe>& probes) {
        Shot shot = shoot();
        ASSERT_TRUE(shot.s);
        for (const Probe& p : probes) {
            SCOPED_TRACE(p.what);
            EXPECT_TRUE(near(shot.world(p.at.x, p.at.y), p.want, 10)) << show(shot.world(p.at.x, p.at.y));
        }
    }

    std::unique_ptr<sdl::Backend> backend;
};

TEST_P(Clipping, ItemsShowOnlyInsideTheView) {
    // A view 2 x 2 at the origin onto content 6 high; "red" straddles its top edge, "blue"
    // waits below it, "outside" is no item and is drawn whole.
    ObjectId panel = stage->createObject("P");
    stage->object(panel)->scroll = ScrollArea{{2, 6}, {2, 2}};
    sprite("red", "red", {0, 1, 0}, panel);
    sprite("blue", "blue", {0, -3, 0}, panel);
    sprite("outside", "blue", {3, 1, 0});
    check({{"the part of red in the view", {0, 0.5f}, kRed},
           {"red above the view is cut", {0, 1.5f}, kCream},
           {"blue below the view is not drawn", {0, -2.5f}, kCream},
           {"what is no item is drawn whole", {3, 1.5f}, kBlue}});

    Ops(stage.get()).SetScrollPosition("P", 0, 0);  // the bottom: everything rises by 4
    check({{"blue now straddles the top edge", {0, 0.5f}, kBlue},
           {"and is cut above it", {0, 1.5f}, kCream},
           {"nothing is left below it", {0, -0.5f}, kCream}});
}

INSTANTIATE_TEST_SUITE_P(Renderers, Clipping, ::testing::Values("", "software"), [](const auto& info) {
    return std::string(*info.param ? info.param : "accelerated");
});

}  // namespace

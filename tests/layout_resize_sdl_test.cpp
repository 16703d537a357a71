// A window that changes shape: the game's screen size follows the window, a button kept to
// a corner is drawn in that corner on the next frame, and a run may start at any size.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "stage/sdl/backend.h"
#include "stage/core/stage.h"
#include "support/bare_stage.h"
#include "support/screenshot.h"

namespace {

namespace fs = std::filesystem;
using namespace stage;
using namespace testing_support;

constexpr Rgb kRed{255, 0, 0}, kCream{250, 237, 217};

class WindowShape : public ::testing::Test, protected BareStage {
protected:
    ~WindowShape() override { stage.reset(); }  // before the backend whose services it holds
    void open(int width, int height) {
        assets.addSprite("red", {1, 1}, fs::path(SWEETLAB_FIXTURES) / "render" / "red.svg");
        sdl::BackendOptions options;
        options.headless = true;
        options.width = width;
        options.height = height;
        backend = sdl::Backend::create(options, assets, log);
        ASSERT_TRUE(backend);
        SceneDef scene;
        scene.name = "corner";
        ObjectDef& button = scene.objects.emplace_back();
        button.name = "corner";
        button.position = {-1, -1, 0};
        button.anchor = EdgeAnchor{Edge::TopRight, {}};
        button.sprite.emplace().asset = "red";
        content.addScene(std::move(scene));
        makeStage(&backend->services());
        stage->start(0);
        stage->step(1.0 / 60);
    }
    // The pixel under a world point of the current screen.
    Rgb at(const Shot& shot, float x, float y) {
        const Vec2 px = stage->worldToScreen({x, y, 0});
        return shot.at(int(px.x), int(px.y));
    }
    Shot shoot(const char* name) {
        const fs::path png =
            fs::temp_directory_path() / ("sweetlab_resize_" + std::to_string(::getpid()) + name);
        EXPECT_TRUE(backend->screenshot(*stage, png));
        Shot shot(png);
        std::error_code ec;
        fs::remove(png, ec);
        return shot;
    }
    std::unique_ptr<sdl::Backend> backend;
};

SDL_Window* gameWindow() {
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

TEST_F(WindowShape, AButtonKeptToItsCornerFollowsTheWindow) {
    open(1280, 720);
    EXPECT_NEAR(stage->worldPosition(stage->find("corner")).x, 5 * 16 / 9.f - 1, 1e-4);
    shoot("phone.png");  // a lean headless run opens its window with the first capture
    SDL_Window* window = gameWindow();
    if (!window) GTEST_SKIP() << "drawing into memory: no window to resize";

    SDL_SetWindowSize(window, 1024, 768);  // turned into a tablet
    InputFrame frame;
    backend->pollInput(frame);
    stage->step(1.0 / 60);
    const Vec2 size = stage->screenSize();
    ASSERT_EQ(size.x, 1024);
    ASSERT_EQ(size.y, 768);
    const Vec3 p = stage->worldPosition(stage->find("corner"));
    EXPECT_NEAR(p.x, 5 * 4 / 3.f - 1, 1e-4);
    EXPECT_NEAR(p.y, 4, 1e-4);
    Shot shot = shoot("tablet.png");
    ASSERT_TRUE(shot.s);
    EXPECT_EQ(shot.s->w, 1024);
    EXPECT_TRUE(near(at(shot, p.x, p.y), kRed)) << show(at(shot, p.x, p.y));
    EXPECT_TRUE(near(at(shot, p.x - 1, p.y), kCream)) << show(at(shot, p.x - 1, p.y));
}

TEST_F(WindowShape, ARunStartsAtTheSizeAskedFor) {
    open(2520, 1080);
    EXPECT_EQ(stage->screenSize().x, 2520);
    EXPECT_NEAR(stage->worldPosition(stage->find("corner")).x, 5 * 21 / 9.f - 1, 1e-4);
    Shot shot = shoot("wide.png");
    ASSERT_TRUE(shot.s);
    EXPECT_EQ(shot.s->w, 2520);
    EXPECT_EQ(shot.s->h, 1080);
    EXPECT_TRUE(near(at(shot, 5 * 21 / 9.f - 1, 4), kRed)) << show(at(shot, 5 * 21 / 9.f - 1, 4));
}

}  // namespace

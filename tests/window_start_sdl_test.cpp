// A window's start: the pictures of the scene it opens on are made while the window and
// its renderer are, and its first frame draws them as it would have made them itself.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <iterator>
#include <tuple>

#include <unistd.h>

#include "stage/sdl/backend.h"
#include "support/bare_stage.h"

namespace {

namespace fs = std::filesystem;
using namespace stage;

const fs::path kFixtures = fs::path(SWEETLAB_FIXTURES) / "render";

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class WindowStart : public ::testing::Test, protected testing_support::BareStage {
protected:
    void SetUp() override {
        assets.addSprite("red", {2, 2}, kFixtures / "red.svg");
        assets.addSprite("split", {4, 2}, kFixtures / "split.svg");
        SceneDef scene;
        scene.name = "first";
        for (auto [asset, scale, active] : {std::tuple{"red", 1.5f, true}, {"split", 2.0f, true}, {"red", 3.0f, false}}) {
            ObjectDef o;
            o.name = asset;
            o.active = active;  // switched off: not in the first frame, not made for it
            o.scale = {scale, scale, 1};
            o.sprite.emplace();
            o.sprite->asset = asset;
            scene.objects.push_back(o);
        }
        content.addScene(scene);
        makeStage();
        stage->start(0);
        dir_ = fs::temp_directory_path() / ("window_start_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A window (the test's video driver stands in for a display) that opens on the scene.
    std::unique_ptr<sdl::Backend> window(bool firstScene) {
        sdl::BackendOptions options;
        options.headless = false;
        options.sound = false;
        options.vsync = false;
        options.firstScene = firstScene ? content.scene(0) : nullptr;
        return sdl::Backend::create(options, assets, log);
    }

    fs::path dir_;
};

TEST_F(WindowStart, TheFirstScenesPicturesAreMadeBeforeItsFirstFrameAndDrawnAsItWouldMakeThem) {
    auto ahead = window(true);
    ASSERT_TRUE(ahead) << "no window: " << SDL_GetError();
    EXPECT_EQ(ahead->stats().rasterised, 2u) << "both shown pictures, and not the one switched off";
    EXPECT_EQ(ahead->services().Textures().count, 2u);
    ahead->render(*stage);
    EXPECT_EQ(ahead->stats().rasterised, 2u) << "the first frame found them at the size it draws";
    ASSERT_TRUE(ahead->screenshot(*stage, dir_ / "ahead.png"));
    ahead.reset();

    auto plain = window(false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->stats().rasterised, 0u);
    plain->render(*stage);
    EXPECT_EQ(plain->stats().rasterised, 2u);
    ASSERT_TRUE(plain->screenshot(*stage, dir_ / "plain.png"));
    EXPECT_EQ(bytesOf(dir_ / "ahead.png"), bytesOf(dir_ / "plain.png"));
}

}  // namespace

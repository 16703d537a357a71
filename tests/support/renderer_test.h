// A test drawn offscreen on both renderer roads: parametrised by "" (the accelerated
// renderer the machine has) or "software" (SDL's own). Only the *_sdl_test files include
// this; it needs the backend.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "stage/sdl/backend.h"
#include "support/screenshot.h"

namespace testing_support {

class RendererTest : public ::testing::TestWithParam<const char*> {
protected:
    // Made from the test's SetUp once its assets are in. A forced renderer that is not the
    // one made fails the test; with no accelerated renderer here the accelerated run skips.
    void makeBackend(const stage::AssetCatalog& assets, stage::Logger& log) {
        if (*GetParam())
            setenv("SDL_RENDER_DRIVER", GetParam(), 1);
        else
            unsetenv("SDL_RENDER_DRIVER");
        stage::sdl::BackendOptions options;
        options.headless = true;
        backend = stage::sdl::Backend::create(options, assets, log);
        ASSERT_TRUE(backend);
        const std::string renderer = backend->stats().renderer;
        if (*GetParam())
            ASSERT_EQ(renderer, GetParam());
        else if (renderer == "software")
            GTEST_SKIP() << "no accelerated renderer here";
    }
    void TearDown() override { unsetenv("SDL_RENDER_DRIVER"); }

    // The stage as drawn now, read back from a PNG that is gone again.
    Shot shoot(const stage::Stage& st) {
        const std::filesystem::path png =
            std::filesystem::temp_directory_path() / ("sweetlab_shot_" + std::to_string(::getpid()) + ".png");
        EXPECT_TRUE(backend->screenshot(st, png));
        Shot shot(png);
        std::filesystem::remove(png);
        return shot;
    }

    struct Probe {
        const char* what;
        stage::Vec2 at;
        Rgb want;
    };
    void check(const stage::Stage& st, const std::vector<Probe>& probes, int tolerance = 10) {
        Shot shot = shoot(st);
        ASSERT_TRUE(shot.s);
        for (const Probe& p : probes) {
            SCOPED_TRACE(p.what);
            EXPECT_TRUE(near(shot.world(p.at.x, p.at.y), p.want, tolerance))
                << show(shot.world(p.at.x, p.at.y));
        }
    }

    std::unique_ptr<stage::sdl::Backend> backend;
};

// For INSTANTIATE_TEST_SUITE_P(Renderers, Suite, ::testing::Values("", "software"), RendererName).
inline std::string RendererName(const ::testing::TestParamInfo<const char*>& info) {
    return *info.param ? info.param : "accelerated";
}

}  // namespace testing_support

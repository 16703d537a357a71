// A frame drawn whole leaves out what opaque pictures hide: the kitchen under the eating
// table, a sweet on it. That must not change a pixel: every scene of the build list, a
// second into it, drawn with the saving and without, comes out the same byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "flow_fixture.h"
#include "stage/sdl/backend.h"

namespace {

namespace fs = std::filesystem;

std::string bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// An odd size, so pictures land on part pixels and the cut edges fall between them.
std::string Shot(int index, bool cut, const fs::path& png, std::string& scene) {
    flow_test::GameRun run;
    scene = run.runner().content().scene(index)->name;
    stage::sdl::BackendOptions options;
    options.headless = true;
    options.width = 642;
    options.height = 361;
    options.cutHidden = cut;
    auto backend = stage::sdl::Backend::create(options, run.runner().assets(), run.runner().log());
    EXPECT_TRUE(backend);
    if (!backend) return {};
    run.enter(scene);
    for (int i = 0; i < 60 && run.scene() == scene; ++i) {
        run.runner().step();
        backend->render(run.stage());
    }
    EXPECT_TRUE(backend->screenshot(run.stage(), png)) << scene;
    return bytes(png);
}

TEST(CoverFrames, FramesWithHiddenPartsLeftOutLookAsFramesDrawnInFull) {
    flow_test::GameRun probe;
    const fs::path dir = fs::temp_directory_path() / ("sweetlab_cover_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (int index = 0; index < probe.runner().content().sceneCount(); ++index) {
        std::string scene;
        const std::string cut = Shot(index, true, dir / "cut.png", scene);
        const std::string whole = Shot(index, false, dir / "whole.png", scene);
        EXPECT_FALSE(cut.empty()) << scene;
        EXPECT_TRUE(cut == whole) << scene << ": the frame drawn with its hidden parts left out differs";
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

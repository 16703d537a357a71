// A frame that shows what the screen already shows is neither drawn nor presented. The
// saving must never change the look: every frame that was skipped, drawn in full after
// all, is the picture last presented. Every scene of the build list, at rest after its
// start, so the pulses, blinks and idle motions of each are put through it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "flow_fixture.h"
#include "stage/sdl/backend.h"

namespace {

namespace fs = std::filesystem;

std::string bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Seen {
    int frames = 0, skipped = 0, differing = 0;
};

Seen Watch(int index, std::string& scene) {
    flow_test::GameRun run;
    scene = run.runner().content().scene(index)->name;
    stage::sdl::BackendOptions options;
    options.headless = true;
    options.width = 320;  // small: the test draws each frame twice
    options.height = 180;
    auto backend = stage::sdl::Backend::create(options, run.runner().assets(), run.runner().log());
    EXPECT_TRUE(backend);
    Seen seen;
    if (!backend) return seen;
    const fs::path dir = fs::temp_directory_path() / ("sweetlab_unchanged_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path shown = dir / "shown.png", now = dir / "now.png";
    run.enter(scene);
    for (int i = 0; i < 300 && run.scene() == scene; ++i) {
        run.runner().step();
        const uint64_t before = backend->stats().framesSkipped;
        backend->render(run.stage());
        if (i < 180) continue;  // the scene's start has settled
        ++seen.frames;
        // A screenshot presents what it draws: from the first, the screen is known.
        if (i == 180 || backend->stats().framesSkipped == before) {
            backend->screenshot(run.stage(), shown);  // what was presented
            continue;
        }
        ++seen.skipped;
        backend->screenshot(run.stage(), now);  // drawn in full after all
        if (bytes(now) != bytes(shown)) ++seen.differing;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return seen;
}

TEST(UnchangedFrames, ASkippedFrameLooksAsTheOneShownInEveryScene) {
    flow_test::GameRun probe;
    const int sceneCount = probe.runner().content().sceneCount();
    int skippedAnywhere = 0;
    for (int index = 0; index < sceneCount; ++index) {
        std::string scene;
        const Seen seen = Watch(index, scene);
        EXPECT_EQ(seen.differing, 0) << scene << ": " << seen.differing << " of " << seen.skipped
                                     << " skipped frames would have shown something else";
        skippedAnywhere += seen.skipped;
    }
    // A scene at rest does skip frames, or the saving is not there at all.
    EXPECT_GT(skippedAnywhere, 0);
}

}  // namespace

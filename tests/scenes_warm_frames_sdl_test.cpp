// Every scene of the build list, drawn and heard as in a window: once a scene is warm, a
// frame (the stage's step, the sound sync and the drawing) allocates nothing. A frame that
// loads a scene or makes a new texture is not warm and is left out of the count; every
// scene added to the build list is covered without a change here.
#include <gtest/gtest.h>

#include <string>

#include "flow_fixture.h"
#include "stage/sdl/backend.h"
#include "support/heap_count.h"

extern bool gTrap;
namespace {

constexpr int kWarmFrames = 240;  // the intro and the first prompts of a scene are over by then
constexpr int kCountedFrames = 60;

struct SceneCount {
    std::string scene;
    long allocations = 0;
    int frames = 0;  // warm frames counted
};

// Steps one scene `warm` frames, then counts the allocations of the next `counted`
// warm frames. `stayed` is how many frames the scene lasted before it moved on by itself.
SceneCount Measure(int index, int warm, int counted, int& stayed) {
    flow_test::GameRun run;
    SceneCount c{run.runner().content().scene(index)->name};
    stage::sdl::BackendOptions options;
    options.headless = true;
    auto backend = stage::sdl::Backend::create(options, run.runner().assets(), run.runner().log());
    EXPECT_TRUE(backend);
    if (!backend) return c;
    run.enter(c.scene);
    auto frame = [&](bool draw) {
        run.runner().step();
        backend->syncAudio(run.stage());
        if (draw) backend->render(run.stage());
    };
    stayed = 0;
    for (int i = 0; i < warm && run.scene() == c.scene; ++i, ++stayed) frame(i % 10 == 0 || i + 10 >= warm);
    for (int i = 0; i < counted && run.scene() == c.scene; ++i, ++stayed) {
        const auto made = backend->stats();
        testing_support::HeapCount heap;
        frame(true);
        const long n = heap.count();
        const auto after = backend->stats();
        const bool madeSomething = after.rasterised != made.rasterised ||
                                   after.diskCacheHits != made.diskCacheHits ||
                                   after.textsRendered != made.textsRendered;
        if (run.scene() != c.scene || madeSomething) continue;
        c.allocations += n;
        ++c.frames;
    }
    return c;
}

TEST(WarmFrames, EverySceneOfTheBuildListAllocatesNothing) {
    flow_test::GameRun probe;
    const int sceneCount = probe.runner().content().sceneCount();
    for (int index = 0; index < sceneCount; ++index) {
        int stayed = 0;
        SceneCount c = Measure(index, kWarmFrames, kCountedFrames, stayed);
        // A scene that moves on by itself (the splash) is measured over the time it stays.
        if (c.frames == 0 && stayed > 4) c = Measure(index, stayed / 2, stayed / 2 - 2, stayed);
        EXPECT_EQ(c.allocations, 0) << c.scene << ": " << c.allocations << " allocations in " << c.frames
                                    << " warm frames";
        EXPECT_GT(c.frames, 0) << c.scene << ": no warm frame to count";
    }
}

}  // namespace

// What a swipe of the decoration panel costs: one frame of a decoration scene while a
// finger drags the panel up and down over its items (the scroll, the clipped items,
// update and draw submit), on the accelerated renderer and on the software one. At 60
// frames a second a frame has 16.7 ms. Argument 0 takes the accelerated renderer, 1
// SDL's software renderer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "flow/game.h"
#include "stage/runner.h"
#include "stage/sdl/backend.h"

namespace {

using namespace stage;

void PanelSwipeFrame(benchmark::State& state) {
    const bool software = state.range(0) == 1;
    if (software)
        setenv("SDL_RENDER_DRIVER", "software", 1);
    else
        unsetenv("SDL_RENDER_DRIVER");
    game::ResetRunState();
    Runner::Options o;
    o.registerScripts = [](ScriptRegistry& r) { game::RegisterGameScripts(r); };
    Runner runner(std::move(o));
    runner.assets().scan(std::filesystem::path(SWEETLAB_SOURCE_DIR) / "assets",
                         std::filesystem::path(SWEETLAB_BUILD_DIR) / "share/sweetlab/sounds");
    runner.content().load(std::filesystem::path(SWEETLAB_SOURCE_DIR) / "content", runner.registry(),
                          runner.assets());
    sdl::BackendOptions options;
    options.headless = true;
    auto backend = sdl::Backend::create(options, runner.assets(), runner.log());
    if (!backend) {
        state.SkipWithError("no backend");
        return;
    }
    runner.start(runner.content().indexOf("decoration"));
    for (int i = 0; i < 240; ++i) {  // the panel is in and has shown its length; textures made
        runner.step();
        backend->render(runner.stage());
    }
    const Vec3 panel = runner.stage().worldPosition(runner.stage().find("P"));
    runner.press({panel.x, 0, 0});
    int frame = 0;
    for (auto _ : state) {
        // Up and down by four units every second, the finger never still.
        const float y = 2 * std::sin(float(frame++) * 0.1f);
        runner.move({panel.x, y, 0});
        runner.step();
        backend->render(runner.stage());
    }
    runner.release();
    state.SetLabel(backend->stats().renderer);
    unsetenv("SDL_RENDER_DRIVER");
}
BENCHMARK(PanelSwipeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

// What a swipe of the decoration panel costs: one frame of a decoration scene while a
// finger drags the panel up and down over its items (the scroll, the clipped items,
// update and draw submit), on the accelerated renderer and on the software one. At 60
// frames a second a frame has 16.7 ms. Argument 0 takes the accelerated renderer, 1
// SDL's software renderer.
#include <benchmark/benchmark.h>

#include <cmath>

#include "drawn_game.h"

namespace {

using namespace stage;

void PanelSwipeFrame(benchmark::State& state) {
    bench_support::DrawnGame game(state.range(0) == 1);
    if (!game.backend) {
        state.SkipWithError("no backend");
        return;
    }
    Runner& runner = *game.runner;
    runner.start(runner.content().indexOf("decoration"));
    for (int i = 0; i < 240; ++i) game.frame();  // the panel is in and has shown its length; textures made
    const Vec3 panel = runner.stage().worldPosition(runner.stage().find("P"));
    runner.press({panel.x, 0, 0});
    int frame = 0;
    for (auto _ : state) {
        // Up and down by four units every second, the finger never still.
        const float y = 2 * std::sin(float(frame++) * 0.1f);
        runner.move({panel.x, y, 0});
        game.frame();
    }
    runner.release();
    state.SetLabel(game.backend->stats().renderer);
}
BENCHMARK(PanelSwipeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

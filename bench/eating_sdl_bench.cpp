// What eating costs: one bite (the press, the mark, and the sweet's cut-out picture made
// again and drawn) and one ordinary frame of an eating scene with thirty bites in the
// sweet (update and draw submit), on the accelerated renderer and on the software one.
// Argument 0 takes the accelerated renderer, 1 SDL's software renderer.
#include <benchmark/benchmark.h>

#include "drawn_game.h"

namespace {

using namespace stage;

struct EatingTable : bench_support::DrawnGame {
    int bites = 0;

    explicit EatingTable(bool software) : DrawnGame(software) {
        runner->start(runner->content().indexOf("eatjelly"));
        frame();
    }

    // A bite somewhere new on the sweet each time, inside the bite area.
    void press() {
        const float x = -1.2f + float(bites * 7 % 24) * 0.15f, y = 0.0f + float(bites * 5 % 13) * 0.15f;
        runner->press({x, y, 0});
        ++bites;
    }
    void letGo() {
        runner->release();
        frame();
    }
    // The marks go, so every measured bite lands on a sweet with the same few marks.
    void clearMarks() {
        Stage& st = runner->stage();
        for (ObjectId mark : st.object(st.findPath("meal/cont"))->children) st.destroy(mark);
        frame();
    }
};

void EatingBite(benchmark::State& state) {
    EatingTable table(state.range(0) == 1);
    if (!table.backend) return state.SkipWithError("no renderer");
    for (int i = 0; i < 60; ++i) table.frame();  // warm: every picture rasterised
    for (auto _ : state) {
        table.press();
        table.frame();  // the bite's frame: the mark is made and the sweet cut again
        state.PauseTiming();
        table.letGo();
        if (table.bites % 10 == 0) table.clearMarks();
        state.ResumeTiming();
    }
    state.SetLabel(table.backend->stats().renderer);
}

void EatingFrame(benchmark::State& state) {
    EatingTable table(state.range(0) == 1);
    if (!table.backend) return state.SkipWithError("no renderer");
    for (int i = 0; i < 30; ++i) {
        table.press();
        table.frame();
        table.letGo();
    }
    for (int i = 0; i < 180; ++i) table.frame();  // the cheer is over; the touch sparkles gone
    for (auto _ : state) table.frame();
    state.SetLabel(table.backend->stats().renderer);
}

}  // namespace

BENCHMARK(EatingBite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(EatingFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One frame of a busy scene: 200 sprites, 500 endless tweens, 5 emitters of about 100
// live particles each. The frame must stay well inside a 60 Hz budget and, once warm,
// must not touch the heap: the tests' heap counter shows it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "stage/core/runner.h"
#include "support/heap_count.h"

namespace {

using namespace stage;

void BusySceneStep(benchmark::State& state) {
    Runner runner;
    Stage& st = runner.stage();

    std::vector<ObjectId> sprites;
    for (int i = 0; i < 200; ++i) {
        const ObjectId id = st.createObject("s" + std::to_string(i));
        Object& o = *st.object(id);
        o.sprite.emplace();
        o.localPosition = {float(i % 20) - 10, float(i / 20) - 5, 0};
        sprites.push_back(id);
    }
    const TweenProperty kinds[] = {TweenProperty::PositionX, TweenProperty::Scale, TweenProperty::Rotation,
                                   TweenProperty::Alpha, TweenProperty::PositionY};
    for (int i = 0; i < 500; ++i) {
        TweenSpec spec;
        spec.property = kinds[i % 5];
        spec.to = {float(i % 7) * 0.3f, 1.5f, 30};
        spec.duration = 0.5f + float(i % 10) * 0.1f;
        spec.loops = -1;
        spec.loopMode = i % 2 ? LoopMode::Yoyo : LoopMode::Restart;
        st.tweens().add(sprites[size_t(i) % sprites.size()], spec, {});
    }
    for (int i = 0; i < 5; ++i) {
        const ObjectId id = st.createObject("fx" + std::to_string(i));
        Object& o = *st.object(id);
        ParticleEmitter e;
        e.rate = 100;
        e.lifetime = 1;
        e.duration = 1;
        e.looping = true;
        e.gravity = {0, -2};
        e.seed = uint64_t(i + 1);
        o.particles = e;
        StartParticles(*o.particles);
    }

    for (int i = 0; i < 180; ++i) runner.step();  // warm: buffers sized, particles at steady count

    uint64_t allocations = 0, steps = 0;
    for (auto _ : state) {
        const testing_support::HeapCount heap;
        runner.step();
        allocations += uint64_t(heap.count());
        ++steps;
    }
    size_t live = 0;
    for (int i = 0; i < 5; ++i)
        live += st.object(st.findAny("fx" + std::to_string(i)))->particles->particles.size();
    state.counters["allocs_per_step"] = double(allocations) / double(std::max<uint64_t>(steps, 1));
    state.counters["running_tweens"] = double(st.tweens().running());
    state.counters["live_particles"] = double(live);
}
BENCHMARK(BusySceneStep)->Unit(benchmark::kMicrosecond);

}  // namespace

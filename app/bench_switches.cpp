// --bench switches: every scene of the build list in turn, each frame stepped and drawn
// as a window would, timed from the step to the finished picture. The first round starts
// with an empty picture cache (cold), the second finds everything on disk (warm).
#include "app/bench_switches.h"

#include <algorithm>
#include <cstdio>

namespace app {

SwitchBench::SwitchBench(int scenes) : scenes_(scenes) {}

bool SwitchBench::beforeStep(stage::Stage& stage) {
    if (framesInScene_ < kFramesPerScene) return true;
    if (scene_ >= 0) finishScene(stage);
    if (++scene_ >= scenes_) {
        if (++round_ >= 2) {
            report();
            return false;
        }
        scene_ = 0;
    }
    stage.requestLoad(scene_);
    framesInScene_ = 0;
    return true;
}

void SwitchBench::frameDone(double ms) {
    if (scene_ < 0) {
        framesInScene_ = kFramesPerScene;  // the start scene is not measured
        return;
    }
    if (framesInScene_ == 0)
        loadMs_ = ms;  // the frame at whose end the load happened
    else if (framesInScene_ == 1)
        firstMs_ = ms;
    else {
        gapMs_ = std::max(gapMs_, ms);
        steady_.push_back(ms);
    }
    ++framesInScene_;
}

void SwitchBench::finishScene(const stage::Stage& stage) {
    Row& r = rounds_[round_].emplace_back();
    r.scene = stage.sceneName();
    r.switchMs = loadMs_;
    r.worstFrameMs = std::max({loadMs_, firstMs_, gapMs_});
    if (!steady_.empty()) {
        std::nth_element(steady_.begin(), steady_.begin() + steady_.size() / 2, steady_.end());
        r.steadyMs = steady_[steady_.size() / 2];
    }
    steady_.clear();
    loadMs_ = firstMs_ = gapMs_ = 0;
}

void SwitchBench::report() const {
    const char* names[2] = {"cold", "warm"};
    for (int round = 0; round < 2; ++round) {
        double worstSwitch = 0, worstFrame = 0;
        for (const Row& r : rounds_[round]) {
            std::printf(
                "bench switches %s %-22s switch %6.1f ms  longest frame %6.1f ms  usual frame %5.1f ms\n",
                names[round], r.scene.c_str(), r.switchMs, r.worstFrameMs, r.steadyMs);
            worstSwitch = std::max(worstSwitch, r.switchMs);
            worstFrame = std::max(worstFrame, r.worstFrameMs);
        }
        std::printf("bench switches %s: slowest switch %.1f ms, longest frame %.1f ms (goal: 50 ms each)\n",
                    names[round], worstSwitch, worstFrame);
    }
}

}  // namespace app

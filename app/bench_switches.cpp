// --bench switches: each frame stepped and drawn as a window would, timed from the step to
// the finished picture. Cold and warm go through the build list with no time to prepare;
// rested walks the chains as a child does, resting in every scene so that the next one's
// pictures are made before it is loaded.
#include "app/bench_switches.h"

#include <algorithm>
#include <cstdio>

#include "stage/content/content.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

// The scenes in the order a child meets them: from the first, always on to a scene not
// seen yet, or else to one that still leads to such a scene (a meal back to the selection).
std::vector<int> ChainOrder(const stage::ContentLibrary& content, const stage::sdl::NextScenes& next) {
    std::vector<int> order{0};
    std::vector<bool> seen(size_t(content.sceneCount()), false);
    seen[0] = true;
    auto indexOf = [&](const std::string& name) { return content.indexOf(name); };
    auto leadsOn = [&](int scene) {
        for (const std::string& n : next(content.scene(scene)->name))
            if (int i = indexOf(n); i >= 0 && !seen[size_t(i)]) return true;
        return false;
    };
    while (order.size() < seen.size() * 3) {
        int pick = -1;
        const auto after = next(content.scene(order.back())->name);
        for (const std::string& n : after)
            if (int i = indexOf(n); i >= 0 && !seen[size_t(i)]) {
                pick = i;
                break;
            }
        for (size_t k = 0; pick < 0 && k < after.size(); ++k)
            if (int i = indexOf(after[k]); i >= 0 && leadsOn(i)) pick = i;
        if (pick < 0) break;
        seen[size_t(pick)] = true;
        order.push_back(pick);
    }
    return order;
}

}  // namespace

SwitchBench::SwitchBench(const stage::ContentLibrary& content, const stage::sdl::NextScenes& next) {
    for (int i = 0; i < content.sceneCount(); ++i) names_.push_back(content.scene(i)->name);
    for (Round r : {kCold, kWarm})
        for (int i = 0; i < content.sceneCount(); ++i) visits_.push_back({i, r, true});
    // The first scene of the walk comes from the last of the round before: not measured.
    bool first = true;
    for (int i : ChainOrder(content, next)) {
        visits_.push_back({i, kRested, !first});
        first = false;
    }
}

bool SwitchBench::prepares() const { return visit_ >= 0 && visits_[size_t(visit_)].round == kRested; }

bool SwitchBench::beforeStep(stage::Stage& stage) {
    if (framesInScene_ < kFramesPerScene) return true;
    if (prepares() && std::chrono::duration<double>(Clock::now() - loaded_).count() < kRestSeconds) return true;
    if (visit_ >= 0) finishVisit(stage);
    if (++visit_ >= int(visits_.size())) {
        report();
        return false;
    }
    aheadBeforeLoad_ = ahead_ - aheadVisitStart_;  // made during the visit that ends here
    aheadVisitStart_ = ahead_;
    stage.requestLoad(visits_[size_t(visit_)].scene);
    framesInScene_ = 0;
    return true;
}

void SwitchBench::frameDone(double ms, const stage::sdl::BackendStats& stats) {
    madeBefore_ = made_;
    made_ = stats.rasterised + stats.diskCacheHits;
    ahead_ = stats.madeAhead;
    if (visit_ < 0) {
        framesInScene_ = kFramesPerScene;  // the start scene is not measured
        return;
    }
    if (framesInScene_ == 0) {
        loadMs_ = ms;  // the frame at whose end the load happened
        loaded_ = Clock::now();
        madeAtSwitch_ = made_ - madeBefore_;
    } else if (framesInScene_ == 1) {
        firstMs_ = ms;
    } else {
        gapMs_ = std::max(gapMs_, ms);
        steady_.push_back(ms);
    }
    ++framesInScene_;
}

void SwitchBench::finishVisit(const stage::Stage& stage) {
    const Visit& v = visits_[size_t(visit_)];
    if (v.measured) {
        Row& r = rows_[v.round].emplace_back();
        r.scene = stage.sceneName();
        r.from = visit_ > 0 ? names_[size_t(visits_[size_t(visit_ - 1)].scene)] : "";
        r.switchMs = loadMs_;
        r.worstFrameMs = std::max({loadMs_, firstMs_, gapMs_});
        r.madeAtSwitch = madeAtSwitch_;
        r.madeAhead = aheadBeforeLoad_;
        if (!steady_.empty()) {
            std::nth_element(steady_.begin(), steady_.begin() + steady_.size() / 2, steady_.end());
            r.steadyMs = steady_[steady_.size() / 2];
        }
    }
    steady_.clear();
    loadMs_ = firstMs_ = gapMs_ = 0;
}

void SwitchBench::report() const {
    struct {
        const char* name;
        const char* work;
        double goal;
    } const rounds[kRounds] = {
        {"cold", "an empty picture cache, nothing prepared: rasterise, make the textures, build, draw", 50},
        {"warm", "every picture on disk, nothing prepared: read back, make the textures, build, draw", 30},
        {"rested", "in chain order after a rest in the scene before: build and draw what was prepared", 30},
    };
    for (int round = 0; round < kRounds; ++round) {
        std::printf("bench switches %s: %s\n", rounds[round].name, rounds[round].work);
        const Row* slowest = nullptr;
        double worstFrame = 0;
        for (const Row& r : rows_[round]) {
            const std::string scene = round == kRested ? r.scene + " (from " + r.from + ")" : r.scene;
            std::printf("bench switches %s %-36s switch %6.1f ms  longest frame %6.1f ms  usual frame %5.1f ms  "
                        "pictures made at the switch %2llu",
                        rounds[round].name, scene.c_str(), r.switchMs, r.worstFrameMs, r.steadyMs,
                        (unsigned long long)r.madeAtSwitch);
            if (round == kRested) std::printf(", ahead %2llu", (unsigned long long)r.madeAhead);
            std::printf("\n");
            if (!slowest || r.switchMs > slowest->switchMs) slowest = &r;
            worstFrame = std::max(worstFrame, r.worstFrameMs);
        }
        if (slowest)
            std::printf("bench switches %s: slowest switch %.1f ms (%s), longest frame %.1f ms (goal: %.0f ms)\n",
                        rounds[round].name, slowest->switchMs, slowest->scene.c_str(), worstFrame,
                        rounds[round].goal);
    }
}

}  // namespace app

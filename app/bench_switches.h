// --bench switches: loads scenes in turn and times the frames, in three rounds: cold (an
// empty picture cache, nothing prepared), warm (every picture on disk, nothing prepared)
// and rested (in chain order, after a rest in the scene before, as a child plays).
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "stage/core/stage.h"
#include "stage/sdl/backend.h"

namespace app {

class SwitchBench {
public:
    static constexpr int kFramesPerScene = 40;
    static constexpr double kRestSeconds = 2;
    // `next`: the scenes that may follow a scene, likeliest first (the chains).
    SwitchBench(const stage::ContentLibrary& content, const stage::sdl::NextScenes& next);
    // Before each step: asks for the next scene when this one has had its frames; false
    // when every round is done (the report is printed then).
    bool beforeStep(stage::Stage& stage);
    // Whether the window may make the next scene's pictures while this one rests.
    bool prepares() const;
    // Step, sound and drawing of the frame just finished, and what the backend made so far.
    void frameDone(double ms, const stage::sdl::BackendStats& stats);

private:
    enum Round { kCold, kWarm, kRested, kRounds };
    struct Visit {
        int scene = 0;
        Round round = kCold;
        bool measured = true;
    };
    struct Row {
        std::string scene, from;
        double switchMs = 0;      // the frame that loaded it and drew it first
        double worstFrameMs = 0;  // the longest frame from the load on
        double steadyMs = 0;      // the median frame once it has settled
        uint64_t madeAtSwitch = 0;  // pictures rasterised or read back in the switch frame
        uint64_t madeAhead = 0;     // textures made while the scene before rested
    };
    void finishVisit(const stage::Stage& stage);
    void report() const;

    std::vector<Visit> visits_;
    std::vector<std::string> names_;
    int visit_ = -1, framesInScene_ = 0;
    std::chrono::steady_clock::time_point loaded_;
    double loadMs_ = 0, firstMs_ = 0, gapMs_ = 0;
    uint64_t made_ = 0, madeBefore_ = 0, madeAtSwitch_ = 0;
    uint64_t ahead_ = 0, aheadVisitStart_ = 0, aheadBeforeLoad_ = 0;
    std::vector<double> steady_;
    std::vector<Row> rows_[kRounds];
};

}  // namespace app

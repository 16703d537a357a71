// --bench switches: loads every scene of the build list in turn and times the frames.
#pragma once

#include <string>
#include <vector>

#include "stage/core/stage.h"

namespace app {

class SwitchBench {
public:
    static constexpr int kFramesPerScene = 40;
    explicit SwitchBench(int scenes);
    // Before each step: asks for the next scene when this one has had its frames; false
    // when both rounds are done (the report is printed then).
    bool beforeStep(stage::Stage& stage);
    void frameDone(double ms);  // step, sound and drawing of the frame just finished

private:
    struct Row {
        std::string scene;
        double switchMs = 0;      // the frame that loaded it and drew it first
        double worstFrameMs = 0;  // the longest frame from the load on
        double steadyMs = 0;      // the median frame once it has settled
    };
    void finishScene(const stage::Stage& stage);
    void report() const;

    int scenes_;
    int scene_ = -1, round_ = 0, framesInScene_ = 0;
    double loadMs_ = 0, firstMs_ = 0, gapMs_ = 0;
    std::vector<double> steady_;
    std::vector<Row> rounds_[2];
};

}  // namespace app

// The grown-ups' gate as the tests meet it: through its public face only, in one place, so
// the tests go on working whichever gate stands in the game.
#pragma once

#include "stage/core/runner.h"
#include "stage/overlays/parental_gate.h"

namespace testing_support {

inline bool GateShowing(stage::Runner& runner) { return runner.stage().gate().showing(); }

// Answers the gate that is showing as a grown-up would; false when none shows.
inline bool AnswerGate(stage::Runner& runner) { return runner.passGate(); }

// Turns the gate away with the back key, as a child who cannot answer would; false when none shows.
inline bool RefuseGate(stage::Runner& runner) {
    if (!GateShowing(runner)) return false;
    runner.holdBack(true);
    runner.step();
    runner.holdBack(false);
    runner.steps(2);
    return !GateShowing(runner);
}

}  // namespace testing_support

// The run-wide record that carries the decoration choice from the decoration scene to
// the eating scene, and the bite flag that the rate call-out drives.
#pragma once

#include <optional>
#include <string>

namespace game {

class GameManager {
public:
    // The one instance of the run, made on first use.
    static GameManager& Instance();
    // Forgets everything, as a new run of the program would (tests run many in one process).
    static void Reset();

    bool b_isRateCall = false;  // bites leave marks only while this is true
    // The decoration choice: sprite names, or none when nothing was picked.
    std::optional<std::string> eye, lolipop, sprinkl, sauce;

    void ClearDecoration() { eye.reset(); lolipop.reset(); sprinkl.reset(); sauce.reset(); }
    std::string Json() const;  // for state dumps
};

}  // namespace game

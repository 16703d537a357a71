// The grown-ups' gate. Nothing takes the child out of the game without it: every address
// the game opens (rate, store, privacy, more games, an advert's click) is held here until
// a grown-up answers a sum written in words — "seven plus five" — by tapping one of four
// numbers. A child who cannot read yet cannot pass it, and a guess closes the gate.
// Passing opens the address; a wrong answer, the close button or the back key go back to
// the game with nothing opened. While the gate shows, the scene holds still.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "stage/overlays/overlay.h"
#include "stage/motion/simulate.h"

namespace stage {

class ParentalGate final : public Overlay {
public:
    static constexpr const char* kRoot = "ParentalGate";

    // Shows the gate for `address`. While it shows, another ask is refused (logged).
    void ask(Stage& stage, std::string address);
    // The same; passing opens `address` if not empty, then calls `onPass`.
    void ask(Stage& stage, std::string address, std::function<void(Stage&)> onPass);
    bool showing() const { return bool(root_); }
    // Which answer button ("answer1".."answer4") holds the sum, while the gate shows.
    int rightAnswer() const { return right_; }
    const std::string& question() const { return question_; }
    // The questions follow from the seed: tests and replays know them, a window run
    // seeds from the clock.
    void reseed(uint64_t seed) { rng_.reseed(seed); }

    void frame(Stage& stage, double dt) override;
    bool holdsScene() const override { return showing(); }

private:
    void close(Stage& stage, const char* why);
    Rng rng_{0x6a7e};
    ObjectId root_, close_;
    std::array<ObjectId, 4> answers_{};
    int right_ = 0;
    std::string address_, question_;
    std::function<void(Stage&)> onPass_;
    overlay::TapTracker taps_;
};

}  // namespace stage

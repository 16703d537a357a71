// The grown-ups' gate. Nothing takes the child out of the game without it: every address
// the game opens (rate, store, privacy, more games, an advert's click) and the grown-ups'
// own corner is held here until a grown-up reads three numbers written in words —
// "seven, two, five" — and taps them in that order on a keypad of 0 to 9 whose keys are
// shuffled at every opening. Any wrong key closes the gate, and after a wrong answer it
// rests for a while before it asks again. The close button, the back key and a tap beside
// the panel go back to the game with nothing opened. While the gate shows, the scene holds
// still. The words are written in the system's language where we have it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "stage/overlays/overlay.h"
#include "stage/motion/simulate.h"

namespace stage {

class ParentalGate final : public Overlay {
public:
    static constexpr const char* kRoot = "ParentalGate";
    static constexpr size_t kDigits = 3;
    // After a wrong key the gate refuses to ask again for this long (seconds of game time),
    // so a tapping child cannot throw guesses at it one after another.
    static constexpr double kRestAfterWrong = 10;

    // Shows the gate for `address`; passing opens it. While it shows, or while it rests
    // after a wrong answer, another ask is refused (logged).
    void ask(Stage& stage, std::string address);
    // The same, and once the gate has passed (and `address`, when not empty, was opened),
    // `onPass` runs. A gate that is closed or answered wrongly calls nothing.
    void ask(Stage& stage, std::string address, std::function<void(Stage&)> onPass);
    bool showing() const { return bool(root_); }
    bool resting(const Stage& stage) const;
    // The numbers to tap, in order, and how many of them are tapped already.
    const std::array<int, kDigits>& answer() const { return answer_; }
    size_t tappedSoFar() const { return typed_; }
    // The numbers as the grown-up reads them ("seven, two, five").
    const std::string& question() const { return question_; }
    // The key object that shows `digit`, while the gate shows ("ParentalGate/key7").
    static std::string keyPath(int digit);
    // The questions and the keypad follow from the seed: tests and replays know them, a
    // window run seeds from the clock.
    void reseed(uint64_t seed) { rng_.reseed(seed); }

    void frame(Stage& stage, double dt) override;
    bool holdsScene() const override { return showing(); }

private:
    void close(Stage& stage, const char* why);
    void build(Stage& stage, std::string_view language);
    void showTyped(Stage& stage);
    Rng rng_{0x6a7e};
    ObjectId root_, close_, panel_, dim_, typedLabel_;
    std::array<ObjectId, 10> keys_{};  // keys_[d] shows the digit d
    std::array<int, kDigits> answer_{};
    size_t typed_ = 0;
    double restUntil_ = -1;
    std::string address_, question_;
    std::function<void(Stage&)> onPass_;
    overlay::TapTracker taps_;
};

// The language part of a system locale ("de_DE.UTF-8" -> "de"), lower case.
std::string LanguageOf(std::string_view locale);

}  // namespace stage

// The monkey: random taps, drags, holds and back presses, for soak runs under the
// sanitizers. Half of its touches aim at something that takes touches, so it gets on
// in the scenes instead of tapping the background all day.
#pragma once

#include <cstdint>
#include <random>
#include <set>
#include <string>

#include "stage/core/stage.h"

namespace app {

class Monkey {
public:
    explicit Monkey(uint64_t seed) : rng_(seed) {}

    // The input for the next frame on a screen of `screen` pixels.
    stage::InputFrame next(const stage::Stage& stage, stage::Vec2 screen);

    // "monkey: 120 taps, 30 drags, 12 holds, 3 back presses; scenes: jelly, Scene1"
    std::string summary() const;

private:
    enum class Kind { Idle, Tap, Drag, Hold, Back };
    void begin(const stage::Stage& stage, stage::Vec2 screen);
    stage::Vec2 pickPoint(const stage::Stage& stage, stage::Vec2 screen);
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

    std::mt19937_64 rng_;
    Kind kind_ = Kind::Idle;
    int framesLeft_ = 0, framesTotal_ = 0;
    stage::Vec2 from_, to_;
    int taps_ = 0, drags_ = 0, holds_ = 0, backs_ = 0;
    std::set<std::string> scenes_;
};

}  // namespace app

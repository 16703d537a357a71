// The monkey: random taps, drags, holds and back presses, for soak runs under the
// sanitizers. Half of its touches aim at something that takes touches, so it gets on
// in the scenes instead of tapping the background all day. It says what it reached:
// scenes, buttons, panels, the grown-ups' gate and adverts.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "stage/core/stage.h"

namespace stage {
class Logger;
}

namespace app {

class Monkey {
public:
    explicit Monkey(uint64_t seed) : rng_(seed), adverts_(std::make_shared<std::set<std::string>>()) {}

    // Adverts are seen in the log ("ads: showing ..."), as a reader of the log sees them.
    void watch(stage::Logger& log);

    // The input for the next frame on a screen of `screen` pixels.
    stage::InputFrame next(const stage::Stage& stage, stage::Vec2 screen);

    // "monkey: 120 taps, 30 drags, 12 holds, 3 back presses; scenes: jelly, Scene1"
    std::string summary() const;
    // "monkey covered: scenes 9, buttons 31, panels 1 (Scene1:exitPanel), gate 2, adverts 1 (banner)":
    // different scenes entered, different buttons fired, different panels opened, gate
    // openings, kinds of advert shown.
    std::string coverage() const;

private:
    enum class Kind { Idle, Tap, Drag, Hold, Back };
    void begin(const stage::Stage& stage, stage::Vec2 screen);
    void look(const stage::Stage& stage);
    stage::Vec2 pickPoint(const stage::Stage& stage, stage::Vec2 screen);
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

    std::mt19937_64 rng_;
    Kind kind_ = Kind::Idle;
    int framesLeft_ = 0, framesTotal_ = 0;
    stage::Vec2 from_, to_;
    int taps_ = 0, drags_ = 0, holds_ = 0, backs_ = 0;
    std::set<std::string> scenes_, buttons_, panels_, openPanels_;
    uint64_t buttonsSeen_ = 0;
    bool gateShowing_ = false;
    int gateOpened_ = 0;
    uint64_t looks_ = 0;
    // Shared with the log's sink, which may outlive the monkey.
    std::shared_ptr<std::set<std::string>> adverts_;
};

}  // namespace app

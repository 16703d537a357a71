#include "stage/overlays/parental_gate.h"

#include <algorithm>

#include "stage/core/stage.h"

namespace stage {

namespace {

constexpr const char* kWords[] = {"zero", "one", "two",   "three", "four",
                                  "five", "six", "seven", "eight", "nine"};

}  // namespace

void ParentalGate::ask(Stage& stage, std::string address) {
    if (showing()) {
        stage.log().info("gate: already asking; not opening " + address);
        return;
    }
    // Two numbers of 3..9 whose sum is 10 or more: beyond counting on fingers.
    const int a = 3 + int(rng_.next() % 7);
    const int low = std::max(10 - a, 3);
    const int b = low + int(rng_.next() % uint64_t(10 - low));
    const int sum = a + b;
    std::array<int, 4> choices{sum, sum + 1, sum - 1, sum + 2};
    for (int i = 3; i > 0; --i) std::swap(choices[size_t(i)], choices[rng_.next() % uint64_t(i + 1)]);

    address_ = std::move(address);
    question_ = std::string("What is ") + kWords[a] + " plus " + kWords[b] + "?";
    root_ = overlay::MakeRoot(stage, kRoot);
    overlay::MakeDim(stage, root_, 0);
    overlay::MakePicture(stage, root_, "gatePanel", "ads/gate_panel", {0, 0, 0}, {1, 1}, 1);
    overlay::MakeLabel(stage, root_, "gateTitle", "For grown-ups", {0, 2.2f, 0}, 0.45f, 2);
    overlay::MakeLabel(stage, root_, "gateQuestion", question_, {0, 1.1f, 0}, 0.55f, 2);
    for (size_t i = 0; i < answers_.size(); ++i) {
        const float x = -2.7f + 1.8f * float(i);
        answers_[i] = overlay::MakeButton(stage, root_, "answer" + std::to_string(i + 1), "ads/gate_answer",
                                          {x, -1.0f, 0}, {1, 1}, 2, {1.5f, 1.5f});
        overlay::MakeLabel(stage, answers_[i], "number", std::to_string(choices[i]), {0, 0, 0}, 0.7f, 3);
        if (choices[i] == sum) right_ = int(i) + 1;
    }
    close_ = overlay::MakeButton(stage, root_, "gateClose", "ads/close", {3.55f, 2.55f, 0}, {0.8f, 0.8f}, 3,
                                 {1, 1});
    taps_.reset();
    stage.log().info("gate: asking before opening " + address_);
}

void ParentalGate::ask(Stage& stage, std::string address, std::function<void(Stage&)> onPass) {
    const bool busy = showing();
    ask(stage, std::move(address));
    if (!busy) onPass_ = std::move(onPass);
}

void ParentalGate::frame(Stage& stage, double) {
    if (!showing()) return;
    if (stage.input().backReleased) return close(stage, "closed");
    const ObjectId tapped = taps_.tapped(stage, close_, answers_[0], answers_[1], answers_[2], answers_[3]);
    if (!tapped) return;
    if (tapped == close_) return close(stage, "closed");
    if (tapped != answers_[size_t(right_ - 1)]) return close(stage, "not passed");
    const std::string address = address_;
    auto then = std::move(onPass_);
    close(stage, "passed");
    if (!address.empty()) stage.services().OpenUrl(address);
    if (then) then(stage);
}

void ParentalGate::close(Stage& stage, const char* why) {
    stage.log().info(std::string("gate: ") + why +
                     (std::string_view(why) == "passed" ? "" : ", nothing opened"));
    stage.destroy(root_);
    root_ = close_ = {};
    answers_ = {};
    right_ = 0;
    address_.clear();
    onPass_ = nullptr;
}

}  // namespace stage

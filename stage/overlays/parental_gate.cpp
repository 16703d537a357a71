#include "stage/overlays/parental_gate.h"

#include <algorithm>
#include <cctype>

#include "stage/core/stage.h"

namespace stage {

// How likely a child who cannot read gets through one opening.
//
// The three numbers are drawn on their own, each of 0..9 with the same chance, repeats
// allowed, so there are 1000 questions; they are shown only as words. Without reading the
// words nothing on the screen tells the right key: the keypad is shuffled at every opening,
// so where a key stood last time says nothing either. Whatever keys a child taps, the
// first three key taps match the question with a chance of (1/10)^3 = 1/1000, and the
// first wrong key ends the opening: there is no second guess at the same question. That is
// the bound for a child who only ever hits keys.
//
// A child tapping anywhere does far worse: a tap beside the panel or on the close button
// closes the gate, a tap on the panel between the keys is let be. On the narrowest screen
// (4:3, 13.3 x 10 world units) the ten keys cover 14.4 units, the panel 63.5, so of the
// taps that decide something about 14.4 / (14.4 + 70) = 0.17 land on a key, and a random
// tapper passes with about (0.17 / 10)^3 = 5e-6 per opening. After a wrong key the gate
// will not ask again for ten seconds.
namespace {

struct GateWords {
    const char* language;
    const char* title;
    const char* prompt;
    std::array<const char*, 10> digits;
};

// The first row is the one for every language we do not have.
constexpr GateWords kGateWords[] = {
    {"en", "For grown-ups", "Tap these numbers in order:",
     {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"}},
    {"de", "Für Erwachsene", "Tippen Sie der Reihe nach:",
     {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"}},
    {"fr", "Pour les adultes", "Touchez dans l'ordre :",
     {"zéro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"}},
    {"es", "Para adultos", "Toque en este orden:",
     {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"}},
    {"it", "Per gli adulti", "Tocca in questo ordine:",
     {"zero", "uno", "due", "tre", "quattro", "cinque", "sei", "sette", "otto", "nove"}},
};

const GateWords& WordsFor(std::string_view language) {
    for (const GateWords& w : kGateWords)
        if (language == w.language) return w;
    return kGateWords[0];
}

// Keys of 1.2 world units (86 px at 720p) in two rows of five, far enough apart that a
// grown-up's finger finds the one it means.
constexpr float kKeyScale = 0.8f, kKeyArt = 1.5f, kKeyStep = 1.45f;
constexpr float kKeyRows[] = {-0.1f, -1.5f};
constexpr Vec2 kPanelScale{1.15f, 1.15f}, kPanelArt{8, 6};
// The close button is 1.1 units drawn (79 px at 720p) and takes taps over 1.32 units.
constexpr float kCloseScale = 1.1f, kCloseTouch = 1.2f;

}  // namespace

std::string LanguageOf(std::string_view locale) {
    std::string language;
    for (char c : locale) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        language += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return language;
}

std::string ParentalGate::keyPath(int digit) { return std::string(kRoot) + "/key" + std::to_string(digit); }

bool ParentalGate::resting(const Stage& stage) const { return stage.time() < restUntil_; }

void ParentalGate::ask(Stage& stage, std::string address) { ask(stage, std::move(address), nullptr); }

void ParentalGate::ask(Stage& stage, std::string address, std::function<void(Stage&)> onPass) {
    const std::string what = address.empty() ? "the grown-ups' corner" : address;
    if (showing()) {
        stage.log().info("gate: already asking; not opening " + what);
        return;
    }
    if (resting(stage)) {
        stage.log().info("gate: resting after a wrong answer; not opening " + what);
        return;
    }
    for (int& d : answer_) d = int(rng_.next() % 10);
    typed_ = 0;
    address_ = std::move(address);
    onPass_ = std::move(onPass);
    build(stage, LanguageOf(stage.services().Language()));
    taps_.reset();
    stage.log().info("gate: asking before opening " + what);
}

void ParentalGate::build(Stage& stage, std::string_view language) {
    const GateWords& words = WordsFor(language);
    question_.clear();
    for (size_t i = 0; i < kDigits; ++i) question_ += std::string(i ? ", " : "") + words.digits[size_t(answer_[i])];

    root_ = overlay::MakeRoot(stage, kRoot);
    dim_ = overlay::MakeDim(stage, root_, 0);
    // The dim and the panel take taps too: beside the panel closes, on it is let be.
    TouchArea beside;
    beside.size = {1, 1};
    beside.layer = std::string(overlay::kLayer);
    stage.object(dim_)->touch = beside;
    panel_ = overlay::MakeButton(stage, root_, "gatePanel", "ads/gate_panel", {0, 0, 0}, kPanelScale, 1, kPanelArt);
    overlay::MakeLabel(stage, root_, "gateTitle", words.title, {0, 2.6f, 0}, 0.45f, 2);
    overlay::MakeLabel(stage, root_, "gatePrompt", words.prompt, {0, 1.8f, 0}, 0.4f, 2);
    overlay::MakeLabel(stage, root_, "gateQuestion", question_, {0, 1.05f, 0}, 0.6f, 2);
    typedLabel_ = overlay::MakeLabel(stage, root_, "gateTyped", "", {0, -2.5f, 0}, 0.45f, 2);

    std::array<int, 10> place{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (size_t i = place.size() - 1; i > 0; --i) std::swap(place[i], place[rng_.next() % (i + 1)]);
    for (int d = 0; d < 10; ++d) {
        const int at = place[size_t(d)];
        const Vec3 pos{kKeyStep * float(at % 5 - 2), kKeyRows[at / 5], 0};
        keys_[size_t(d)] = overlay::MakeButton(stage, root_, "key" + std::to_string(d), "ads/gate_answer", pos,
                                               {kKeyScale, kKeyScale}, 2, {kKeyArt, kKeyArt});
        overlay::MakeLabel(stage, keys_[size_t(d)], "number", std::to_string(d), {0, 0, 0}, 0.85f, 3);
    }
    const Vec2 corner{kPanelArt.x * kPanelScale.x / 2 - 0.25f, kPanelArt.y * kPanelScale.y / 2 - 0.25f};
    close_ = overlay::MakeButton(stage, root_, "gateClose", "ads/close", {corner.x, corner.y, 0},
                                 {kCloseScale, kCloseScale}, 3, {kCloseTouch, kCloseTouch});
    showTyped(stage);
}

void ParentalGate::showTyped(Stage& stage) {
    std::string line;
    for (size_t i = 0; i < kDigits; ++i)
        line += std::string(i ? "  " : "") + (i < typed_ ? std::to_string(answer_[i]) : std::string("_"));
    if (Object* o = stage.object(typedLabel_)) o->text->text = line;
}

void ParentalGate::frame(Stage& stage, double) {
    if (!showing()) return;
    if (stage.input().backReleased) return close(stage, "closed");
    std::array<ObjectId, 13> candidates{};
    candidates[0] = close_;
    std::copy(keys_.begin(), keys_.end(), candidates.begin() + 1);
    candidates[11] = panel_;
    candidates[12] = dim_;
    const ObjectId tapped = taps_.tapped(stage, std::span<const ObjectId>(candidates));
    if (!tapped || tapped == panel_) return;
    if (tapped == close_ || tapped == dim_) return close(stage, "closed");
    if (tapped != keys_[size_t(answer_[typed_])]) {
        restUntil_ = stage.time() + kRestAfterWrong;
        return close(stage, "not passed");
    }
    if (++typed_ < kDigits) return showTyped(stage);
    const std::string address = address_;
    auto onPass = std::move(onPass_);
    close(stage, "passed");
    if (!address.empty()) stage.services().OpenUrl(address);
    if (onPass) onPass(stage);
}

void ParentalGate::close(Stage& stage, const char* why) {
    stage.log().info(std::string("gate: ") + why +
                     (std::string_view(why) == "passed" ? "" : ", nothing opened"));
    stage.destroy(root_);
    root_ = close_ = panel_ = dim_ = typedLabel_ = {};
    keys_ = {};
    typed_ = 0;
    address_.clear();
    onPass_ = nullptr;
}

}  // namespace stage

// The easing curves. Every curve but Punch runs from exactly 0 to exactly 1; Punch is a
// shake that starts and ends at 0, so a punch tween returns to where it began.
#include "stage/motion/ease.h"

#include <array>
#include <cctype>
#include <cmath>
#include <numbers>

namespace stage {
namespace {

constexpr double kPi = std::numbers::pi;

// Four arcs of one parabola. As n is d squared, the first reaches 1 at t = 1/d; each later arc is
// centred on its low point and lifted so that it meets its neighbours at 1. The second, centred on
// 1.5/d, falls to 0.75 and is back at 1 by 2/d.
double outBounce(double t) {
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5 / d; return n * t * t + 0.75; }
    if (t < 2.5 / d) { t -= 2.25 / d; return n * t * t + 0.9375; }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

// The three shapes of a power curve.
double inPow(double t, int n) { return std::pow(t, n); }
// The in curve turned end for end: outPow(0.25, 2) is 1 - 0.75 * 0.75 = 0.4375.
double outPow(double t, int n) { return 1 - std::pow(1 - t, n); }
// The factor 2^(n-1) makes both halves meet at 0.5: for n = 3, 4 * 0.125 on the left and 1 - 1/2
// on the right.
double inOutPow(double t, int n) {
    return t < 0.5 ? std::pow(2, n - 1) * std::pow(t, n) : 1 - std::pow(-2 * t + 2, n) / 2;
}

// Indexed by the Ease value and searched to get one back, so the order must stay that of the enum.
constexpr std::array<std::string_view, 33> kEaseNames{
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InElastic", "OutElastic", "InOutElastic",
    "InBack", "OutBack", "InOutBack",
    "InBounce", "OutBounce", "InOutBounce",
    "Spring", "Punch",
};

// In NamedEaseType order, which differs from Ease: the sines follow the quints and linear is at
// 21.
constexpr std::array<std::string_view, kNamedEaseCount> kNamedEaseNames{
    "easeInQuad", "easeOutQuad", "easeInOutQuad",
    "easeInCubic", "easeOutCubic", "easeInOutCubic",
    "easeInQuart", "easeOutQuart", "easeInOutQuart",
    "easeInQuint", "easeOutQuint", "easeInOutQuint",
    "easeInSine", "easeOutSine", "easeInOutSine",
    "easeInExpo", "easeOutExpo", "easeInOutExpo",
    "easeInCirc", "easeOutCirc", "easeInOutCirc",
    "linear", "spring",
    "easeInBounce", "easeOutBounce", "easeInOutBounce",
    "easeInBack", "easeOutBack", "easeInOutBack",
    "easeInElastic", "easeOutElastic", "easeInOutElastic",
    "punch",
};

// Must match kNamedEaseNames entry for entry; a missing one would silently become Linear, the zero
// value.
constexpr std::array<Ease, kNamedEaseCount> kNamedEases{
    Ease::InQuad, Ease::OutQuad, Ease::InOutQuad,
    Ease::InCubic, Ease::OutCubic, Ease::InOutCubic,
    Ease::InQuart, Ease::OutQuart, Ease::InOutQuart,
    Ease::InQuint, Ease::OutQuint, Ease::InOutQuint,
    Ease::InSine, Ease::OutSine, Ease::InOutSine,
    Ease::InExpo, Ease::OutExpo, Ease::InOutExpo,
    Ease::InCirc, Ease::OutCirc, Ease::InOutCirc,
    Ease::Linear, Ease::Spring,
    Ease::InBounce, Ease::OutBounce, Ease::InOutBounce,
    Ease::InBack, Ease::OutBack, Ease::InOutBack,
    Ease::InElastic, Ease::OutElastic, Ease::InOutElastic,
    Ease::Punch,
};

// The bytes go through unsigned char because tolower is undefined for negative values other than
// EOF.
bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

double ApplyEase(Ease ease, double t) {
    // The ends are answered before the formulas, which do not all land on them: InExpo would give
    // 2^-10 at 0. This also keeps the circle curves' square roots off negative numbers. Between
    // the ends, the Back, Elastic and Spring curves may leave 0..1.
    if (t <= 0) return 0;
    if (t >= 1) return ease == Ease::Punch ? 0 : 1;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return inPow(t, 2);
    case Ease::OutQuad: return outPow(t, 2);
    case Ease::InOutQuad: return inOutPow(t, 2);
    case Ease::InCubic: return inPow(t, 3);
    case Ease::OutCubic: return outPow(t, 3);
    case Ease::InOutCubic: return inOutPow(t, 3);
    case Ease::InQuart: return inPow(t, 4);
    case Ease::OutQuart: return outPow(t, 4);
    case Ease::InOutQuart: return inOutPow(t, 4);
    case Ease::InQuint: return inPow(t, 5);
    case Ease::OutQuint: return outPow(t, 5);
    case Ease::InOutQuint: return inOutPow(t, 5);
    case Ease::InExpo: return std::pow(2, 10 * t - 10);
    case Ease::OutExpo: return 1 - std::pow(2, -10 * t);
    case Ease::InOutExpo:
        return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
        return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                       : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
    case Ease::InElastic: {
        constexpr double c = 2 * kPi / 3;
        // The 10.75 puts the sine at -1 when t = 1, so the swing, growing from almost nothing,
        // arrives at 1.
        return -std::pow(2, 10 * t - 10) * std::sin((10 * t - 10.75) * c);
    }
    case Ease::OutElastic: {
        constexpr double c = 2 * kPi / 3;
        return std::pow(2, -10 * t) * std::sin((10 * t - 0.75) * c) + 1;
    }
    case Ease::InOutElastic: {
        // A slower swing than the one-sided curves have; with 11.125 the sine is -1 at t = 0.5 and
        // both halves meet at 0.5.
        constexpr double c = 2 * kPi / 4.5;
        return t < 0.5 ? -(std::pow(2, 20 * t - 10) * std::sin((20 * t - 11.125) * c)) / 2
                       : std::pow(2, -20 * t + 10) * std::sin((20 * t - 11.125) * c) / 2 + 1;
    }
    case Ease::InBack: {
        // c3 - c1 is 1, so the curve ends at 1; c1 sets how far it first backs off, about 0.1
        // below 0.
        constexpr double c1 = 1.70158, c3 = c1 + 1;
        return c3 * t * t * t - c1 * t * t;
    }
    case Ease::OutBack: {
        constexpr double c1 = 1.70158, c3 = c1 + 1;
        return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
    }
    case Ease::InOutBack: {
        // The larger constant makes up for halving each side, so the dip and the overshoot stay
        // near 0.1.
        constexpr double c2 = 1.70158 * 1.525;
        return t < 0.5 ? (std::pow(2 * t, 2) * ((c2 + 1) * 2 * t - c2)) / 2
                       : (std::pow(2 * t - 2, 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    }
    case Ease::InBounce: return 1 - outBounce(1 - t);
    case Ease::OutBounce: return outBounce(t);
    case Ease::InOutBounce:
        return t < 0.5 ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    // The first overshoot is near t = 1/3, where the cosine is -1 and the value about 1.18.
    case Ease::Spring:
        // A damped swing about the end; the (1 - t) factor lands it on 1 exactly.
        return 1 - std::exp(-4 * t) * (1 - t) * std::cos(3 * kPi * t);
    case Ease::Punch:
        // Three shrinking shakes about the start, back to rest at the end.
        return (1 - t) * std::sin(6 * kPi * t);
    }
    // Reached only by a number cast to Ease that names no curve; it then runs linear.
    return t;
}

// Drops a leading "ease" in any case, so "easeOutQuad" is looked up as "OutQuad". The bare word
// "ease" is left whole and finds nothing.
std::optional<Ease> EaseFromName(std::string_view name) {
    if (name.size() > 4 && equalNoCase(name.substr(0, 4), "ease")) name.remove_prefix(4);
    for (size_t i = 0; i < kEaseNames.size(); ++i)
        if (equalNoCase(name, kEaseNames[i])) return static_cast<Ease>(i);
    return std::nullopt;
}

// Empty for a value outside the table; a negative one becomes a huge index and fails the same
// check.
std::string_view EaseName(Ease ease) {
    const auto i = static_cast<size_t>(ease);
    return i < kEaseNames.size() ? kEaseNames[i] : std::string_view{};
}

Ease ToEase(NamedEaseType type) {
    const auto i = static_cast<size_t>(type);
    return i < kNamedEases.size() ? kNamedEases[i] : Ease::Linear;
}

// Matches the whole name, prefix included: "OutQuad" finds nothing here, though EaseFromName takes
// it.
std::optional<NamedEaseType> NamedEaseFromName(std::string_view name) {
    for (size_t i = 0; i < kNamedEaseNames.size(); ++i)
        if (equalNoCase(name, kNamedEaseNames[i])) return static_cast<NamedEaseType>(i);
    return std::nullopt;
}

}  // namespace stage

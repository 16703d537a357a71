// Easing curves by their standard names, and the 33-entry ease table of the
// named-parameter tween.
#pragma once

#include <optional>
#include <string_view>

namespace stage {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
    Spring,  // overshoots and settles, ends exactly at 1
    Punch,   // a shake that starts and ends at 0 (offset curve, see NamedTween)
};

// Code-made tweens that set no ease use this one.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// t in [0,1] -> eased progress; every curve maps 0 to 0 and 1 to 1 (Punch maps both to 0).
double ApplyEase(Ease ease, double t);

// "Linear", "OutQuad", "InOutBack" ... (also accepts "easeOutQuad" / "linear").
std::optional<Ease> EaseFromName(std::string_view name);
std::string_view EaseName(Ease ease);

// The named-parameter tween's ease table, values 0..32 in this order:
// easeInQuad .. easeInOutQuint, easeInSine .. easeInOutSine, easeInExpo .., easeInCirc ..,
// linear (21), spring, easeInBounce .., easeInBack .., easeInElastic .., punch.
enum class NamedEaseType : int {
    easeInQuad, easeOutQuad, easeInOutQuad,
    easeInCubic, easeOutCubic, easeInOutCubic,
    easeInQuart, easeOutQuart, easeInOutQuart,
    easeInQuint, easeOutQuint, easeInOutQuint,
    easeInSine, easeOutSine, easeInOutSine,
    easeInExpo, easeOutExpo, easeInOutExpo,
    easeInCirc, easeOutCirc, easeInOutCirc,
    linear, spring,
    easeInBounce, easeOutBounce, easeInOutBounce,
    easeInBack, easeOutBack, easeInOutBack,
    easeInElastic, easeOutElastic, easeInOutElastic,
    punch,
};
inline constexpr int kNamedEaseCount = 33;
Ease ToEase(NamedEaseType type);
std::optional<NamedEaseType> NamedEaseFromName(std::string_view name);

enum class NamedLoopType : int { none = 0, loop = 1, pingPong = 2 };

}  // namespace stage

// The banner network's wrapper. Only the run-wide settings that the advert set-up fills
// live here for now; the banner and its interstitial come with the wrapper itself.
#pragma once

#include <cstdint>
#include <string>

#include "stage/script.h"

namespace game {

enum class BannerPosition : int32_t { Bottom, Top, TopLeft, TopRight, BottomLeft, BottomRight, Center };
enum class BannerSize : int32_t { Banner, SmartBanner, MediumRectangle, IABBanner, Leaderboard };

class BannerAds : public stage::Script {
public:
    static inline std::string bannerID;
    static inline std::string interstitialID;
    static inline BannerSize bannerSize = BannerSize::Banner;
    static inline BannerPosition bannerPosition = BannerPosition::Bottom;
};

}  // namespace game

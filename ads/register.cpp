/*
 * Makes the advert scripts known to the registry by name and puts their run-wide state back to its
 * starting values.
 */
#include "ads/ads_ids.h"
#include "ads/banner_ads.h"
#include "ads/full_screen_generic.h"
#include "ads/rewarded.h"
#include "flow/game.h"
#include "stage/core/script.h"

namespace game {

void RegisterAdsScripts(stage::ScriptRegistry& registry) {
    registry.add<AdsIds>("AdsIds");
    registry.add<BannerAds>("BannerAds");
    registry.add<ShowAds>("ShowAds");
    registry.add<FullScreenGeneric>("FullScreenGeneric");
    registry.add<WatchVideoCaller>("WatchVideoCaller");
    registry.add<WatchVideo>("WatchVideo");
    registry.add<Data>("Data");
}

void ResetAdsRunState() {
    BannerAds::Reset();
    FullScreenGeneric::firstTimeOnMainMenu = true;
    // Left true, this would make the next run's first WatchVideo destroy itself as a spare; the
    // same goes for Data.
    WatchVideo::made = false;
    Data::made = false;
}

}  // namespace game

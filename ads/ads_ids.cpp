/*
 * Copies authored advert identifiers and outside addresses into statics shared by the whole run.
 * Awake fills them and Reset empties them again. BannerAds::Start reads the identifiers and
 * layout, so the copy has to come first.
 */
#include "ads/ads_ids.h"

#include "stage/adverts/ads.h"
#include "stage/core/stage.h"

namespace game {

std::string StorePageAddress(std::string_view appIdentifier) {
    std::string web =
        AdsIds::storeWeb.empty() ? std::string(AdsIds::kDefaultStoreWebAddress) : AdsIds::storeWeb;
    return web + "/store/apps/details?id=" + std::string(appIdentifier);
}

std::string OwnStorePage(const stage::Ops& ops) {
    return AdsIds::appId.empty() ? StorePageAddress(ops.AppIdentifier()) : AdsIds::appId;
}

void AdsIds::Awake() {
    // An empty address leaves storeWeb as it was. This comes before appId is built, because
    // StorePageAddress reads storeWeb.
    if (!storeWebAddress.empty()) storeWeb = storeWebAddress;
    PrivacyPolicy = myprivacypolicy;
    BannerAds::bannerPosition = bannerPosition;
    BannerAds::bannerSize = bannerSize;
    if (stage::AdServices* ads = stage().ads()) ads->videoNetwork().InitVideoAds(videoGameId, false);
    BannerAds::bannerID = bannerAdsBanner;
    BannerAds::interstitialID = bannerAdsInterstitial;
    // Built once here: a later change of storeWeb does not reach appId.
    appId = StorePageAddress(AppIdentifier());
    moreGames = moreGamesStore;
}

void AdsIds::Reset() {
    appId.clear();
    PrivacyPolicy.clear();
    moreGames.clear();
    storeWeb.clear();
    BannerAds::bannerID.clear();
    BannerAds::interstitialID.clear();
    BannerAds::bannerSize = BannerSize::Banner;
    BannerAds::bannerPosition = BannerPosition::Bottom;
}

}  // namespace game

// The one place where the advert identifiers and the game's outside addresses are set:
// an object in the main menu carries them, and its wake copies them where the rest of
// the game reads them.
#pragma once

#include <string>
#include <string_view>

#include "ads/banner_ads.h"
#include "stage/core/script.h"

namespace game {

// The store page of an application: the store's web address, the details path and its id.
std::string StorePageAddress(std::string_view appIdentifier);
// The game's own store page: the copy the last AdsIds made, or, in a run that has not met
// one yet (it began in a stage scene), the page for this application.
std::string OwnStorePage(const stage::Ops& ops);

class AdsIds : public stage::Script {
public:
    // authored, in this order
    BannerPosition bannerPosition = BannerPosition::Bottom;
    BannerSize bannerSize = BannerSize::Banner;
    std::string fullscreenId;
    std::string fullscreenSignature;
    std::string bannerAdsBanner;
    std::string bannerAdsInterstitial;
    std::string videoGameId;
    std::string myprivacypolicy;
    std::string moreGamesStore;
    std::string storeWebAddress;  // empty: the default store

    // run-wide: empty until the first AdsIds wakes; the last one to wake wins
    static inline std::string appId;
    static inline std::string PrivacyPolicy;
    static inline std::string moreGames;
    static inline std::string storeWeb;  // the store's web address in use

    // The build's setting (SWEETLAB_STORE_WEB_ADDRESS); content may name another store.
    static constexpr std::string_view kDefaultStoreWebAddress = SWEETLAB_STORE_WEB_ADDRESS;

    void Awake() override;

    // Forgets the copied addresses, as a new run would.
    static void Reset();

    static void Describe(stage::ScriptClass<AdsIds>& c) {
        c.field("bannerPosition", &AdsIds::bannerPosition)
            .field("bannerSize", &AdsIds::bannerSize)
            .field("fullscreenId", &AdsIds::fullscreenId)
            .field("fullscreenSignature", &AdsIds::fullscreenSignature)
            .field("bannerAdsBanner", &AdsIds::bannerAdsBanner)
            .field("bannerAdsInterstitial", &AdsIds::bannerAdsInterstitial)
            .field("videoGameId", &AdsIds::videoGameId)
            .field("myprivacypolicy", &AdsIds::myprivacypolicy)
            .field("moreGamesStore", &AdsIds::moreGamesStore)
            .field("storeWebAddress", &AdsIds::storeWebAddress);
    }
};

}  // namespace game

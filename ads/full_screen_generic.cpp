/*
 * Walks the list of attempts for the object's call type until one of them ends the walk. Awake
 * asks for loads ahead of time, so that a later OnEnable can find a location ready. In attempt,
 * true stops the walk and false passes the turn to the next service.
 */
#include "ads/full_screen_generic.h"

#include "ads/banner_ads.h"
#include "stage/core/stage.h"

namespace game {

const CallRule* RuleOf(CallType type) {
    for (const CallRule& r : kCallRules)
        if (r.type == type) return &r;
    return nullptr;
}

void FullScreenGeneric::Awake() {
    stage::InterstitialNetwork& net = AdNetworks(stage()).interstitialNetwork();
    for (std::string_view location : kTriggerLocations)
        if (!net.InterstitialReadyAt(location)) net.LoadInterstitialAt(location);
}

void FullScreenGeneric::OnEnable() {
    // The flag is shared by all triggers, but only one of type MainMenu uses it up.
    if (CallTypeName == CallType::MainMenu && firstTimeOnMainMenu) {
        firstTimeOnMainMenu = false;
        return;
    }
    const CallRule* rule = RuleOf(CallTypeName);
    if (!rule) return;
    // For acu with nothing ready, 'a' requests an interstitial, 'c' loads "Static", 'u' declines,
    // and no advert is shown.
    for (const Try& t : rule->tries)
        if (!t.service || attempt(t)) return;
}

bool FullScreenGeneric::attempt(const Try& t) {
    stage::AdServices& ads = AdNetworks(stage());
    switch (t.service) {
        case 'a':
            if (!BannerAds::IsInterstitialReady()) return false;
            BannerAds::ShowInterstitial();
            return true;
        case 'c': {
            stage::InterstitialNetwork& net = ads.interstitialNetwork();
            if (net.InterstitialReadyAt(t.location)) {
                net.ShowInterstitialAt(t.location);
                return true;
            }
            if (!t.loadWhenNotReady) return true;  // without a load request the chain ends here
            net.LoadInterstitialAt(t.location);
            return false;
        }
        case 'u':
            if (!ads.videoNetwork().VideoReady()) return false;
            ads.videoNetwork().ShowVideo();
            return true;
    }
    return true;
}

}  // namespace game

#include "ads/ads_ids.h"
#include "flow/game.h"
#include "stage/script.h"

namespace game {

void RegisterAdsScripts(stage::ScriptRegistry& registry) {
    registry.add<AdsIds>("AdsIds");
}

}  // namespace game

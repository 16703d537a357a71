/*
 * Returns the state that outlives a scene to its start, rate counter included.
 */
#include "ads/ads_ids.h"
#include "flow/game.h"
#include "flow/game_manager.h"
#include "flow/rate.h"

namespace game {

void ResetRunState() {
    GameManager::Reset();
    RateUs::counter = 1;
    AdsIds::Reset();
    ResetAdsRunState();
    ResetWidgetRunState();
}

}  // namespace game

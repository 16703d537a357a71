/*
 * Passes one registry to each group's registration function, so a single call registers them all.
 */
#include "flow/game.h"

namespace game {

void RegisterGameScripts(stage::ScriptRegistry& registry) {
    RegisterFlowScripts(registry);
    RegisterMixingScripts(registry);
    RegisterEatingScripts(registry);
    RegisterDragScripts(registry);
    RegisterWidgetScripts(registry);
    RegisterAdsScripts(registry);
}

}  // namespace game

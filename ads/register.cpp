#include "flow/game.h"
#include "stage/script.h"

namespace game {

void RegisterAdsScripts(stage::ScriptRegistry& registry) {
    (void)registry;
}

}  // namespace game

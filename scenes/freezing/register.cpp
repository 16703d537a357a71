/*
 * Leaves the given registry as it was; no script is added.
 */
#include "flow/game.h"
#include "stage/script.h"

namespace game {

void RegisterFreezingScripts(stage::ScriptRegistry& registry) {
    (void)registry;
}

}  // namespace game

/*
 * Registers nothing: the registry is accepted and left untouched.
 */
#include "flow/game.h"
#include "stage/script.h"

namespace game {

void RegisterMouldingScripts(stage::ScriptRegistry& registry) {
    (void)registry;
}

}  // namespace game

/*
 * Adds no scripts: the registry passed in is left untouched.
 */
#include "flow/game.h"
#include "stage/script.h"

namespace game {

void RegisterDecorationScripts(stage::ScriptRegistry& registry) {
    (void)registry;
}

}  // namespace game

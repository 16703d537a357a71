#include "flow/game.h"
#include "stage/script.h"

namespace game {

void RegisterMixingScripts(stage::ScriptRegistry& registry) {
    (void)registry;
}

}  // namespace game

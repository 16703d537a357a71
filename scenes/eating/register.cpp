#include "flow/game.h"
#include "stage/script.h"

namespace game {

void RegisterEatingScripts(stage::ScriptRegistry& registry) {
    (void)registry;
}

}  // namespace game

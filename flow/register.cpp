#include "flow/game.h"
#include "stage/script.h"

namespace game {

void RegisterFlowScripts(stage::ScriptRegistry& registry) {
    (void)registry;
}

}  // namespace game

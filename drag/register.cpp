#include "flow/game.h"
#include "stage/script.h"

namespace game {

void RegisterDragScripts(stage::ScriptRegistry& registry) {
    (void)registry;
}

}  // namespace game

#include "flow/game.h"
#include "stage/script.h"

namespace game {

void RegisterWidgetScripts(stage::ScriptRegistry& registry) {
    (void)registry;
}

}  // namespace game

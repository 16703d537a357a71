/*
 * Registers Drag, then hooks DragLookups onto the entry that add just made.
 */
#include "drag/drag.h"
#include "flow/game.h"
#include "stage/core/script.h"

namespace game {

void RegisterDragScripts(stage::ScriptRegistry& registry) {
    registry.add<Drag>("Drag");
    registry.find("Drag")->looksUpOn = DragLookups;
}

}  // namespace game

#include "flow/game.h"
#include "scenes/mixing/mixing_scenes.h"
#include "stage/core/script.h"

namespace game {

// The three mixing scene scripts themselves are registered with the other stage
// scripts; their content needs these helpers too.
void RegisterMixingScripts(stage::ScriptRegistry& registry) {
    registry.add<OfferButton>("OfferButton");
    registry.add<PourSound>("PourSound");
}

}  // namespace game

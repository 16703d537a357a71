#include "flow/game.h"
#include "scenes/mixing/mixing_scenes.h"
#include "stage/core/script.h"

namespace game {

// The three mixing scene scripts themselves are registered with the other stage
// scripts; their content needs this helper too.
void RegisterMixingScripts(stage::ScriptRegistry& registry) {
    registry.add<OfferButton>("OfferButton");
}

}  // namespace game

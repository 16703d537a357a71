/*
 * Plays the completion effect and, for a hint call, shows the finger the recipe pairs with it.
 */
#include "scenes/moulding/moulding_scenes.h"

namespace game {

void MouldingScene::comp() {
    PlayParticles("co");
    PlaySoundAfter("mg", 0.7);
}

void MouldingScene::hint(std::string_view operation) {
    for (const HintCall& h : recipe_.hints)
        if (h.operation == operation) ShowSprite(h.finger);
}

}  // namespace game

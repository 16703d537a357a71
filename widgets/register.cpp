/*
 * Ties the widget classes to the names they are registered under and resets the static state that
 * outlives a single component.
 */
#include "flow/game.h"
#include "stage/core/script.h"
#include "widgets/bg_sound.h"
#include "widgets/click_particle.h"
#include "widgets/glide.h"
#include "widgets/hint_again.h"
#include "widgets/toggle_sprite.h"
#include "widgets/toys.h"
#include "widgets/utility.h"

namespace game {

// The base WaitToy is not registered, only the toys built on it. A new widget needs its own line
// here to be registered.
void RegisterWidgetScripts(stage::ScriptRegistry& registry) {
    registry.add<GlideRotateHelperSplash>("GlideRotateHelperSplash");
    registry.add<GlideScaleHelperSplash>("GlideScaleHelperSplash");
    registry.add<GlideMoveHelperSplash>("GlideMoveHelperSplash");
    registry.add<Click_Particle_Script>("Click_Particle_Script");
    registry.add<Toggle_Sprite>("Toggle_Sprite");
    registry.add<BgSoundScript>("BgSoundScript");
    registry.add<HintAgain>("HintAgain");
    registry.add<WobbleToy>("WobbleToy");
    registry.add<SparkleToy>("SparkleToy");
    registry.add<FrostToy>("FrostToy");
    registry.add<SnowToy>("SnowToy");
}

// A new run: the once-per-run move is due again and the touch helpers remember nothing.
void ResetWidgetRunState() {
    // These values are static, so creating new components does not restore them; they need this
    // explicit reset.
    GlideMoveHelperSplash::ResetRun();
    Utility::ResetRun();
}

}  // namespace game

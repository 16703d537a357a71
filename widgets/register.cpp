#include "flow/game.h"
#include "stage/core/script.h"
#include "widgets/bg_sound.h"
#include "widgets/click_particle.h"
#include "widgets/glide.h"
#include "widgets/toggle_sprite.h"
#include "widgets/utility.h"

namespace game {

void RegisterWidgetScripts(stage::ScriptRegistry& registry) {
    registry.add<GlideRotateHelperSplash>("GlideRotateHelperSplash");
    registry.add<GlideScaleHelperSplash>("GlideScaleHelperSplash");
    registry.add<GlideMoveHelperSplash>("GlideMoveHelperSplash");
    registry.add<Click_Particle_Script>("Click_Particle_Script");
    registry.add<Toggle_Sprite>("Toggle_Sprite");
    registry.add<BgSoundScript>("BgSoundScript");
}

// A new run: the once-per-run move is due again and the touch helpers remember nothing.
void ResetWidgetRunState() {
    GlideMoveHelperSplash::ResetRun();
    Utility::ResetRun();
}

}  // namespace game

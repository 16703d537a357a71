#include "widgets/bg_sound.h"

namespace game {

void BgSoundScript::Start() { KeepAcrossScenes(object()); }

}  // namespace game

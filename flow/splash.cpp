#include "flow/splash.h"

#include "flow/scene_flow.h"

namespace game {

void SceneSwitch::Start() {
    SetInt("sounds", 1);
    CallLater("Switch", time);
}

void SceneSwitch::Switch() { LoadScene(kMainMenuIndex); }

}  // namespace game

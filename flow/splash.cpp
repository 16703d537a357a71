#include "flow/splash.h"

#include "flow/scene_flow.h"

namespace game {

void SceneSwitch::Start() {
    SetInt("sounds", 1);
    SetInt("escbtn", 0);  // a run starts with the menu's dialogs closed, whatever the last one left
    CallLater("Switch", time);
}

void SceneSwitch::Switch() { LoadScene(kMainMenuIndex); }

}  // namespace game

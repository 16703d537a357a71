// The splash: sound on and the menu's dialogs closed at every launch, then the main menu
// after a short delay.
#pragma once

#include "stage/core/script.h"

namespace game {

class SceneSwitch : public stage::Script {
public:
    int time = 3;  // seconds on the splash

    void Start() override;
    void Switch();

    static void Describe(stage::ScriptClass<SceneSwitch>& c) {
        c.field("time", &SceneSwitch::time).op("Switch", &SceneSwitch::Switch);
    }
};

}  // namespace game

// Makes an object blink between its resting picture and another one, with an
// optional sound at the end of every cycle (the hint fingers tap like this).
#pragma once

#include <string>
#include <vector>

#include "stage/core/script.h"

namespace game {

class Toggle_Sprite : public stage::Script {
public:
    std::vector<std::string> spritesToToggle;  // 0: resting picture, 1: the other one
    float onOffAfterTime = 1;                  // seconds between two picture changes
    bool onOffRandomly = false;                // draw the period at every switch-on
    float minRange = 1;
    float maxRange = 3;

    void OnEnable() override;
    stage::Sequence Toggle();

    static void Describe(stage::ScriptClass<Toggle_Sprite>& c) {
        c.field("spritesToToggle", &Toggle_Sprite::spritesToToggle)
            .field("onOffAfterTime", &Toggle_Sprite::onOffAfterTime)
            .field("onOffRandomly", &Toggle_Sprite::onOffRandomly)
            .field("minRange", &Toggle_Sprite::minRange)
            .field("maxRange", &Toggle_Sprite::maxRange);
    }

private:
    void show(int entry);
};

}  // namespace game

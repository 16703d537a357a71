// Menus switch their listed buttons off while a dialog or a scene change is pending.
#pragma once

#include <vector>

#include "stage/core/ops.h"

namespace game {

// Switches each object's 2D touch area, interface button and 3D touch area, in list
// order; parts an object lacks are skipped.
void SetButtonsTouchable(stage::Ops& ops, const std::vector<stage::ObjectId>& buttons, bool on);

}  // namespace game

#include "stage/core/script.h"

namespace game {

// Every button answers a press with its click, so no child taps in silence.
class ButtonSound : public stage::Script {
public:
    void OnPressBegin() override;
};

}  // namespace game

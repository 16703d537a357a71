// The music keeper: the object that carries it (the menu's "BGS") outlives every
// scene load until a script destroys it.
#pragma once

#include "stage/script.h"

namespace game {

class BgSoundScript : public stage::Script {
public:
    void Start() override;
};

}  // namespace game

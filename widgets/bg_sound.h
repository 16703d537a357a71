// The music keeper: the object that carries it (the menu's "BGS") outlives every
// scene load until a script destroys it. There is one music for the whole run: a
// keeper that arrives while another already plays (the menu reached again through the
// pause panel's home) leaves the old one playing, without a restart, and goes.
#pragma once

#include "stage/core/script.h"

namespace game {

class BgSoundScript : public stage::Script {
public:
    void Awake() override;
    void Start() override;
};

}  // namespace game

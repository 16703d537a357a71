// A sparkle burst wherever the player presses, drawn above the scene. The scene's
// "Click_Particale" object carries it (the touch-particle piece).
#pragma once

#include "stage/core/script.h"

namespace game {

class Click_Particle_Script : public stage::Script {
public:
    float mousex = 0, mousey = 0;   // last press on the screen, pixels
    stage::Vec2 mouseposition;      // the same point in the world

    void Start() override;
    void Update() override;

    // Listed so that state dumps show where the last press was.
    static void Describe(stage::ScriptClass<Click_Particle_Script>& c) {
        c.field("mousex", &Click_Particle_Script::mousex).field("mousey", &Click_Particle_Script::mousey);
    }
};

}  // namespace game

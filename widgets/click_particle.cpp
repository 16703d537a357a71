#include "widgets/click_particle.h"

#include "stage/core/stage.h"

namespace game {

namespace {
constexpr const char* kBurst = "Click_Particale";
constexpr int kBurstOrder = 20;  // above every picture of the scene
}  // namespace

void Click_Particle_Script::Start() {
    SetSortingOrder(kBurst, kBurstOrder);
}

// A press fires once, on the frame it begins, however long it is held; it also
// fires on buttons, which take the same press.
void Click_Particle_Script::Update() {
    if (!PointerPressed()) return;
    const stage::Vec2 p = PointerPosition();
    mousex = p.x;
    mousey = p.y;
    const stage::Vec3 w = ScreenToWorld(mousex, mousey, 0);
    mouseposition = {w.x, w.y};
    SetLocalPosition(kBurst, {mouseposition.x, mouseposition.y, -5});
    PlayParticles(kBurst);
}

}  // namespace game

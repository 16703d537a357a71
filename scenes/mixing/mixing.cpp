#include "scenes/mixing/mixing_scenes.h"

namespace game {

// The bowl hops onto the counter; everything else waits for the content.
void MixingScene::Start() {
    Jump("bowl", {0.3472412f, -0.8201453f, 0}, 1, 2, 1).delay(0.5f);
}

void MixingScene::tap(const Ingredient& in) {
    SetButton(in.object, false);  // one pour per ingredient
    HideSprite("f1");
    if (!in.paused.empty()) PauseGroup(in.paused);
    StartSequence(pour(in));
}

// Tilt the ingredient, start its effects, grow its layer, slide it away, hand over.
stage::Sequence MixingScene::pour(const Ingredient& in) {
    co_await stage::Wait(0.5);
    SetAnimator(in.object, true);
    for (const PourEffect& e : in.effects) {
        if (e.kind == PourEffect::Kind::Particles) PlayParticles(e.object);
        if (e.kind == PourEffect::Kind::SoundAfter) PlaySoundAfter(e.object, 0.2);
    }
    ScaleTo(in.layer, {1, 1, 1}, 1.3f).delay(0.5f).onDone("comp");
    co_await stage::Wait(3);
    SetAnimator(in.object, false);
    co_await stage::Wait(1);
    MoveXTo(in.object, 8, 1);
    co_await stage::Wait(1);
    PlayGroup(in.handOver);
}

void MixingScene::comp() {
    PlayParticles("co");
    PlaySoundAfter("mg", 0.7);
}

void MixingScene::finger1() { ShowSprite("f1"); }
void MixingScene::finger2() { ShowSprite("f2"); }

}  // namespace game

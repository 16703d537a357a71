#include "scenes/freezing/freezing_scenes.h"

namespace game {

// The fridge bounces into place; everything else waits for the child.
void FreezingScene::Start() {
    Jump("frig", kFridgeInPlace, 1, 3, 1).delay(0.5f);
    PlaySoundAfter("fdd", 0.5);
}

// The door opens and the sweet may be dragged. The button stays on until the sequence
// switches it off; a second tap finds the controller already there.
void FreezingScene::freez() {
    SetSprite("dor1", "dooropen");
    HideSprite("f1");
    PlaySound("fopen");
    ShowSprite(recipe_.sweetHint);
    AttachDrag(recipe_.sweet);
}

void FreezingScene::co() { StartSequence(f()); }

// The freezing clock, in seconds from `co`: door shut at 0.5, frost and the cold slide
// from 1.5, the hum at 6.2, the gauge off at 8, the door open at 10, the sweet out at
// 12.5, the fridge away at 14.5, the sweet grown at 15.5.
stage::Sequence FreezingScene::f() {
    const std::string_view sweet = recipe_.sweet;
    PlayGroup("20");
    Log("in corotation");
    co_await stage::Wait(0.5);
    SetSprite("dor1", "door1");
    SetButton("dor1", false);
    if (recipe_.fadesBar1) FadeTo("bar1", 1, 5).delay(0.5f);
    co_await stage::Wait(1);
    PlayParticles("b");
    MoveXTo("D", 8, recipe_.slideSeconds).delay(1);
    PlaySoundAfter("cl", 0.5);
    FadeTo("dor2", 1, 4);
    co_await stage::Wait(4.5);
    PlaySoundAfter("don", 0.2);
    co_await stage::Wait(2);
    SetActive("bar", false);
    co_await stage::Wait(2);
    SetSprite("dor1", "dooropen");
    ScaleTo("dor2", {0, 0, 0}, 0);
    PlayParticles("co");
    PlaySoundAfter("mg", 0.5);
    if (recipe_.afterFreeze) SetSprite(sweet, "after-freeze");
    co_await stage::Wait(2.5);
    MoveTo(sweet, kOutOfTheFridge, 0.5f);
    PlayParticles("m");
    co_await stage::Wait(2);
    MoveXTo("frig", 10, 0.5f);
    co_await stage::Wait(1);
    MoveTo(sweet, kShownGrown, 0.5f);
    ScaleTo(sweet, {1.8f, 1.8f, 1.8f}, 0.5f);
    PlayGroup("2");
}

void FreezingScene::comp() {
    PlayParticles("co");
    PlaySoundAfter("mg", 0.7);
}

void FreezingScene::finger1() { ShowSprite("f1"); }

}  // namespace game

// This frame's input, from the one the backend or a replay gave and the one before:
// the pointer's and the back key's edges, the back key's auto-repeat, and who took the
// back key's press. A press and its release are one action and belong to whoever took
// the press: a scene is told of a release only when it saw the press (a back press that
// loads the menu does not also act there), and a press taken by an overlay (the gate, a
// full-screen advert) never reaches the scene under it, not even once the overlay has
// gone while the key is still down.
#include <algorithm>

#include "stage/core/stage.h"

namespace stage {

void Stage::readInput(double dt) {
    const InputFrame& in = nextInput_;
    const bool backPressed = in.backDown && !lastInput_.backDown;
    const bool backReleased = lastInput_.backDown && !in.backDown;
    bool backStep = false;
    if (backPressed) {
        backPressScene_ = sceneSerial_;
        backToOverlay_ = sceneHeld();
        backHeldFor_ = 0;
        nextBackRepeat_ = kBackRepeatDelay;
        backStep = true;
    } else if (in.backDown) {
        backHeldFor_ += dt;
        if (backHeldFor_ + 1e-9 >= nextBackRepeat_) {
            backStep = true;
            nextBackRepeat_ += kBackRepeatInterval;
        }
    }
    // The overlays run first and see only their own press; the scene's share waits for
    // giveBackKeyToScene, once the overlays have let the scene run this frame.
    input_.backHeld = in.backDown && backToOverlay_;
    input_.backReleased = backReleased && backToOverlay_;
    input_.backStep = backStep && backToOverlay_;
    sceneBack_.backHeld = in.backDown && !backToOverlay_;
    sceneBack_.backReleased = backReleased && !backToOverlay_ && backPressScene_ == sceneSerial_;
    sceneBack_.backStep = backStep && !backToOverlay_;

    // The pointer needs no such check: a press belongs to the object under it, and the
    // scene's objects go with the scene.
    input_.pointerDown = in.pointerDown;
    input_.pointerPressed = in.pointerDown && !lastInput_.pointerDown;
    input_.pointerReleased = !in.pointerDown && lastInput_.pointerDown;
    const bool moved = in.pointer.x != lastInput_.pointer.x || in.pointer.y != lastInput_.pointer.y;
    input_.pointer = in.pointer;
    input_.wheel = in.wheel;
    input_.touches = in.pointerDown ? std::max(in.touches, 1) : in.touches;
    using Phase = InputState::Phase;
    input_.phase = input_.pointerPressed    ? Phase::Began
                   : input_.pointerReleased ? Phase::Ended
                   : in.pointerDown         ? (moved ? Phase::Moved : Phase::Stationary)
                                            : Phase::None;
    lastInput_ = in;
}

void Stage::giveBackKeyToScene() {
    input_.backHeld = sceneBack_.backHeld;
    input_.backReleased = sceneBack_.backReleased;
    input_.backStep = sceneBack_.backStep;
}

}  // namespace stage

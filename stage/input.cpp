// This frame's input, from the one the backend or a replay gave and the one before:
// the pointer's and the back key's edges, the back key's auto-repeat, and which scene
// saw the back key go down. A press and its release are one action, so a scene is told
// of a release only when it saw the press: a back press that loads the menu does not
// also act there.
#include <algorithm>

#include "stage/stage.h"

namespace stage {

void Stage::readInput(double dt) {
    const InputFrame& in = nextInput_;
    const bool backPressed = in.backDown && !lastInput_.backDown;
    input_.backHeld = in.backDown;
    input_.backReleased = lastInput_.backDown && !in.backDown && backPressScene_ == sceneSerial_;
    input_.backStep = false;
    if (backPressed) {
        backPressScene_ = sceneSerial_;
        backHeldFor_ = 0;
        nextBackRepeat_ = kBackRepeatDelay;
        input_.backStep = true;
    } else if (in.backDown) {
        backHeldFor_ += dt;
        if (backHeldFor_ + 1e-9 >= nextBackRepeat_) {
            input_.backStep = true;
            nextBackRepeat_ += kBackRepeatInterval;
        }
    }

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

}  // namespace stage

// Endless motion at rest. A scene left alone goes on pulsing and blinking for ever, and on
// a phone every shown frame of it costs battery. So once the endless motion has played on
// its own for a while, with nothing touched and nothing new, it holds where it is: the
// screen stands still and the window draws nothing. A touch, a scene, a tween that begins
// (a hint coming back) or anything else that matters wakes it where it stood.
#include "stage/core/stage.h"
#include "stage/motion/tween_system.h"

namespace stage {

void Stage::noteEndlessRest(double dt) {
    if (endlessRestAfter_ <= 0) return;
    const uint64_t begun = tweens_->begunSoFar();
    const bool news = begun != tweensBegunSeen_;
    tweensBegunSeen_ = begun;
    const bool touched = input_.pointerDown || input_.pointerReleased || input_.backHeld || input_.backReleased;
    const Motion now = motion();
    if (touched || news || now == Motion::Meaningful) {
        endlessAlone_ = 0;
        endlessResting_ = false;
        return;
    }
    if (endlessResting_) return;
    endlessAlone_ = now == Motion::Ambient ? endlessAlone_ + dt : 0;
    if (endlessAlone_ >= endlessRestAfter_) endlessResting_ = true;
}

}  // namespace stage

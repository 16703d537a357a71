// The stage's side of the grown-ups' settings: reading them, and the play clock's way
// into the scene flow.
#include "stage/core/stage.h"

namespace stage {

void Stage::refreshCare() {
    const int limit = care_.playLimitMinutes;
    care_ = Care::From(settings());
    // A parent who sets a limit means from now on.
    if (care_.playLimitMinutes != limit) playClock_.restart(time_, care_.playLimitMinutes);
}

void Stage::restartPlayClock() {
    if (settings().getInt(care::kResting) != 0) settings().setInt(care::kResting, 0);
    playClock_.restart(time_, care_.playLimitMinutes);
    log().info("care: play time starts again");
}

// The child finishes the scene under way; whatever would come next, the rest comes.
int Stage::restInstead(int buildIndex) {
    if (!playClock_.spent(time_)) return buildIndex;
    const int rest = content().indexOf(care::kRestScene);
    if (rest < 0 || buildIndex == rest) return buildIndex;
    if (settings().getInt(care::kResting) == 0) settings().setInt(care::kResting, 1);
    log().info("care: play time is over, time to rest");
    return rest;
}

// A scene that never finishes on its own (a child who stays in the menu) ends after its grace.
void Stage::restWhenOverdue() {
    if (pendingLoad_ || sceneName_ == care::kRestScene || !playClock_.overdue(time_)) return;
    const int rest = content().indexOf(care::kRestScene);
    if (rest >= 0) pendingLoad_ = rest;
}

}  // namespace stage

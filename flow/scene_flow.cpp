#include "flow/scene_flow.h"

namespace game {

void StepBackWhileHeld(stage::Ops& ops) {
    if (ops.BackKeyStep()) ops.LoadScene(ops.CurrentSceneIndex() - 1);
}

void StageScene::ApplyBackRule() {
    if (!BackKeyStep()) return;
    switch (rule_.back) {
        case BackRule::ToMainMenu: LoadScene(kMainMenuIndex); break;
        case BackRule::ToPrevious: LoadScene(CurrentSceneIndex() - 1); break;
    }
}

void StageScene::next() { StartSequence(wait()); }

stage::Sequence StageScene::wait() {
    PlayParticles("star");
    co_await stage::Wait(1);
    LoadScene(rule_.next);
}

}  // namespace game

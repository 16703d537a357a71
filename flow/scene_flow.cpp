/*
 * Works out where a scene leads, from kSceneCatalogue and kStageRules, and carries out the moves:
 * back-key steps by build index, and the finish of a stage by the scene name in its rule.
 */
#include "flow/scene_flow.h"

namespace game {

std::vector<std::string> ScenesAfter(std::string_view scene) {
    if (scene == kSceneCatalogue[0]) return {std::string(kSceneCatalogue[kMainMenuIndex])};
    if (scene == kSceneCatalogue[kMainMenuIndex]) return {std::string(kSceneCatalogue[kSelectionIndex])};
    std::vector<std::string> after;
    for (const StageRule& r : kStageRules) {
        // No rule is named "selection", so the loop runs through the whole table and gathers
        // jelly, lollipop and chocolate. A scene such as "rest" matches nothing and gets an empty
        // list.
        if (scene == kSceneCatalogue[kSelectionIndex] && FirstOfAChain(r.script)) after.emplace_back(r.script);
        if (r.script != scene) continue;
        if (!r.next.empty()) return {std::string(r.next)};
        return {std::string(kSceneCatalogue[kSelectionIndex]), std::string(kSceneCatalogue[kMainMenuIndex])};
    }
    return after;
}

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
    // DescribeStage offers next only where the rule names a following scene, so this name is not
    // empty for a registered call.
    LoadScene(rule_.next);
}

}  // namespace game

// Registers every script class of the game with the stage's registry.
#pragma once

namespace stage {
class ScriptRegistry;
}

namespace game {

void RegisterGameScripts(stage::ScriptRegistry& registry);

// One per folder that has helpers of its own, each in that folder's register.cpp; the fifteen
// scene scripts themselves are registered with the flow's.
void RegisterFlowScripts(stage::ScriptRegistry& registry);
void RegisterMixingScripts(stage::ScriptRegistry& registry);
void RegisterEatingScripts(stage::ScriptRegistry& registry);
void RegisterDragScripts(stage::ScriptRegistry& registry);
void RegisterWidgetScripts(stage::ScriptRegistry& registry);
void RegisterAdsScripts(stage::ScriptRegistry& registry);

// Puts the run-wide state of the game scripts (GameManager, the rate prompt's counter,
// the copied addresses, the widgets' once-per-run move and remembered touches) back to
// how a new run of the program finds it.
void ResetRunState();
void ResetWidgetRunState();  // the widgets' share of it
void ResetAdsRunState();     // the adverts' share: banner, triggers' first visit, kept callers

}  // namespace game

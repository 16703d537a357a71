#include "flow/game.h"
#include "scenes/eating/eat_script.h"
#include "scenes/eating/meal_end.h"
#include "stage/core/script.h"

namespace game {

// The three eating scene scripts are registered with the other stage scripts; their
// content needs the bite script too.
void RegisterEatingScripts(stage::ScriptRegistry& registry) {
    registry.add<EatScript>("EatScript");
    registry.find("EatScript")->looksUp = {"e"};  // the bite's crunch, checked at load
    registry.add<FinalScene>("FinalScene");
    registry.add<MealEnd>("MealEnd");
}

}  // namespace game

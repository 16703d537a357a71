/*
 * Tells the engine which script classes the game has and which scene objects their code expects.
 * Registration binds each class to the string that names it; after that, looksUp adds object and
 * group names to the registered entries, so that a scene can be checked against them when it
 * loads. The order matters: an entry has to exist before its names can be attached. The state
 * dump's source is set here as well.
 */
#include "flow/buttons.h"
#include "flow/game.h"
#include "flow/game_manager.h"
#include "flow/main_menu.h"
#include "flow/parents.h"
#include "flow/pause_menu.h"
#include "flow/rate.h"
#include "flow/scene_flow.h"
#include "flow/selection.h"
#include "flow/splash.h"
#include "scenes/decoration/decoration_scenes.h"
#include "scenes/eating/eating_scenes.h"
#include "scenes/freezing/freezing_scenes.h"
#include "scenes/mixing/mixing_scenes.h"
#include "scenes/moulding/moulding_scenes.h"
#include "stage/record/dump.h"
#include "stage/core/script.h"

namespace game {

void RegisterFlowScripts(stage::ScriptRegistry& registry) {
    // State dumps show the decoration choice and the bite flag.
    stage::SetGameManagerJson([] { return GameManager::Instance().Json(); });

    registry.add<SceneSwitch>("SceneSwitch");
    registry.add<MainMenu>("MainMenu");
    // ParentsPanel passes this same string to FindScript, as LastScene does with "RateUSDailouge",
    // so a new name here has to be matched there.
    registry.add<MainMenuButton>("MainMenuButton");
    registry.add<ButtonSound>("ButtonSound");
    registry.add<HidePanel>("HidePanel");
    registry.add<ShowPanel>("ShowPanel");
    registry.add<AccountSelected>("AccountSelected");
    registry.add<ParentsPanel>("ParentsPanel");
    registry.add<RestScreen>("RestScreen");
    registry.add<selection>("selection");
    registry.add<Paused_Menu>("Paused_Menu");
    registry.add<RateUs>("RateUs");
    registry.add<RateUSDailouge>("RateUSDailouge");
    registry.add<LastScene>("LastScene");
    registry.add<SceneThree>("SceneThree");
    registry.add<SceneFour>("SceneFour");
    registry.add<SceneFive>("SceneFive");

    // The stage scene scripts: their families add the stage behaviour.
    registry.add<jelly>("jelly");
    registry.add<jellymoulding>("jellymoulding");
    registry.add<jellyfreezing>("jellyfreezing");
    registry.add<jellydecoration>("jellydecoration");
    registry.add<eatjelly>("eatjelly");
    registry.add<lollipop>("lollipop");
    registry.add<moulding>("moulding");
    registry.add<freezing>("freezing");
    registry.add<decoration>("decoration");
    registry.add<eatcandy>("eatcandy");
    registry.add<chocolate>("chocolate");
    registry.add<chocolatemoulding>("chocolatemoulding");
    registry.add<chocolatefreezing>("chocolatefreezing");
    registry.add<chocolatedecoration>("chocolatedecoration");
    registry.add<eatchocolate>("eatchocolate");

    // What the scripts' code finds by name, so that a scene without it fails at its load.
    // The drag controller's names follow from its rule table (drag/register.cpp); names from
    // the recipe tables are not listed yet.
    auto looksUp = [&](std::initializer_list<const char*> classes, std::vector<std::string> objects,
                       std::vector<std::string> groups = {}) {
        // The pointer from find is used at once, so each class listed must have been added above.
        // Names are appended, so a second call for the same class extends its lists.
        for (const char* name : classes) {
            stage::ScriptClassInfo* info = registry.find(name);
            info->looksUp.insert(info->looksUp.end(), objects.begin(), objects.end());
            info->playsGroups.insert(info->playsGroups.end(), groups.begin(), groups.end());
        }
    };
    looksUp({"MainMenu"}, {"botal", "ball", "play", "BGS"});
    looksUp({"selection"}, {"lolli", "jelly", "coco"});
    // Held apart from looksUp because the object comes along from the menu scene: selection sets
    // its volume at the start and destroys it on the way back.
    registry.find("selection")->looksUpKept = {"BGS"};  // the menu's music, kept
    // "star" is the burst that StageScene::wait plays, so the stages that hand over to a next one
    // list it.
    looksUp({"jelly", "lollipop", "chocolate"}, {"star", "bowl", "f1", "f2", "co", "mg"});
    looksUp({"jellymoulding", "moulding", "chocolatemoulding"}, {"star", "co", "mg"});
    // The second list goes to playsGroups: "20" and "2" are names of groups, not of objects.
    looksUp({"jellyfreezing", "freezing", "chocolatefreezing"},
            {"star", "frig", "fdd", "dor1", "f1", "fopen", "b", "D", "cl", "dor2", "don", "bar", "co", "mg", "m"},
            {"20", "2"});
    looksUp({"jellydecoration", "decoration", "chocolatedecoration"}, {"star", "co", "mg", "P"}, {"2", "3", "4", "5"});
    // No "star" here: these stages have an empty next in kStageRules, so DescribeStage gives them
    // no finish step to play it.
    looksUp({"eatjelly", "eatcandy", "eatchocolate"}, {"co", "mg"});
}

}  // namespace game

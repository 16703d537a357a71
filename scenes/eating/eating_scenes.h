// The eating scene scripts, one per sweet: the end of each chain. The sweet on the plate
// shows the four pictures picked in the decoration scene; the bite script eats it. One
// design; the three classes differ only in their names.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "flow/game_manager.h"
#include "flow/scene_flow.h"

namespace game {

// Which picked picture shows on which object, in the order they are put on.
struct ShownChoice {
    std::optional<std::string> GameManager::*choice;
    std::string_view object;
};
inline constexpr std::array<ShownChoice, 4> kShownChoices{{
    {&GameManager::lolipop, "candy"},
    {&GameManager::eye, "eye"},
    {&GameManager::sprinkl, "spr"},
    {&GameManager::sauce, "sau"},
}};

class EatingScene : public StageScene {
public:
    using StageScene::StageScene;

    void Start() override;

    void home();    // the main menu
    void replay();  // make another: the sweet selection
    void rateus();  // the store page; the scene stays
    void comp();    // the content's cheer: sparkles and the yum at once

    template <class T>
    static void DescribeEating(stage::ScriptClass<T>& c, const StageRule& rule) {
        DescribeStage(c, rule);
        c.op("home", &T::home).op("replay", &T::replay).op("rateus", &T::rateus).op("comp", &T::comp);
    }
};

class eatjelly final : public EatingScene {
public:
    eatjelly() : EatingScene(StageRuleOf("eatjelly")) {}
    static void Describe(stage::ScriptClass<eatjelly>& c) { DescribeEating(c, StageRuleOf("eatjelly")); }
};

class eatcandy final : public EatingScene {
public:
    eatcandy() : EatingScene(StageRuleOf("eatcandy")) {}
    static void Describe(stage::ScriptClass<eatcandy>& c) { DescribeEating(c, StageRuleOf("eatcandy")); }
};

class eatchocolate final : public EatingScene {
public:
    eatchocolate() : EatingScene(StageRuleOf("eatchocolate")) {}
    static void Describe(stage::ScriptClass<eatchocolate>& c) {
        DescribeEating(c, StageRuleOf("eatchocolate"));
    }
};

}  // namespace game

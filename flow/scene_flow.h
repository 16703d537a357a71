// How scenes hand over to one another: the catalogue, the back-key rules and the
// finish-stage pattern that every stage of a chain ends with.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "stage/core/script.h"

namespace game {

// Build indexes the scripts load by number.
inline constexpr int kMainMenuIndex = 1;
inline constexpr int kSelectionIndex = 2;

// The build list, in order. content/build.yaml says the same; a test keeps them together.
inline constexpr std::array<std::string_view, 19> kSceneCatalogue{
    "splash", "Scene1", "selection",
    "jelly", "jellymoulding", "jellyfreezing", "jellydecoration", "eatjelly",
    "lollipop", "moulding", "freezing", "decoration", "eatcandy",
    "chocolate", "chocolatemoulding", "chocolatefreezing", "chocolatedecoration", "eatchocolate",
    "rest",  // where a spent play time leads
};

// What the back key does in a scene.
enum class BackRule {
    ToMainMenu,  // the mixing scenes leave the chain at once
    ToPrevious,  // every other stage steps back one build index
};

// The per-script differences of the fifteen stage scene scripts.
struct StageRule {
    std::string_view script;  // the class, named after its scene
    std::string_view next;    // the scene the finish-stage loads; empty for the eating scenes
    BackRule back;
};

inline constexpr std::array<StageRule, 15> kStageRules{{
    {"jelly", "jellymoulding", BackRule::ToMainMenu},
    {"jellymoulding", "jellyfreezing", BackRule::ToPrevious},
    {"jellyfreezing", "jellydecoration", BackRule::ToPrevious},
    {"jellydecoration", "eatjelly", BackRule::ToPrevious},
    {"eatjelly", "", BackRule::ToPrevious},
    {"lollipop", "moulding", BackRule::ToMainMenu},
    {"moulding", "freezing", BackRule::ToPrevious},
    {"freezing", "decoration", BackRule::ToPrevious},
    {"decoration", "eatcandy", BackRule::ToPrevious},
    {"eatcandy", "", BackRule::ToPrevious},
    {"chocolate", "chocolatemoulding", BackRule::ToMainMenu},
    {"chocolatemoulding", "chocolatefreezing", BackRule::ToPrevious},
    {"chocolatefreezing", "chocolatedecoration", BackRule::ToPrevious},
    {"chocolatedecoration", "eatchocolate", BackRule::ToPrevious},
    {"eatchocolate", "", BackRule::ToPrevious},
}};

// The rule of one stage script, found at compile time: a name the table lacks does not build.
consteval const StageRule& StageRuleOf(std::string_view script) {
    for (const StageRule& r : kStageRules)
        if (r.script == script) return r;
    throw "no stage rule for this script";
}

// The scene a stage script's finish loads; empty for a name the table lacks.
constexpr std::string_view NextOf(std::string_view script) {
    for (const StageRule& r : kStageRules)
        if (r.script == script) return r.next;
    return {};
}

// The first stage of a chain: the scene no stage hands over to. The child came to it
// from the selection.
constexpr bool FirstOfAChain(std::string_view scene) {
    bool isStage = false;
    for (const StageRule& r : kStageRules) {
        if (r.next == scene) return false;
        isStage = isStage || r.script == scene;
    }
    return isStage;
}
static_assert(FirstOfAChain("jelly") && FirstOfAChain("lollipop") && !FirstOfAChain("moulding") &&
              !FirstOfAChain("selection"));

// The scenes a child is likeliest to go to from `scene`, likeliest first: the window makes
// their pictures while this one rests. The menu leads on to the selection, the selection
// to the first stage of each chain, a stage to the next one and a meal to the selection
// (play again) or the menu (home).
std::vector<std::string> ScenesAfter(std::string_view scene);

// The back-key step most scenes share: one build index back at the press, and again with
// each of the key's repeats while it stays down.
void StepBackWhileHeld(stage::Ops& ops);

// The common part of every stage scene script: its back-key rule each frame and, for all
// but the eating scenes, `next` starting the finish-stage sequence `wait`.
class StageScene : public stage::Script {
public:
    explicit StageScene(const StageRule& rule) : rule_(rule) {}

    void Update() override { ApplyBackRule(); }

    // Called by the scene content once the stage is complete.
    void next();

    // Registers what every stage script offers; family classes call it from Describe.
    template <class T>
    static void DescribeStage(stage::ScriptClass<T>& c, const StageRule& rule) {
        if (!rule.next.empty()) c.op("next", &T::next);
    }

protected:
    // The back-key rule; a scene with its own each-frame check calls it after that check.
    void ApplyBackRule();
    // The finish-stage pattern: the star burst, a breath, then the next stage.
    stage::Sequence wait();

private:
    const StageRule& rule_;
};

// Scripts for scenes without a scene script of their own: only the step-back rule.
class SceneThree : public stage::Script {
public:
    void Update() override { StepBackWhileHeld(*this); }
};
class SceneFour : public stage::Script {
public:
    void Update() override { StepBackWhileHeld(*this); }
};
class SceneFive : public stage::Script {
public:
    void Update() override { StepBackWhileHeld(*this); }
};

}  // namespace game

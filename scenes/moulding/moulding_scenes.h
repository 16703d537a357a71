// The moulding scene scripts, one per sweet: the second stage of each chain. The pipe is
// held over the mould until it is full (and the lollipop's stick put in); all of that is
// the drag controller's pipe and stick rules. The script gives the scene its hint
// fingers, a completion effect and the finish. One design; the sweets differ only in the
// values of their recipe.
#pragma once

#include <array>
#include <string_view>

#include "drag/drag.h"
#include "flow/scene_flow.h"

namespace game {

// A content call that shows a hint finger.
struct HintCall {
    std::string_view operation;  // empty: no call
    std::string_view finger;
};

struct MouldingRecipe {
    std::string_view scene;
    std::array<HintCall, 2> hints;  // the calls the scene's content makes
    std::string_view pipe;          // the pipe-rule member that fills this mould
    bool stick;                     // the lollipop's stick stage ("s1" into "stick", hint "f2")
    std::string_view fullGroup;     // played by the drag controller when the mould is full
    std::string_view next;          // loaded by `wait`
};

// clang-format off
//                       scene                hint calls                                 pipe     stick  full  next
inline constexpr MouldingRecipe
    kLollipopMoulding {"moulding",          {{{"finger1", "f1"}, {"finger2", "f2"}}}, "pipe",  true,  "1", "freezing"},
    kJellyMoulding    {"jellymoulding",     {{{"finger3", "f1"}, {}}},                "pipe2", false, "2", "jellyfreezing"},
    kChocolateMoulding{"chocolatemoulding", {{{"finger1", "f1"}, {}}},                "pipe1", false, "2", "chocolatefreezing"};
// clang-format on

// The filling is the drag controller's: a recipe whose pipe, group or next scene
// disagreed with its rule or the scene flow would leave the child stuck.
constexpr bool FilledByItsRule(const MouldingRecipe& r) {
    std::string_view pourDone;
    for (const DragRule& d : kDragRules)
        if (d.name == r.pipe && d.kind == DragRuleKind::Pipe) pourDone = d.pourDone;
    bool group = false;
    for (const PourDone& p : kPourDone)
        if (!pourDone.empty() && p.operation == pourDone) group = p.pipe == r.pipe && p.group == r.fullGroup;
    return group && NextOf(r.scene) == r.next;
}
static_assert(FilledByItsRule(kLollipopMoulding) && FilledByItsRule(kJellyMoulding) &&
              FilledByItsRule(kChocolateMoulding));

class MouldingScene : public StageScene {
public:
    MouldingScene(const StageRule& rule, const MouldingRecipe& recipe) : StageScene(rule), recipe_(recipe) {}

    // Content calls: a completion effect of the scene's own, and the hint fingers.
    void comp();
    void finger1() { hint("finger1"); }
    void finger2() { hint("finger2"); }
    void finger3() { hint("finger3"); }

    const MouldingRecipe& recipe() const { return recipe_; }

    template <class T>
    static void DescribeMoulding(stage::ScriptClass<T>& c, const StageRule& rule,
                                 const MouldingRecipe& recipe) {
        DescribeStage(c, rule);
        c.op("comp", &T::comp);
        for (const HintCall& h : recipe.hints) {
            if (h.operation == "finger1") c.op("finger1", &T::finger1);
            if (h.operation == "finger2") c.op("finger2", &T::finger2);
            if (h.operation == "finger3") c.op("finger3", &T::finger3);
        }
    }

private:
    void hint(std::string_view operation);

    const MouldingRecipe& recipe_;
};

class moulding : public MouldingScene {
public:
    moulding() : MouldingScene(StageRuleOf("moulding"), kLollipopMoulding) {}
    static void Describe(stage::ScriptClass<moulding>& c) {
        DescribeMoulding(c, StageRuleOf("moulding"), kLollipopMoulding);
    }
};

class jellymoulding : public MouldingScene {
public:
    jellymoulding() : MouldingScene(StageRuleOf("jellymoulding"), kJellyMoulding) {}
    static void Describe(stage::ScriptClass<jellymoulding>& c) {
        DescribeMoulding(c, StageRuleOf("jellymoulding"), kJellyMoulding);
    }
};

class chocolatemoulding : public MouldingScene {
public:
    chocolatemoulding() : MouldingScene(StageRuleOf("chocolatemoulding"), kChocolateMoulding) {}
    static void Describe(stage::ScriptClass<chocolatemoulding>& c) {
        DescribeMoulding(c, StageRuleOf("chocolatemoulding"), kChocolateMoulding);
    }
};

}  // namespace game

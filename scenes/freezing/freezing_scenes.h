// The freezing scene scripts, one per sweet: the third stage of each chain. A fridge
// hops in; a tap opens its door and lets the child drag the sweet in; the drag
// controller's fridge rule then calls `co`, and the freezing sequence `f` runs its
// fixed clock until the sweet comes out grown. One design; the sweets differ only in
// the values of their recipe.
#pragma once

#include <string_view>

#include "drag/drag.h"
#include "flow/scene_flow.h"

namespace game {

struct FreezingRecipe {
    std::string_view scene;
    std::string_view sweet;      // gets the drag controller at `freez`; moved and grown by `f`
    std::string_view sweetHint;  // shown by `freez`
    bool fadesBar1;              // "bar1" fades in as the door closes
    float slideSeconds;          // how long "D" takes to reach x 8
    bool afterFreeze;            // the sweet shows its sprite "after-freeze" when the door opens again
    std::string_view next;       // loaded by `wait`
};

// clang-format off
//                       scene                sweet    hint  bar1   slide after  next
inline constexpr FreezingRecipe
    kLollipopFreezing {"freezing",          "loli",  "f3", false, 10,   false, "decoration"},
    kJellyFreezing    {"jellyfreezing",     "loli2", "f2", false, 10,   true,  "jellydecoration"},
    kChocolateFreezing{"chocolatefreezing", "loli1", "f3", true,  12,   true,  "chocolatedecoration"};
// clang-format on

// The fridge rule calls back the script it names and hides the hint the door showed; a
// recipe that disagreed would never freeze or would leave its finger up.
constexpr bool FrozenByItsRule(const FreezingRecipe& r) {
    for (const DragRule& d : kDragRules)
        if (d.name == r.sweet)
            return d.kind == DragRuleKind::Fridge && d.freezingScript == r.scene && d.hint == r.sweetHint &&
                   NextOf(r.scene) == r.next;
    return false;
}
static_assert(FrozenByItsRule(kLollipopFreezing) && FrozenByItsRule(kJellyFreezing) &&
              FrozenByItsRule(kChocolateFreezing));

// Where the sweet comes out and where it ends, grown.
inline constexpr stage::Vec3 kOutOfTheFridge{0.002146244f, -1.785406f, 0};
inline constexpr stage::Vec3 kShownGrown{0.002146244f, -0.36f, 0};
inline constexpr stage::Vec3 kFridgeInPlace{-0.02587235f, 0.984383f, 0};

class FreezingScene : public StageScene {
public:
    FreezingScene(const StageRule& rule, const FreezingRecipe& recipe) : StageScene(rule), recipe_(recipe) {}

    void Start() override;

    // The door's tap button.
    void freez();
    // Called by the drag controller's fridge rule once the sweet is inside.
    void co();
    // Content calls.
    void comp();
    void finger1();

    const FreezingRecipe& recipe() const { return recipe_; }

    template <class T>
    static void DescribeFreezing(stage::ScriptClass<T>& c, const StageRule& rule,
                                 const FreezingRecipe& recipe) {
        DescribeStage(c, rule);
        c.op("freez", &T::freez).op("co", &T::co).op("comp", &T::comp).op("finger1", &T::finger1);
    }

private:
    stage::Sequence f();

    const FreezingRecipe& recipe_;
};

class freezing : public FreezingScene {
public:
    freezing() : FreezingScene(StageRuleOf("freezing"), kLollipopFreezing) {}
    static void Describe(stage::ScriptClass<freezing>& c) {
        DescribeFreezing(c, StageRuleOf("freezing"), kLollipopFreezing);
    }
};

class jellyfreezing : public FreezingScene {
public:
    jellyfreezing() : FreezingScene(StageRuleOf("jellyfreezing"), kJellyFreezing) {}
    static void Describe(stage::ScriptClass<jellyfreezing>& c) {
        DescribeFreezing(c, StageRuleOf("jellyfreezing"), kJellyFreezing);
    }
};

class chocolatefreezing : public FreezingScene {
public:
    chocolatefreezing() : FreezingScene(StageRuleOf("chocolatefreezing"), kChocolateFreezing) {}
    static void Describe(stage::ScriptClass<chocolatefreezing>& c) {
        DescribeFreezing(c, StageRuleOf("chocolatefreezing"), kChocolateFreezing);
    }
};

}  // namespace game

// The mixing scene scripts, one per sweet: the first stage of each chain. A bowl jumps
// in, three ingredients are tapped and poured in turn, then the mixer stirs (the drag
// controller's mixer rule) until the scene content calls `next`. One design; the sweets
// differ only in the values of their recipe.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "drag/drag.h"
#include "flow/scene_flow.h"

namespace game {

// One thing a pour starts, in the order the pour starts them.
struct PourEffect {
    enum class Kind { None, Particles, SoundAfter } kind = Kind::None;
    std::string_view object;
};
inline constexpr PourEffect Particles(std::string_view o) { return {PourEffect::Kind::Particles, o}; }
inline constexpr PourEffect SoundAfter(std::string_view o) { return {PourEffect::Kind::SoundAfter, o}; }

struct Ingredient {
    std::string_view object;    // the tap button, the pour animation, the slide-out
    std::string_view sequence;  // the name the pour goes by
    std::array<PourEffect, 4> effects;
    std::string_view layer;     // grows in the bowl
    std::string_view handOver;  // the group that offers the next step
    std::string_view paused;    // the group its tap pauses; empty for none
};

struct MixingRecipe {
    std::string_view scene;
    std::array<Ingredient, 3> ingredients;  // water, sugar, the sweet's own
    std::string_view mixer;       // the drag rule that stirs this bowl
    std::string_view doneSprite;  // the mixture's picture when stirring is done
};

inline constexpr Ingredient kWater{
    "water", "pani", {SoundAfter("wat"), Particles("wp"), Particles("www")}, "wl", "1", ""};
inline constexpr Ingredient kSugar{
    "suger", "chni", {Particles("sug"), Particles("ss"), SoundAfter("dr")}, "sl", "2", ""};

constexpr Ingredient Paused(Ingredient in, std::string_view group) {
    in.paused = group;
    return in;
}
// The third pour: the same particles for every sweet, its own object and sound.
constexpr Ingredient Third(std::string_view object, std::string_view sequence, std::string_view sound) {
    return {object, sequence, {Particles("wp"), Particles("sy"), Particles("bul"), SoundAfter(sound)}, "syl", "3", ""};
}

inline constexpr MixingRecipe kJellyMixing{
    "jelly",
    {Paused(kWater, "11"), Paused(kSugar, "12"), Paused(Third("powder", "pod", "f"), "13")},
    "mixer2", "mix5"};
inline constexpr MixingRecipe kLollipopMixing{
    "lollipop", {kWater, kSugar, Third("syrup", "sirap", "wat")}, "mixer", "mix4"};
inline constexpr MixingRecipe kChocolateMixing{
    "chocolate", {kWater, kSugar, Third("chock", "sirap", "wat")}, "mixer1", "mix5"};

// The stirring itself is the drag controller's; a recipe whose mixer or done picture
// disagreed with its rule would stir for ever.
constexpr bool StirredByItsRule(const MixingRecipe& r) {
    for (const DragRule& rule : kDragRules)
        if (rule.name == r.mixer) return rule.kind == DragRuleKind::Mixer && rule.doneSprite == r.doneSprite;
    return false;
}
static_assert(StirredByItsRule(kJellyMixing) && StirredByItsRule(kLollipopMixing) &&
              StirredByItsRule(kChocolateMixing));

class MixingScene : public StageScene {
public:
    MixingScene(const StageRule& rule, const MixingRecipe& recipe) : StageScene(rule), recipe_(recipe) {}

    void Start() override;

    // Tap handlers; the third one goes by the sweet's own name in each class below.
    void water() { tap(recipe_.ingredients[0]); }
    void suger() { tap(recipe_.ingredients[1]); }
    void third() { tap(recipe_.ingredients[2]); }
    // A layer reached full size.
    void comp();
    // Called by the scene content when the next thing is offered.
    void finger1();
    void finger2();

    const MixingRecipe& recipe() const { return recipe_; }

    template <class T>
    static void DescribeMixing(stage::ScriptClass<T>& c, const StageRule& rule) {
        DescribeStage(c, rule);
        c.op("water", &T::water).op("suger", &T::suger);
        c.op("comp", &T::comp).op("finger1", &T::finger1).op("finger2", &T::finger2);
    }

private:
    void tap(const Ingredient& in);
    stage::Sequence pour(const Ingredient& in);

    const MixingRecipe& recipe_;
};

class jelly : public MixingScene {
public:
    jelly() : MixingScene(StageRuleOf("jelly"), kJellyMixing) {}
    void powder() { third(); }
    static void Describe(stage::ScriptClass<jelly>& c) {
        DescribeMixing(c, StageRuleOf("jelly"));
        c.op("powder", &jelly::powder);
    }
};

class lollipop : public MixingScene {
public:
    lollipop() : MixingScene(StageRuleOf("lollipop"), kLollipopMixing) {}
    void syrup() { third(); }
    static void Describe(stage::ScriptClass<lollipop>& c) {
        DescribeMixing(c, StageRuleOf("lollipop"));
        c.op("syrup", &lollipop::syrup);
    }
};

class chocolate : public MixingScene {
public:
    chocolate() : MixingScene(StageRuleOf("chocolate"), kChocolateMixing) {}
    void chock() { third(); }
    static void Describe(stage::ScriptClass<chocolate>& c) {
        DescribeMixing(c, StageRuleOf("chocolate"));
        c.op("chock", &chocolate::chock);
    }
};

}  // namespace game

namespace game {

// Content helper: the preset tween that brings an ingredient in ends by calling `offer`,
// so the ingredient can only be tapped once it is there. An ingredient on offer can also
// be dragged: let go over the bowl, it pours as a tap would; anywhere else, it goes back.
class OfferButton : public stage::Script {
public:
    void offer() { SetButton(object(), true); }
    void OnPressBegin() override;
    void OnPressMove() override;
    void OnPressEnd() override;
    static void Describe(stage::ScriptClass<OfferButton>& c) { c.op("offer", &OfferButton::offer); }

private:
    stage::Vec3 finger() const;
    bool held_ = false, dragged_ = false;
    stage::Vec3 home_, grab_;  // where it stood, and the finger's place on it
};

// Content helper: an ingredient's own pour sound, cued by an event of its pour animation,
// so the syrup glugs and the chocolate plops over the water sound the third pour plays.
class PourSound : public stage::Script {
public:
    std::string source;  // the object whose sound it is
    void pourSound() { PlaySound(source); }
    static void Describe(stage::ScriptClass<PourSound>& c) {
        c.field("source", &PourSound::source).op("pourSound", &PourSound::pourSound);
    }
};

}  // namespace game

// The decoration scene scripts, one per sweet: the child taps pictures in the item
// panel "P" and each lands on the sweet. One design; the three differ only in the
// eating scene their finish loads (their row of the stage rules).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "flow/game_manager.h"
#include "flow/scene_flow.h"
#include "stage/core/types.h"

namespace game {

class DecorationScene;

// One category's pick, step by step: the counter, the object that takes the picture,
// what else is set to full size, where it jumps, and the choice it records.
struct DecorationPick {
    std::string_view handler;  // the item buttons' operation
    int DecorationScene::*counter;
    std::string_view object;
    std::string_view alsoFull;   // set to full size after it; empty for none
    std::string_view scaleDone;  // on-done of the zero-length ScaleTo; empty for none
    stage::Vec3 end;
    std::string_view jumpDone;  // on-done of the Jump; empty for none
    std::optional<std::string> GameManager::*choice;
};

// The name of a picture: its asset's file name ("decoration/eyes3" -> "eyes3").
std::string PictureName(std::string_view asset);

class DecorationScene : public StageScene {
public:
    explicit DecorationScene(const StageRule& rule) : StageScene(rule) {}

    void Start() override;
    void Update() override;

    // The item buttons' handlers, each given the tapped button's own picture.
    void eye_cg(const std::string& picture);
    void loli_cg(const std::string& picture);
    void sprinkle_cg(const std::string& picture);
    void souce_cg(const std::string& picture);
    void comp();        // the pick effect
    void btn();         // after every candy jump
    void scrolpanal();  // the panel runs once from one end to the other by itself

    // Picks so far: eyes, the candy, sprinkles, sauce.
    int i = 0, j = 0, k = 0, l = 0;

    template <class T>
    static void Describe(stage::ScriptClass<T>& c, const StageRule& rule) {
        DescribeStage(c, rule);
        c.op("eye_cg", &T::eye_cg).op("loli_cg", &T::loli_cg).op("sprinkle_cg", &T::sprinkle_cg);
        c.op("souce_cg", &T::souce_cg)
            .op("comp", &T::comp)
            .op("btn", &T::btn)
            .op("scrolpanal", &T::scrolpanal);
        using Counter = int T::*;  // the counters live in this base
        c.field("i", Counter(&T::i))
            .field("j", Counter(&T::j))
            .field("k", Counter(&T::k))
            .field("l", Counter(&T::l));
    }

private:
    void pick(const DecorationPick& p, const std::string& picture);
    stage::Sequence AutoScroll(stage::Target srollRect, float startPosition, float endPosition,
                               float duration);
};

// The four picks side by side.
// clang-format off
inline constexpr std::array<DecorationPick, 4> kDecorationPicks{{
    // handler      counter              object   also     scale done  jump end                  jump done  choice
    {"eye_cg",      &DecorationScene::i, "eye",   "",      "",         {-0.02999999f, 1.32f, 0}, "comp",    &GameManager::eye},
    {"loli_cg",     &DecorationScene::j, "candy", "stick", "comp",     {-0.19f, 0.88f, 0},       "btn",     &GameManager::lolipop},
    {"sprinkle_cg", &DecorationScene::k, "spr",   "",      "comp",     {-0.13f, 0.56f, 0},       "",        &GameManager::sprinkl},
    {"souce_cg",    &DecorationScene::l, "sau",   "",      "comp",     {-0.13f, 1.01f, 0},       "",        &GameManager::sauce},
}};
// clang-format on

// The row of a pick handler, found at compile time.
consteval const DecorationPick& PickOf(std::string_view handler) {
    for (const DecorationPick& p : kDecorationPicks)
        if (p.handler == handler) return p;
    throw "no such pick";
}

class jellydecoration : public DecorationScene {
public:
    jellydecoration() : DecorationScene(StageRuleOf("jellydecoration")) {}
    static void Describe(stage::ScriptClass<jellydecoration>& c) {
        DecorationScene::Describe(c, StageRuleOf("jellydecoration"));
    }
};

class decoration : public DecorationScene {
public:
    decoration() : DecorationScene(StageRuleOf("decoration")) {}
    static void Describe(stage::ScriptClass<decoration>& c) {
        DecorationScene::Describe(c, StageRuleOf("decoration"));
    }
};

class chocolatedecoration : public DecorationScene {
public:
    chocolatedecoration() : DecorationScene(StageRuleOf("chocolatedecoration")) {}
    static void Describe(stage::ScriptClass<chocolatedecoration>& c) {
        DecorationScene::Describe(c, StageRuleOf("chocolatedecoration"));
    }
};

}  // namespace game

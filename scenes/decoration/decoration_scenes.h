// The decoration scene scripts, one per sweet.
#pragma once

#include "flow/scene_flow.h"

namespace game {

class jellydecoration : public StageScene {
public:
    jellydecoration() : StageScene(StageRuleOf("jellydecoration")) {}
    static void Describe(stage::ScriptClass<jellydecoration>& c) { DescribeStage(c, StageRuleOf("jellydecoration")); }
};

class decoration : public StageScene {
public:
    decoration() : StageScene(StageRuleOf("decoration")) {}
    static void Describe(stage::ScriptClass<decoration>& c) { DescribeStage(c, StageRuleOf("decoration")); }
};

class chocolatedecoration : public StageScene {
public:
    chocolatedecoration() : StageScene(StageRuleOf("chocolatedecoration")) {}
    static void Describe(stage::ScriptClass<chocolatedecoration>& c) { DescribeStage(c, StageRuleOf("chocolatedecoration")); }
};

}  // namespace game

// The mixing scene scripts, one per sweet: the first stage of each chain.
#pragma once

#include "flow/scene_flow.h"

namespace game {

class jelly : public StageScene {
public:
    jelly() : StageScene(StageRuleOf("jelly")) {}
    static void Describe(stage::ScriptClass<jelly>& c) { DescribeStage(c, StageRuleOf("jelly")); }
};

class lollipop : public StageScene {
public:
    lollipop() : StageScene(StageRuleOf("lollipop")) {}
    static void Describe(stage::ScriptClass<lollipop>& c) { DescribeStage(c, StageRuleOf("lollipop")); }
};

class chocolate : public StageScene {
public:
    chocolate() : StageScene(StageRuleOf("chocolate")) {}
    static void Describe(stage::ScriptClass<chocolate>& c) { DescribeStage(c, StageRuleOf("chocolate")); }
};

}  // namespace game

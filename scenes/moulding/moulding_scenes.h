// The moulding scene scripts, one per sweet.
#pragma once

#include "flow/scene_flow.h"

namespace game {

class jellymoulding : public StageScene {
public:
    jellymoulding() : StageScene(StageRuleOf("jellymoulding")) {}
    static void Describe(stage::ScriptClass<jellymoulding>& c) { DescribeStage(c, StageRuleOf("jellymoulding")); }
};

class moulding : public StageScene {
public:
    moulding() : StageScene(StageRuleOf("moulding")) {}
    static void Describe(stage::ScriptClass<moulding>& c) { DescribeStage(c, StageRuleOf("moulding")); }
};

class chocolatemoulding : public StageScene {
public:
    chocolatemoulding() : StageScene(StageRuleOf("chocolatemoulding")) {}
    static void Describe(stage::ScriptClass<chocolatemoulding>& c) { DescribeStage(c, StageRuleOf("chocolatemoulding")); }
};

}  // namespace game

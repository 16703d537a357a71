// The freezing scene scripts, one per sweet.
#pragma once

#include "flow/scene_flow.h"

namespace game {

class jellyfreezing : public StageScene {
public:
    jellyfreezing() : StageScene(StageRuleOf("jellyfreezing")) {}
    static void Describe(stage::ScriptClass<jellyfreezing>& c) { DescribeStage(c, StageRuleOf("jellyfreezing")); }
};

class freezing : public StageScene {
public:
    freezing() : StageScene(StageRuleOf("freezing")) {}
    static void Describe(stage::ScriptClass<freezing>& c) { DescribeStage(c, StageRuleOf("freezing")); }
};

class chocolatefreezing : public StageScene {
public:
    chocolatefreezing() : StageScene(StageRuleOf("chocolatefreezing")) {}
    static void Describe(stage::ScriptClass<chocolatefreezing>& c) { DescribeStage(c, StageRuleOf("chocolatefreezing")); }
};

}  // namespace game

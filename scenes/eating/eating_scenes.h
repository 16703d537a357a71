// The eating scene scripts, one per sweet: the end of each chain, so no next stage.
#pragma once

#include "flow/scene_flow.h"

namespace game {

class eatjelly : public StageScene {
public:
    eatjelly() : StageScene(StageRuleOf("eatjelly")) {}
    static void Describe(stage::ScriptClass<eatjelly>& c) { DescribeStage(c, StageRuleOf("eatjelly")); }
};

class eatcandy : public StageScene {
public:
    eatcandy() : StageScene(StageRuleOf("eatcandy")) {}
    static void Describe(stage::ScriptClass<eatcandy>& c) { DescribeStage(c, StageRuleOf("eatcandy")); }
};

class eatchocolate : public StageScene {
public:
    eatchocolate() : StageScene(StageRuleOf("eatchocolate")) {}
    static void Describe(stage::ScriptClass<eatchocolate>& c) { DescribeStage(c, StageRuleOf("eatchocolate")); }
};

}  // namespace game

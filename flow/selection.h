// The sweet selection: three sweets jump in; a tap starts that sweet's chain.
#pragma once

#include "stage/core/script.h"

namespace game {

class selection : public stage::Script {
public:
    stage::ObjectId ads_call;  // an inactive interstitial trigger; switched on when a chain starts

    void Start() override;
    void Update() override;
    void jelly();
    void lolli();
    void coco();

    static void Describe(stage::ScriptClass<selection>& c) {
        c.field("ads_call", &selection::ads_call)
            .op("jelly", &selection::jelly)
            .op("lolli", &selection::lolli)
            .op("coco", &selection::coco);
    }

private:
    void StartChain(std::string_view firstScene);
};

}  // namespace game

// A hint finger that comes back: when nothing has been touched for a while and its step
// is still to do, the finger shows again where the scene first showed it; the child's
// next touch puts it away. Placed on the finger itself.
#pragma once

#include <string>
#include <vector>

#include "stage/core/script.h"

namespace game {

class HintAgain : public stage::Script {
public:
    std::vector<std::string> doneWhen;  // any of these (scene words): the step is done for good
    std::vector<std::string> dueWhen;   // and only while all of these hold
    bool armed = false;                 // due from the start; else once the scene has shown it
    float after = 5;                    // seconds without a touch

    void Start() override;
    void Update() override;

    static void Describe(stage::ScriptClass<HintAgain>& c) {
        c.field("doneWhen", &HintAgain::doneWhen)
            .field("dueWhen", &HintAgain::dueWhen)
            .field("armed", &HintAgain::armed).field("after", &HintAgain::after);
    }

private:
    void show();
    void hide();
    double quietSince_ = 0;
    bool done_ = false;
    bool mine_ = false;  // shown by us, not by the scene
};

}  // namespace game

// The two ways the game asks to be rated: the prompt panel on counted scene starts, and
// the call-out of the eating scenes, which also drives the bite flag.
#pragma once

#include "stage/core/script.h"

namespace game {

// A rate button's tap: the store page, through the grown-ups' gate. The rate counts as
// given ("RateUs" = 1, no more prompts) only once the gate has passed and the page was
// opened; a child stopped at the gate leaves the prompts as they were.
void RateAtStore(stage::Ops& ops);

// The rate prompt: shown on the 3rd start of a scene that carries one in a run, then
// every second start, until the player has opened the store page from a rate button.
class RateUs : public stage::Script {
public:
    static inline int counter = 1;  // shared by every prompt of the run; not kept between runs
    stage::ObjectId oth;            // the prompt panel

    void Start() override;
    void HideAllPanel();
    void GoingToStore();

    static void Describe(stage::ScriptClass<RateUs>& c) {
        c.field("oth", &RateUs::oth)
            .op("HideAllPanel", &RateUs::HideAllPanel)
            .op("GoingToStore", &RateUs::GoingToStore);
    }
};

// The rate call-out of the eating scenes: every second offer, counted across runs.
class RateUSDailouge : public stage::Script {
public:
    stage::ObjectId CallOut;  // the call-out panel
    stage::ObjectId aSrc;     // the object whose sound plays when it shows

    void Awake() override;
    void ShowCallOut();
    void CloseCallOut();
    void RateUs();

    static void Describe(stage::ScriptClass<RateUSDailouge>& c) {
        c.field("CallOut", &RateUSDailouge::CallOut)
            .field("aSrc", &RateUSDailouge::aSrc)
            .op("ShowCallOut", &RateUSDailouge::ShowCallOut)
            .op("CloseCallOut", &RateUSDailouge::CloseCallOut)
            .op("RateUs", &RateUSDailouge::RateUs);
    }
};

// The end of every chain: bites count from the start; the call-out is offered after 3 s.
class LastScene : public stage::Script {
public:
    void Start() override;
    void Update() override;

private:
    stage::Sequence RateUsCall();
};

}  // namespace game

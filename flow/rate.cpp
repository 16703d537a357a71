/*
 * Asks for a rating by two routes. RateUs counts scene starts in a static counter until the stored
 * "RateUs" value is 1, which RateAtStore writes from the callback it hands to OpenUrl.
 * RateUSDailouge keeps its own count in the settings store; LastScene raises the bite flag, then
 * finds it by name and offers the call-out.
 */
#include "flow/rate.h"

#include <limits>

#include "ads/ads_ids.h"
#include "flow/game_manager.h"
#include "flow/scene_flow.h"
#include "stage/core/stage.h"

namespace game {

void RateAtStore(stage::Ops& ops) {
    ops.OpenUrl(OwnStorePage(ops), [](stage::Stage& stage) { stage::Ops(&stage).SetInt("RateUs", 1); });
}

// ---- RateUs ----

void RateUs::Start() {
    if (GetInt("RateUs") == 1) return;
    counter = counter + 1;
    // From 1 the counter goes 2, 3, 4, so the third start shows the panel; put back to 2, it needs
    // only 3, 4, hence every second start after that.
    if (counter % 4 == 0) {
        counter = 2;
        SetActive(oth, true);
    }
}

void RateUs::HideAllPanel() { SetActive(oth, false); }

void RateUs::GoingToStore() { RateAtStore(*this); }

// ---- RateUSDailouge ----

void RateUSDailouge::Awake() { SetActive(CallOut, false); }

void RateUSDailouge::ShowCallOut() {
    // A tampered store may hold the largest integer: count on from an even number then.
    const int count = GetInt("ratecount");
    // The largest int is odd, so going on from 2 keeps the alternation and avoids a signed
    // overflow.
    const int n = count == std::numeric_limits<int>::max() ? 2 : count + 1;
    SetInt("ratecount", n);
    if (n % 2 == 0) {
        SetActive(CallOut, true);
        PlayGroup("callOutWobble");
        PlaySound(aSrc);
    }
    GameManager::Instance().b_isRateCall = false;
}

void RateUSDailouge::CloseCallOut() {
    GameManager::Instance().b_isRateCall = true;
    SetActive(CallOut, false);
}

// Leaves the call-out open: only its close button gives the bites back.
void RateUSDailouge::RateUs() { OpenUrl(OwnStorePage(*this)); }

// ---- LastScene ----

void LastScene::Start() {
    GameManager::Instance().b_isRateCall = true;
    StartSequence(RateUsCall());
}

void LastScene::Update() { StepBackWhileHeld(*this); }

stage::Sequence LastScene::RateUsCall() {
    co_await stage::Wait(3);
    if (auto* callOut = FindScript<RateUSDailouge>("RateUSDailouge")) callOut->ShowCallOut();
    else stage().contentError("no RateUSDailouge for RateUsCall");
}

}  // namespace game

/*
 * Puts the recorded picks on the sweet at scene start, then turns presses into bites. A press
 * inside the bite area adds a mark under "cont". MealEnd, by default, watches those children to
 * decide when the meal is over.
 */
#include "ads/ads_ids.h"
#include "scenes/eating/eat_script.h"
#include "scenes/eating/eating_scenes.h"

namespace game {

// A choice never made keeps the picture the content gave the object, rather than a
// name the collection cannot have.
void EatingScene::Start() {
    const GameManager& made = GameManager::Instance();
    for (const ShownChoice& c : kShownChoices)
        if (const auto& name = made.*c.choice; name && !name->empty()) SetSprite(c.object, *name);
}

void EatingScene::home() { LoadScene(kMainMenuIndex); }

void EatingScene::replay() { LoadScene("selection"); }

void EatingScene::rateus() { OpenUrl(StorePageAddress(AppIdentifier())); }

void EatingScene::comp() {
    PlayParticles("co");
    PlaySound("mg");
}

void EatScript::OnPressBegin() {
    const stage::Vec2 px = PointerPosition();
    offset = ScreenToWorld(px.x, px.y, screenPoint.z);
    PlaySound("e");
    // Strict test: a press at x = 3 crunches but leaves no mark.
    if (kBiteArea.containsStrict(offset.x, offset.y)) {
        ++j;
        Log("Started Eating");
        const stage::ObjectId mark = Spawn(Find("DPM"), {offset.x, offset.y, 0});
        SetParent(mark, Find("cont"));
        Log("value of j " + std::to_string(j));
        // j already includes this bite, so the eighth cheers and the seventh does not.
        if (j >= kBitesToCheer) {
            PlayGroup("2");
            PlayGroup("3");
            PlayGroup("4");
        }
    }
    ShowPointer();
    // Raised after misses too, so it does not by itself mean a bite.
    ActionDownEvent.raise();
}

void FinalScene::AddMask(float x, float y) {
    if (!GameManager::Instance().b_isRateCall) return;
    Log("Rect Start");
    if (y > -2 && x < 2 && x > -2 && y < 2) {
        Spawn(Find("DepthMask"), {x, y, 0});
        Log("In To The Rect Start");
    }
    Log("Rect End");
}

}  // namespace game

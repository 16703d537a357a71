#include "widgets/hint_again.h"

#include "widgets/scene_words.h"

namespace game {

namespace {
constexpr float kFadeIn = 0.3f;
}

void HintAgain::Start() {
    CheckSceneWords(*this, "HintAgain", doneWhen);
    CheckSceneWords(*this, "HintAgain", dueWhen);
    quietSince_ = Time();
}

void HintAgain::Update() {
    const double now = Time();
    if (!done_ && SceneShowsAny(*this, doneWhen)) done_ = true;
    const bool drawn = IsSpriteShown(object());
    if (mine_ && !drawn) mine_ = false;  // the scene put it away itself
    const bool shown = drawn && (mine_ || GetAlpha(object()) > 0.05f);  // ours may still be fading in
    if (done_) {
        if (mine_ && shown) hide();
        return;
    }
    if (shown && !mine_) armed = true;  // the scene offered this step
    if (PointerDown() || PointerPressed()) {
        quietSince_ = now;
        if (mine_) hide();
        return;
    }
    if (shown) {
        quietSince_ = now;  // the quiet counts from when the finger went
        return;
    }
    if (armed && now - quietSince_ >= after && SceneShowsAll(*this, dueWhen)) show();
}

void HintAgain::show() {
    ShowSprite(object());
    SetAlpha(object(), 0);
    FadeTo(object(), 1, kFadeIn);
    mine_ = true;
    Log("hint again");
}

void HintAgain::hide() {
    HideSprite(object());
    mine_ = false;
}

}  // namespace game

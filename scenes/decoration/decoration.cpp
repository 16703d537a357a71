#include <algorithm>

#include "scenes/decoration/decoration_scenes.h"

namespace game {

std::string PictureName(std::string_view asset) {
    const size_t slash = asset.rfind('/');
    return std::string(slash == std::string_view::npos ? asset : asset.substr(slash + 1));
}

// Every visit starts with no choice: what is not picked now reaches the plate as none.
void DecorationScene::Start() {
    GameManager& gm = GameManager::Instance();
    gm.eye.reset();
    gm.sauce.reset();
    gm.sprinkl.reset();
    gm.lolipop.reset();
}

void DecorationScene::Update() {
    if (i >= 1 && j >= 1 && k >= 1 && l >= 1) PlayGroup("2");
    ApplyBackRule();
}

void DecorationScene::eye_cg(const std::string& picture) { pick(PickOf("eye_cg"), picture); }
void DecorationScene::loli_cg(const std::string& picture) { pick(PickOf("loli_cg"), picture); }
void DecorationScene::sprinkle_cg(const std::string& picture) { pick(PickOf("sprinkle_cg"), picture); }
void DecorationScene::souce_cg(const std::string& picture) { pick(PickOf("souce_cg"), picture); }

// Full size at once, the new picture, two hops into place; the choice is what the object
// shows afterwards, so a picture its collection lacks leaves the earlier one recorded.
void DecorationScene::pick(const DecorationPick& p, const std::string& picture) {
    this->*p.counter += 1;
    stage::TweenRef full = ScaleTo(p.object, {1, 1, 1}, 0);
    if (!p.scaleDone.empty()) full.onDone(std::string(p.scaleDone));
    if (!p.alsoFull.empty()) ScaleTo(p.alsoFull, {1, 1, 1}, 0);
    SetSprite(p.object, PictureName(picture));
    stage::TweenRef jump = Jump(p.object, p.end, 1, 2, 1);
    if (!p.jumpDone.empty()) jump.onDone(std::string(p.jumpDone));
    const std::string shown = CurrentSpriteName(p.object);
    GameManager::Instance().*p.choice = shown;
    Log(shown);
}

void DecorationScene::comp() {
    PlayParticles("co");
    PlaySoundAfter("mg", 0);
}

void DecorationScene::btn() {
    PlayGroup("3");
    PlayGroup("4");
    PlayGroup("5");
}

void DecorationScene::scrolpanal() { StartSequence(AutoScroll("P", 1, 0, 2)); }

// Steps with the frames, so the last step lands on the end however long a frame was.
stage::Sequence DecorationScene::AutoScroll(stage::Target srollRect, float startPosition, float endPosition,
                                            float duration) {
    co_await stage::Wait(0.5);
    Log("L");
    double t = 0;
    for (;;) {
        // No length is no time to spend: straight to the end, never a division by zero.
        t = duration > 0 ? t + FrameTime() / duration : 1;
        const float p = startPosition + (endPosition - startPosition) * float(std::min(t, 1.0));
        SetScrollPosition(srollRect, p, p);
        co_await stage::NextFrame();
        if (t >= 1) break;
    }
}

}  // namespace game

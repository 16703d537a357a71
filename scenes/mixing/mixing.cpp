#include "scenes/mixing/mixing_scenes.h"

#include <cmath>

namespace game {

// The bowl hops onto the counter; everything else waits for the content.
void MixingScene::Start() {
    Jump("bowl", {0.3472412f, -0.8201453f, 0}, 1, 2, 1).delay(0.5f);
}

void MixingScene::tap(const Ingredient& in) {
    SetButton(in.object, false);  // one pour per ingredient
    HideSprite("f1");
    if (!in.paused.empty()) PauseGroup(in.paused);
    StartSequence(pour(in));
}

// Tilt the ingredient, start its effects, grow its layer, slide it away, hand over.
stage::Sequence MixingScene::pour(const Ingredient& in) {
    co_await stage::Wait(0.5);
    SetAnimator(in.object, true);
    for (const PourEffect& e : in.effects) {
        if (e.kind == PourEffect::Kind::Particles) PlayParticles(e.object);
        if (e.kind == PourEffect::Kind::SoundAfter) PlaySoundAfter(e.object, 0.2);
    }
    ScaleTo(in.layer, {1, 1, 1}, 1.3f).delay(0.5f).onDone("comp");
    co_await stage::Wait(3);
    SetAnimator(in.object, false);
    co_await stage::Wait(1);
    MoveXTo(in.object, 8, 1);
    co_await stage::Wait(1);
    PlayGroup(in.handOver);
}

void MixingScene::comp() {
    PlayParticles("co");
    PlaySoundAfter("mg", 0.7);
}

void MixingScene::finger1() { ShowSprite("f1"); }
void MixingScene::finger2() { ShowSprite("f2"); }

// ---- an ingredient dragged to the bowl ----

namespace {
constexpr float kDragFrom = 0.3f;    // a finger that wanders less is tapping
constexpr float kBowlReach = 0.8f;   // beside the bowl by this much still counts
constexpr float kBackHome = 0.25f;
}  // namespace

stage::Vec3 OfferButton::finger() const {
    const stage::Vec2 p = PointerPosition();
    return ScreenToWorld(p.x, p.y, 0);
}

void OfferButton::OnPressBegin() {
    held_ = IsButtonOn(object()) && !IsArriving(object());
    dragged_ = false;
    if (!held_) return;
    home_ = GetPosition(object());
    const stage::Vec3 f = finger();
    grab_ = {f.x - home_.x, f.y - home_.y, 0};
}

void OfferButton::OnPressMove() {
    if (!held_ || !IsButtonOn(object())) return;
    const stage::Vec3 f = finger();
    const stage::Vec3 at{f.x - grab_.x, f.y - grab_.y, home_.z};
    if (!dragged_ && std::hypot(at.x - home_.x, at.y - home_.y) < kDragFrom) return;
    dragged_ = true;
    SetPosition(object(), at);
}

void OfferButton::OnPressEnd() {
    if (!held_ || !dragged_) return;
    held_ = dragged_ = false;
    const stage::Vec3 f = finger(), at = GetPosition(object());
    const stage::Rect bowl = SpriteBounds("bowl");
    auto over = [&](stage::Vec3 p) {
        return bowl.minX - kBowlReach <= p.x && p.x <= bowl.maxX + kBowlReach && bowl.minY - kBowlReach <= p.y &&
               p.y <= bowl.maxY + kBowlReach;
    };
    // Back to its place either way; the pour tilts it from there. Its button stays off
    // on the way, so the let-go is not also a tap.
    const bool pours = IsButtonOn(object()) && (over(f) || over(at));
    SetButton(object(), false);
    if (pours) {
        MoveTo(object(), home_, kBackHome);
        SetButton(object(), true);
        PressButton(object());
    } else {
        MoveTo(object(), home_, kBackHome).onDone("offer");
    }
}

}  // namespace game

/*
 * Runs touch toys that react to the finger while their scene words hold. WaitToy supplies the
 * condition and the finger's world position; the subclasses poll them in Update or when pressed.
 * Frost and snow compare the condition with the last one seen in `on_`, set up or clear their
 * children on a change, and otherwise step each child by time. Their per-child arrays are indexed
 * by child position, so the order of the children must stay stable while a toy plays.
 */
#include "widgets/toys.h"

#include <algorithm>
#include <cmath>

#include "widgets/scene_words.h"

namespace game {

namespace {
constexpr float kFingerWidth = 0.5f;  // how far beside a thing a finger still counts
constexpr float kFlakeReach = 0.7f;   // a tap this close pops a flake
constexpr double kFlakeBack = 1.2;    // seconds before a popped flake falls again

// Edges count as inside, and `grow` widens the box on all four sides; 0 tests the box itself.
bool near(stage::Rect r, stage::Vec3 p, float grow) {
    return r.minX - grow <= p.x && p.x <= r.maxX + grow && r.minY - grow <= p.y && p.y <= r.maxY + grow;
}
}  // namespace

void WaitToy::Start() { CheckSceneWords(*this, "toy", when); }

bool WaitToy::playing() const { return SceneShowsAll(*this, when); }

stage::Vec3 WaitToy::fingerInWorld() const {
    const stage::Vec2 p = PointerPosition();
    return ScreenToWorld(p.x, p.y, 0);
}

// ---- the bowl -------------------------------------------------------------------------

void WobbleToy::Update() {
    // Followed even while the toy is not playing, so the touch area is already in place when it
    // starts.
    const stage::Vec3 at = GetPosition(target);
    SetPosition(object(), at);
}

void WobbleToy::OnPressBegin() {
    // Taps during a wobble are ignored: one at 10.0 s blocks the next until 10.6 s, so a new punch
    // does not begin from a half-turned target.
    if (!playing() || IsArriving(target) || Time() < still_) return;
    constexpr float kWobble = 0.6f;
    RotateTo(target, {0, 0, degrees}, kWobble).ease(stage::Ease::Punch);
    PlaySound(object());
    still_ = Time() + kWobble;
}

// ---- sparkles -------------------------------------------------------------------------

void SparkleToy::Update() {
    const stage::Vec3 p = fingerInWorld();
    const bool under = PointerDown() && playing() && near(SpriteBounds(over), p, kFingerWidth);
    if (under) {
        SetPosition(object(), {p.x, p.y, 0});
        // Particles and sound start only on the frame the finger enters, not on each frame it
        // stays. Lifting the finger, leaving the box or the condition ending all lead to the stop
        // below.
        if (!sparkling_) {
            PlayParticles(object());
            PlaySound(object());
        }
    } else if (sparkling_) {
        StopParticles(object());
    }
    sparkling_ = under;
}

// ---- frost ----------------------------------------------------------------------------

void FrostToy::fade(int i, float alpha, float seconds) {
    // The earlier fade is ended first, or two fades would drive the same patch's alpha at once.
    fades_[size_t(i)].kill();
    fades_[size_t(i)] = FadeTo(ChildAt(object(), i), alpha, seconds);
}

void FrostToy::Update() {
    // Children beyond the twelfth are left alone, because the arrays have no slot for them.
    const int n = std::min(ChildCount(object()), int(kPatches));
    const bool on = playing();
    // Acts on a change only; repeating it each frame would restart the fades. Since on_ begins
    // false, a toy that is not yet playing leaves its patches as the scene set them.
    if (on != on_) {
        on_ = on;
        for (int i = 0; i < n; ++i) {
            fade(i, on ? frost : 0, on ? 1.5f : 0.4f);
            wiped_[size_t(i)] = 0;
        }
    }
    if (!on) return;
    const double now = Time();
    const stage::Vec3 p = fingerInWorld();
    bool squeak = false;
    for (int i = 0; i < n; ++i) {
        const stage::ObjectId patch = ChildAt(object(), i);
        double& wiped = wiped_[size_t(i)];
        // Needs more than half the frost, so a patch that is still fading in cannot be wiped too
        // early: with 0.85 the alpha must exceed 0.425. The finger only has to be down, so one
        // stroke can wipe several patches.
        if (wiped == 0 && PointerDown() && GetAlpha(patch) > frost / 2 && near(SpriteBounds(patch), p, 0)) {
            fade(i, 0, 0.25f);
            wiped = now;
            squeak = true;
        } else if (wiped != 0 && now - wiped >= regrow) {
            fade(i, frost, 1.5f);
            wiped = 0;
        }
    }
    // One sound per frame, however many patches were wiped in it.
    if (squeak) PlaySound(object());
}

// ---- snowflakes -----------------------------------------------------------------------

void SnowToy::respawn(stage::ObjectId flake, size_t i, bool anywhere) {
    const stage::Rect screen = ScreenBounds();
    // Clear of the pause button at the top left.
    const float x = float(RandomBetween(screen.minX + 2.5, screen.maxX - 1));
    // At the start flakes are spread over the screen's height; later ones begin half a unit above
    // the top and drift into view.
    const float y = anywhere ? float(RandomBetween(screen.minY + 1, screen.maxY)) : screen.maxY + 0.5f;
    SetPosition(flake, {x, y, 0});
    // A random point within about one full sine turn, so the flakes do not sway in step.
    phase_[i] = float(RandomBetween(0, 6.28));
    ShowSprite(flake);
}

void SnowToy::Update() {
    const int n = std::min(ChildCount(object()), int(kFlakes));
    const stage::ObjectId pop = Find(burst);
    const bool on = playing();
    if (on != on_) {
        on_ = on;
        for (int i = 0; i < n; ++i) {
            const stage::ObjectId flake = ChildAt(object(), i);
            // The burst object may itself be a child; it must not be moved or hidden as a flake.
            if (flake == pop) continue;
            if (on) respawn(flake, size_t(i), true);
            else HideSprite(flake);
            back_[size_t(i)] = 0;
        }
    }
    if (!on) return;
    const double now = Time();
    const float dt = float(FrameTime());
    const stage::Vec3 finger = fingerInWorld();
    const float bottom = ScreenBounds().minY - 0.5f;
    for (int i = 0; i < n; ++i) {
        const stage::ObjectId flake = ChildAt(object(), i);
        if (flake == pop) continue;
        double& back = back_[size_t(i)];
        // Nonzero means popped and hidden: the flake neither moves nor reacts to taps until its
        // time has come.
        if (back != 0) {
            if (now >= back) {
                respawn(flake, size_t(i), false);
                back = 0;
            }
            continue;
        }
        stage::Vec3 at = GetPosition(flake);
        // Tests the frame of the press, so holding the finger down pops nothing more. A flake 0.4
        // across and 0.5 up is about 0.64 away and pops. The loop goes on, so one tap can pop
        // several.
        if (PointerPressed() && std::hypot(at.x - finger.x, at.y - finger.y) <= kFlakeReach) {
            SetPosition(pop, at);
            PlayParticles(pop);
            PlaySound(object());
            HideSprite(flake);
            back = now + kFlakeBack;
            continue;
        }
        // Scaled by frame time, so the speed does not depend on the frame rate. The sine sets the
        // sideways speed, at most 0.4 units a second.
        phase_[size_t(i)] += dt * 1.7f;
        at.y -= fall * dt;
        at.x += std::sin(phase_[size_t(i)]) * 0.4f * dt;
        if (at.y < bottom) respawn(flake, size_t(i), false);
        else SetPosition(flake, at);
    }
}

}  // namespace game

// The stage's side of overlays: running them each frame, holding the scene still while
// one asks for it, and the few pieces they are built from.
#include "stage/overlays/overlay.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "stage/core/stage.h"

namespace stage {

// Null and repeats are ignored, so an overlay gets one frame() per pass however often it is added.
// The list holds plain pointers and nothing here deletes them, so an overlay has to be taken out
// before it is destroyed.
void Stage::addOverlay(Overlay* overlay) {
    if (overlay && std::find(overlays_.begin(), overlays_.end(), overlay) == overlays_.end())
        overlays_.push_back(overlay);
}

// If the removed overlay was the one holding the scene, held_ stays true until the next
// runOverlays() finds no holder and calls endHold().
void Stage::removeOverlay(Overlay* overlay) { std::erase(overlays_, overlay); }

bool Stage::sceneHeld() const {
    for (const Overlay* o : overlays_)
        if (o->holdsScene()) return true;
    return false;
}

bool Stage::runOverlays(double dt) {
    // Goes by index because an overlay's frame() may add another: push_back can move the list's
    // storage, and the newcomer still gets its frame in this pass.
    for (size_t i = 0; i < overlays_.size(); ++i) overlays_[i]->frame(*this, dt);
    // Asked after every frame() has run, so an overlay that opened or closed just now counts in
    // this same frame.
    const bool hold = sceneHeld();
    if (hold && !held_)
        beginHold();
    else if (!hold && held_)
        endHold();
    // The frame that starts a hold is counted and the one that ends it is not. Held for three
    // frames of 0.1 s, the scene is shifted by 0.3 s and runs again in the fourth.
    if (held_) heldFor_ += dt;
    return held_;
}

void Stage::beginHold() {
    held_ = true;
    heldFor_ = 0;
    heldSounds_.clear();
    for (Slot& slot : slots_) {
        Object* o = slot.object.get();
        if (o && o->sound && o->sound->state == SoundSource::State::Playing) {
            o->sound->state = SoundSource::State::Paused;
            // Kept by id, not by pointer, since the object may be gone when the hold ends. A sound
            // that was already paused is not listed, so endHold() leaves it paused.
            heldSounds_.push_back(o->id);
        }
    }
}

void Stage::endHold() {
    held_ = false;
    // Everything that was due later is due that much later: the scene lost no time.
    for (DelayedCall& d : delayed_) d.due += heldFor_;
    for (Slot& slot : slots_) {
        Object* o = slot.object.get();
        if (!o) continue;
        // A playing sound has no start time left to move; one still waiting for its start does.
        if (o->sound && o->sound->state == SoundSource::State::Scheduled) o->sound->startAt += heldFor_;
        for (auto& sc : o->scripts)
            for (Sequence& q : sc->sequences_)
                if (q.handle() && !q.done()) q.handle().promise().due += heldFor_;
    }
    for (ObjectId id : heldSounds_) {
        Object* o = object(id);
        if (o && o->sound && o->sound->state == SoundSource::State::Paused)
            o->sound->state = SoundSource::State::Playing;
    }
    heldSounds_.clear();
    heldFor_ = 0;
}

namespace overlay {

ObjectId MakeRoot(Stage& stage, std::string name, bool blockTouches) {
    ObjectId id = stage.createObject(std::move(name));
    stage.object(id)->blockTouches = blockTouches;
    stage.keep(id);
    return id;
}

ObjectId MakePicture(Stage& stage, ObjectId parent, std::string name, std::string_view asset, Vec3 at,
                     Vec2 scale, int order) {
    ObjectId id = stage.createObject(std::move(name), parent);
    Object* o = stage.object(id);
    o->localPosition = at;
    o->localScale = {scale.x, scale.y, 1};
    SpriteRenderer sprite;
    sprite.asset = std::string(asset);
    sprite.layer = std::string(kLayer);
    sprite.order = kBaseOrder + order;
    o->sprite = sprite;
    return id;
}

ObjectId MakeButton(Stage& stage, ObjectId parent, std::string name, std::string_view asset, Vec3 at,
                    Vec2 scale, int order, Vec2 touchSize) {
    // The touch box is stored unscaled and Hit() multiplies it by the world scale: a size of 1.5
    // at scale 0.8 takes taps over 1.2 units.
    ObjectId id = MakePicture(stage, parent, std::move(name), asset, at, scale, order);
    TouchArea touch;
    touch.size = touchSize;
    touch.layer = std::string(kLayer);
    stage.object(id)->touch = touch;
    return id;
}

ObjectId MakeLabel(Stage& stage, ObjectId parent, std::string name, std::string_view text, Vec3 at,
                   float size, int order) {
    ObjectId id = stage.createObject(std::move(name), parent);
    Object* o = stage.object(id);
    o->localPosition = at;
    TextLabel label;
    label.text = std::string(text);
    label.size = size;
    label.layer = std::string(kLayer);
    label.order = kBaseOrder + order;
    o->text = label;
    return id;
}

ObjectId MakeDim(Stage& stage, ObjectId parent, int order) {
    // The dim picture is 1 x 1 world units; 26 x 12 covers 21:9 with room to spare.
    ObjectId id = MakePicture(stage, parent, "dim", "ads/dim", {0, 0, 0}, {26, 12}, order);
    if (Object* o = stage.object(id)) o->sprite->alpha = 0.75f;
    return id;
}

bool Hit(const Stage& stage, ObjectId id, Vec3 world) {
    const Object* o = stage.object(id);
    if (!o || !stage.activeInHierarchy(id)) return false;
    if (!o->touch) return stage.spriteBounds(id).contains(world.x, world.y);
    const Vec3 at = stage.worldPosition(id), scale = stage.worldScale(id);
    const float hw = o->touch->size.x * scale.x / 2, hh = o->touch->size.y * scale.y / 2;
    // Half sizes are measured from the object's centre, edges included. Rotation is not taken into
    // account.
    return std::abs(world.x - at.x) <= hw && std::abs(world.y - at.y) <= hh;
}

ObjectId TapTracker::tapped(const Stage& stage, std::span<const ObjectId> candidates) {
    const InputState& in = stage.input();
    const Vec3 at = stage.screenToWorld(in.pointer);
    auto under = [&]() -> ObjectId {
        for (ObjectId id : candidates)
            if (Hit(stage, id, at)) return id;
        return {};
    };
    // The press is handled before the release, so a quick tap with both in one frame still counts.
    if (in.pointerPressed) down_ = under();
    if (!in.pointerReleased) return {};
    // Every release clears down_, whether or not it makes a tap, so an old press cannot pair with
    // a later release.
    const ObjectId was = std::exchange(down_, {});
    return was && was == under() ? was : ObjectId{};
}

}  // namespace overlay

}  // namespace stage

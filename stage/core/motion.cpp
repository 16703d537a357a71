// What moves on the stage, for the window loop's frame rate. Meaningful motion is what the
// child caused or is waiting to see: a tween that ends (once its delay is over, unless it is a
// calm decoration), a drag, particles, a scene load, a sequence that works every frame.
// Ambient motion goes on by itself: endless pulses and blinks, looping flip-books and clips,
// calm decorations; once endless ones rest (endless_rest.cpp) they are none. Sound is not
// motion: music plays on in the mixer whether or not a frame is drawn.
#include "stage/core/stage.h"

namespace stage {

Stage::Motion Stage::motion() const {
    if (pendingLoad_ || !toDestroy_.empty() || !toRemoveScript_.empty() || input_.pointerDown)
        return Motion::Meaningful;
    for (ScriptId id : toStart_)  // those on switched-off objects wait without a frame
        if (activeInHierarchy(id.object)) return Motion::Meaningful;
    bool ambient = false, meaningful = false;
    // A tween that ends matters even on a hidden object: its on-done may move the scene on.
    tweens_->eachLive([&](const TweenState& t) {
        if (t.phase != TweenState::Phase::Running) return;
        // Waiting out its delay it shows nothing new; the calm rate starts it in time.
        if (t.elapsed < t.spec.delay)
            ambient = true;
        else if (t.spec.loops >= 0 && !t.spec.calm)
            meaningful = true;
        else if (activeInHierarchy(t.target) && (!endlessResting_ || t.spec.loops >= 0))
            ambient = true;  // a calm one that ends is not held by the rest: it plays out
    });
    if (meaningful) return Motion::Meaningful;
    for (const Slot& s : slots_) {
        const Object* o = s.object.get();
        if (!o || !activeInHierarchy(o->id)) continue;
        if (o->particles && (o->particles->playing || !o->particles->particles.empty()))
            return Motion::Meaningful;
        if (o->animator && o->animator->on) {
            if (!o->animator->clip.loop) return Motion::Meaningful;
            ambient = ambient || !endlessResting_;
        }
        if (o->frames && o->frames->running()) {
            if (!o->frames->loop) return Motion::Meaningful;
            ambient = ambient || !endlessResting_;
        }
        for (const auto& sc : o->scripts)
            for (const Sequence& q : sc->sequences_)
                if (q.handle() && !q.done() && q.handle().promise().frameWait) return Motion::Meaningful;
    }
    return ambient ? Motion::Ambient : Motion::None;
}

}  // namespace stage

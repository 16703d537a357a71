// The tween runner. A tween keeps only a handle to its object, so one whose object is
// gone finds nothing and quietly ends. On-done runs after every tween of the frame has
// moved, so an on-done that adds, kills or plays tweens never disturbs the pass.
#include <algorithm>
#include <cmath>

#include "stage/core/stage.h"
#include "stage/motion/tween_system.h"

namespace stage {
namespace {

// A completion closer than this counts as reached: sums of frame steps drift by far less.
constexpr double kTimeSlack = 1e-6;

// Bit 0 stands for x, bit 1 for y and bit 2 for z, so axes 0b101 drives x and z and leaves y
// alone.
bool axisOn(unsigned axes, int i) { return (axes >> i) & 1u; }

// Mixes two vectors axis by axis: value (5, 6, 7) over base (1, 2, 3) with axes 0b010 gives (1, 6,
// 3).
Vec3 masked(Vec3 value, Vec3 base, unsigned axes) {
    return {axisOn(axes, 0) ? value.x : base.x, axisOn(axes, 1) ? value.y : base.y,
            axisOn(axes, 2) ? value.z : base.z};
}

// Has to use the same space as writePosition, chosen by spec.local; otherwise a value read in one
// space would be written back in the other.
Vec3 readPosition(Stage& stage, const Object& o, const TweenSpec& spec) {
    return spec.local ? o.localPosition : stage.worldPosition(o.id);
}

void writePosition(Stage& stage, Object& o, const TweenSpec& spec, Vec3 p) {
    if (spec.local) o.localPosition = p;
    else stage.setWorldPosition(o.id, p);
}

// Only the first part present takes the alpha, sprite before image before text. An object with
// none of them is left as it was.
void writeAlpha(Object& o, float a) {
    if (o.sprite) o.sprite->alpha = a;
    else if (o.image) o.image->alpha = a;
    else if (o.text) o.text->color.a = a;
}

// The animated value as the tween sees it (PositionX/Y and Alpha in x).
Vec3 readValue(Stage& stage, const Object& o, const TweenSpec& spec) {
    switch (spec.property) {
    case TweenProperty::Position:
    case TweenProperty::Jump: return readPosition(stage, o, spec);
    case TweenProperty::PositionX: return {readPosition(stage, o, spec).x, 0, 0};
    case TweenProperty::PositionY: return {readPosition(stage, o, spec).y, 0, 0};
    case TweenProperty::Scale: return o.localScale;
    case TweenProperty::Alpha: return {stage.worldAlpha(o.id), 0, 0};
    case TweenProperty::Rotation: return o.localRotation;
    }
    return {};
}

// Axes the tween does not drive are read again at each write, so whatever else moves them
// meanwhile is kept. A Jump without the y bit loses its hop here, because the arc is added to y.
void writeValue(Stage& stage, Object& o, const TweenSpec& spec, Vec3 v) {
    switch (spec.property) {
    case TweenProperty::Position:
    case TweenProperty::Jump:
        writePosition(stage, o, spec, masked(v, readPosition(stage, o, spec), spec.axes));
        break;
    case TweenProperty::PositionX: {
        Vec3 p = readPosition(stage, o, spec);
        p.x = v.x;
        writePosition(stage, o, spec, p);
        break;
    }
    case TweenProperty::PositionY: {
        Vec3 p = readPosition(stage, o, spec);
        // A single-axis tween carries its number in x, as readValue packs it, so the new y comes
        // from v.x.
        p.y = v.x;
        writePosition(stage, o, spec, p);
        break;
    }
    case TweenProperty::Scale: o.localScale = masked(v, o.localScale, spec.axes); break;
    case TweenProperty::Alpha: writeAlpha(o, v.x); break;
    case TweenProperty::Rotation: o.localRotation = masked(v, o.localRotation, spec.axes); break;
    }
}

// Where a pass lands: its end value, except that a punch shakes and comes back to its start.
Vec3 passEnd(const TweenSpec& spec, Vec3 start) { return spec.ease == Ease::Punch ? start : spec.to; }

// The value at linear progress p (0..1) of one pass from start to end.
Vec3 valueAt(const TweenSpec& spec, Vec3 start, Vec3 end, double p) {
    const auto e = static_cast<float>(ApplyEase(spec.ease, p));
    Vec3 v = start + (end - start) * e;
    if (spec.property == TweenProperty::Jump && spec.jumps > 0) {
        // Hops of equal time whatever the ease: a parabola per hop, 0 at each landing.
        const double hops = std::clamp(p, 0.0, 1.0) * spec.jumps;
        // f is the progress inside the current hop, and 4f(1-f) rises from 0 to 1 at f = 0.5 and
        // falls back to 0. With 2 jumps, p = 0.25 gives f = 0.5 and the full jumpPower, while p =
        // 0.5 gives f = 0, a landing.
        const double f = hops - std::floor(hops);
        v.y += static_cast<float>(spec.jumpPower * 4 * f * (1 - f));
    }
    return v;
}

}  // namespace

// ---- TweenRef ----------------------------------------------------------------------

TweenRef::TweenRef(Stage* stage, uint64_t id) : stage_(stage), id_(id) {
    if (!stage_) return;
    // Attaching comes first because showEndNow does nothing until the system knows its stage.
    stage_->tweens().attach(stage_);
    stage_->tweens().showEndNow(id_);
}

TweenRef& TweenRef::delay(float seconds) {
    TweenState* t = stage_ ? stage_->tweens().get(id_) : nullptr;
    if (!t) return *this;
    // The delay is read afresh in each update, so changing it on a tween under way shifts its
    // progress as well.
    t->spec.delay = seconds;
    // A zero-length tween showed its end when made; with a delay it waits like any other.
    if (seconds > 0 && t->shownEarly && !t->begun) {
        // Puts back the value saved by showEndNow, so the object looks untouched while the delay
        // runs.
        if (Object* o = stage_->object(t->target)) writeValue(*stage_, *o, t->spec, t->beforeShown);
        t->shownEarly = false;
    }
    return *this;
}

TweenRef& TweenRef::ease(Ease e) {
    if (TweenState* t = stage_ ? stage_->tweens().get(id_) : nullptr) t->spec.ease = e;
    return *this;
}

TweenRef& TweenRef::loops(int count, LoopMode mode) {
    if (TweenState* t = stage_ ? stage_->tweens().get(id_) : nullptr) {
        // Negative means endless. 0 behaves like 1, because update() takes at least one pass.
        t->spec.loops = count;
        t->spec.loopMode = mode;
    }
    return *this;
}

TweenRef& TweenRef::onDone(std::string operation) {
    if (TweenState* t = stage_ ? stage_->tweens().get(id_) : nullptr) t->onDone = std::move(operation);
    return *this;
}

TweenRef& TweenRef::relative(bool on) {
    // Read when the tween begins, where the offset is added to the start value; setting it later
    // no longer changes the end value.
    if (TweenState* t = stage_ ? stage_->tweens().get(id_) : nullptr) t->spec.relative = on;
    return *this;
}

// The object stays at the last value written, and on-done does not run.
void TweenRef::kill() {
    if (stage_) stage_->tweens().kill(id_);
}

bool TweenRef::alive() const {
    const TweenState* t = stage_ ? stage_->tweens().get(id_) : nullptr;
    // A finished preset stays in the list, so finding the state is not enough; the phase has to be
    // checked too. Waiting and paused tweens count as alive.
    return t && t->phase != TweenState::Phase::Done;
}

// ---- TweenSystem -------------------------------------------------------------------

uint64_t TweenSystem::add(ObjectId target, const TweenSpec& spec, ScriptId owner) {
    TweenState t;
    t.id = nextId_++;
    t.target = target;
    t.spec = spec;
    t.owner = owner;
    t.phase = TweenState::Phase::Running;
    // A tween made between updates skips the first dt, part of which passed before it existed. One
    // made during an update first runs in the next frame and counts that dt in full.
    t.fresh = !updating_;
    (updating_ ? added_ : tweens_).push_back(std::move(t));
    // Runs after the push because showEndNow looks the tween up by id.
    showEndNow(nextId_ - 1);
    return nextId_ - 1;
}

void TweenSystem::showEndNow(uint64_t id) {
    TweenState* t = stage_ ? get(id) : nullptr;
    // A relative tween has no known end until its start is captured, and a punch ends where it
    // started, so neither has an end value to show early.
    if (!t || t->begun || t->shownEarly || t->preset || t->spec.duration > 0 || t->spec.delay > 0 ||
        t->spec.relative || t->spec.ease == Ease::Punch)
        return;
    if (Object* o = stage_->object(t->target)) {
        // The old value must be read before the write below covers it; TweenRef::delay may need it
        // back.
        t->beforeShown = readValue(*stage_, *o, t->spec);
        t->shownEarly = true;
        writeValue(*stage_, *o, t->spec, t->spec.to);
    }
}

uint64_t TweenSystem::addPreset(ObjectId target, const TweenSpec& spec, std::string group, bool autoPlay,
                                std::string onDone, ObjectId onDoneTarget) {
    TweenState t;
    t.id = nextId_++;
    t.target = target;
    t.spec = spec;
    t.group = std::move(group);
    t.preset = true;
    // Without autoPlay the tween stays put, its delay not counting, until playGroup names its
    // group.
    t.phase = autoPlay ? TweenState::Phase::Running : TweenState::Phase::Waiting;
    t.fresh = !updating_;
    t.onDone = std::move(onDone);
    t.onDoneTarget = onDoneTarget;
    (updating_ ? added_ : tweens_).push_back(std::move(t));
    return nextId_ - 1;
}

// Use the returned pointer at once: adding or killing tweens, or the end of an update, can move
// the entries it points into.
TweenState* TweenSystem::get(uint64_t id) {
    // Ids only grow and the list keeps its order, so the main list is sorted by id.
    auto it = std::lower_bound(tweens_.begin(), tweens_.end(), id,
                               [](const TweenState& t, uint64_t v) { return t.id < v; });
    // A killed tween is reported as gone even while its entry still waits to be erased, so refs to
    // it go stale immediately.
    if (it != tweens_.end() && it->id == id) return it->killed ? nullptr : &*it;
    for (TweenState& t : added_)
        if (t.id == id) return t.killed ? nullptr : &t;
    return nullptr;
}

void TweenSystem::kill(uint64_t id) {
    if (TweenState* t = get(id)) t->killed = true;
    // During an update the entry is only marked, because erasing would shift the list under the
    // running loop; update() erases it at the end.
    if (!updating_) std::erase_if(tweens_, [](const TweenState& t) { return t.killed; });
}

void TweenSystem::killTarget(ObjectId target) {
    for (TweenState& t : tweens_)
        if (t.target == target) t.killed = true;
    for (TweenState& t : added_)
        if (t.target == target) t.killed = true;
    if (!updating_) std::erase_if(tweens_, [](const TweenState& t) { return t.killed; });
}

// The callback may change a tween but must not add or erase any, since that would invalidate the
// iterators of these loops.
template <class F>
static void forEachLive(std::vector<TweenState>& a, std::vector<TweenState>& b, F&& f) {
    for (TweenState& t : a)
        if (!t.killed) f(t);
    for (TweenState& t : b)
        if (!t.killed) f(t);
}

// Starts waiting presets and resumes paused ones. Running and finished ones are left alone, so
// playing a group again does not replay what has ended.
void TweenSystem::playGroup(std::string_view group) {
    forEachLive(tweens_, added_, [&](TweenState& t) {
        if (!t.preset || t.group != group) return;
        if (t.phase == TweenState::Phase::Waiting) {
            t.phase = TweenState::Phase::Running;
            t.elapsed = 0;
            // Makes the next update past the delay capture the start value anew.
            t.begun = false;
            t.loopsDone = 0;
            t.fresh = !updating_;
        } else if (t.phase == TweenState::Phase::Paused) {
            // Elapsed time is kept, so the tween goes on from where it was paused.
            t.phase = TweenState::Phase::Running;
        }
    });
}

void TweenSystem::shiftPositions(ObjectId target, Vec2 d) {
    forEachLive(tweens_, added_, [&](TweenState& t) {
        if (t.target != target || t.spec.relative) return;
        ShiftPositionSpec(t.spec, d);
        // The two captured values travel as the to and from of a throwaway spec, so they go
        // through the same ShiftPositionSpec as the tween's own end. With an unmoved start, a
        // tween under way would still be drawn from the old place.
        TweenSpec start;  // the captured start value moves the same way
        start.property = t.spec.property;
        start.to = t.start;
        start.from = t.beforeShown;
        ShiftPositionSpec(start, d);
        t.start = start.to;
        t.beforeShown = start.from;
    });
}

void TweenSystem::pauseGroup(std::string_view group) {
    // Waiting tweens are not touched, so a later playGroup still starts them from the beginning.
    forEachLive(tweens_, added_, [&](TweenState& t) {
        if (t.preset && t.group == group && t.phase == TweenState::Phase::Running)
            t.phase = TweenState::Phase::Paused;
    });
}

// Takes in code tweens as well as presets, while playGroup resumes presets only.
void TweenSystem::pauseTarget(ObjectId target) {
    forEachLive(tweens_, added_, [&](TweenState& t) {
        if (t.target == target && t.phase == TweenState::Phase::Running) t.phase = TweenState::Phase::Paused;
    });
}

void TweenSystem::update(Stage& stage, float dt) {
    if (!stage_) stage_ = &stage;
    // While this is set, new tweens go to added_ and kills only mark, which keeps the references
    // and indexes below valid.
    updating_ = true;
    bool anyDone = false;

    for (TweenState& t : tweens_) {
        if (t.killed || t.phase != TweenState::Phase::Running) continue;
        Object* o = stage.object(t.target);
        if (!o) {  // the object went: the tween goes with it, no on-done
            t.killed = true;
            continue;
        }
        // Elapsed time does not advance either, so the loop later continues without a jump. A
        // tween that has not begun is let through to reach its start.
        if (t.begun && t.spec.loops < 0 && stage.endlessResting()) continue;  // holds where it is
        if (t.fresh) t.fresh = false;  // made this frame, before the tweens ran: starts at 0
        else t.elapsed += dt;
        // With a delay of 0.5, an elapsed sum of 0.4999995 already passes, so rounding cannot cost
        // an extra frame.
        if (t.elapsed + kTimeSlack < t.spec.delay) continue;

        if (!t.begun) {
            t.begun = true;
            ++begun_;
            // Captured only after the delay, so changes made to the object while the tween waited
            // are taken into account.
            t.start = t.spec.hasFrom ? t.spec.from : readValue(stage, *o, t.spec);
            // Turns the offset into an absolute end, once: start 10 with an offset of 5 gives 15.
            // CalmDown below therefore sees the final end value.
            if (t.spec.relative) t.spec.to = t.start + t.spec.to;
            if (stage.care().calmMotion) calm::CalmDown(t.spec, t.start);
        }

        const double d = t.spec.duration;
        // The slack can let a tween in slightly before its delay is over, which would make this
        // negative without the clamp.
        const double run = std::max(0.0, t.elapsed - t.spec.delay);
        const bool yoyo = t.spec.loopMode == LoopMode::Yoyo;
        const bool endless = t.spec.loops < 0;
        // Handled apart because the pass arithmetic below divides by d. An endless tween of zero
        // length keeps running and writes its end value each frame.
        if (d <= 0) {
            writeValue(stage, *o, t.spec, passEnd(t.spec, t.start));
            if (!endless) {
                t.phase = TweenState::Phase::Done;
                anyDone = true;
            }
            continue;
        }

        const double total = d * std::max(1, t.spec.loops);
        if (!endless && run + kTimeSlack >= total) {
            // Finished, however far the step overshot: land exactly on the last pass's end.
            const int passes = std::max(1, t.spec.loops);
            // An even number of yoyo passes finishes with a way back: 2 passes go out and return,
            // 3 end at the far side.
            const bool backAtStart = yoyo && passes % 2 == 0;
            writeValue(stage, *o, t.spec, backAtStart ? t.start : passEnd(t.spec, t.start));
            t.loopsDone = passes;
            t.phase = TweenState::Phase::Done;
            anyDone = true;
            continue;
        }

        // With d = 0.5 and run = 1.2, pass is 2 and p is 0.4. Whole passes are dropped in pairs,
        // here 2 passes or 1.0 s, so that yoyo keeps its direction.
        double pass = std::floor(run / d), p = (run - pass * d) / d;
        double whole = std::floor(pass / 2) * 2, wholeTime = whole * d;  // what an endless one may drop
        if (endless && t.spec.gap > 0) {
            // A round (one pass, out and back for yoyo), then its gap standing at the round's end.
            const double passes = yoyo ? 2 : 1, roundTime = passes * d + t.spec.gap;
            const double rounds = std::floor(run / roundTime), within = run - rounds * roundTime;
            // Yoyo with d = 1 and gap 0.5 has rounds of 2.5 s. At run = 4.8, within is 2.3, so
            // pass is held at 1 and p at 1: the object stands at its start until the round ends.
            pass = std::min(std::floor(within / d), passes - 1);
            p = std::min(1.0, (within - pass * d) / d);
            pass += rounds * passes;
            whole = rounds * passes;
            wholeTime = rounds * roundTime;
        }
        t.loopsDone = static_cast<int>(pass);
        // Odd yoyo passes run on 1 - p, easing included, so the way back retraces the way out.
        const bool backwards = yoyo && (static_cast<long long>(pass) % 2 == 1);
        writeValue(stage, *o, t.spec, valueAt(t.spec, t.start, t.spec.to, backwards ? 1 - p : p));
        if (endless && whole > 0) {
            // Drop whole rounds so endless tweens keep their precision.
            t.elapsed -= wholeTime;
            t.loopsDone -= static_cast<int>(whole);
        }
    }

    if (anyDone) {
        // By index: on-done may add tweens (they wait in added_) but never grows this list.
        for (size_t i = 0; i < tweens_.size(); ++i) {
            TweenState& t = tweens_[i];
            if (t.phase != TweenState::Phase::Done || t.killed) continue;
            // Marked before on-done is called, so a ref to this tween used inside that operation
            // already finds it gone.
            if (!t.preset) t.killed = true;  // a finished code tween is gone
            if (t.onDone.empty()) continue;
            if (t.preset) {
                const std::string op = std::exchange(t.onDone, {});  // on-done runs once
                // Without a target of its own, the message goes to the tweened object.
                stage.sendByName(t.onDoneTarget ? t.onDoneTarget : t.target, op);
            } else if (Script* s = stage.script(t.owner)) {
                const std::string op = std::move(t.onDone);
                stage.invoke(*s, op);
            }
        }
    }

    updating_ = false;
    // Erasing keeps the order and the added tweens, whose ids are higher, go on the end, so the
    // list stays sorted for the binary search in get().
    std::erase_if(tweens_, [](const TweenState& t) { return t.killed; });
    if (!added_.empty()) {
        for (TweenState& t : added_)
            if (!t.killed) tweens_.push_back(std::move(t));
        added_.clear();
    }
}

size_t TweenSystem::size() const {
    size_t n = 0;
    for (const auto* list : {&tweens_, &added_})
        for (const TweenState& t : *list) n += !t.killed && t.phase != TweenState::Phase::Done;
    return n;
}

size_t TweenSystem::running() const {
    size_t n = 0;
    for (const auto* list : {&tweens_, &added_})
        for (const TweenState& t : *list) n += !t.killed && t.phase == TweenState::Phase::Running;
    return n;
}

bool TweenSystem::moving(ObjectId target) const {
    for (const auto* list : {&tweens_, &added_})
        for (const TweenState& t : *list) {
            // A tween still in its delay is Running too, so an object about to move already counts
            // as moving.
            if (t.killed || t.phase != TweenState::Phase::Running || t.target != target || t.spec.loops < 0)
                continue;
            switch (t.spec.property) {
                case TweenProperty::Position:
                case TweenProperty::PositionX:
                case TweenProperty::PositionY:
                case TweenProperty::Jump:
                    return true;
                default:
                    break;
            }
        }
    return false;
}

void TweenSystem::clear() {
    // Marking is enough during an update, which erases at its end. nextId_ is not reset, so an old
    // ref cannot match a later tween.
    for (TweenState& t : tweens_) t.killed = true;
    for (TweenState& t : added_) t.killed = true;
    if (!updating_) {
        tweens_.clear();
        added_.clear();
    }
}

// ---- The named-parameter tween ----------------------------------------------------

TweenRef MakeNamedTween(Stage& stage, ObjectId target, const NamedTweenArgs& args, ScriptId owner) {
    Object* o = stage.object(target);
    // The empty ref returned here accepts the builder calls and ignores them.
    if (!o) return {};
    TweenSpec spec;
    using P = NamedTweenArgs::Property;
    spec.property = args.property == P::Rotation ? TweenProperty::Rotation
                  : args.property == P::Scale    ? TweenProperty::Scale
                                                 : TweenProperty::Position;
    spec.axes = (args.x ? 1u : 0u) | (args.y ? 2u : 0u) | (args.z ? 4u : 0u);
    // Needs spec.property set first, since readValue goes by it. spec.local is left false, so
    // positions are world ones.
    const Vec3 current = readValue(stage, *o, spec);
    const Vec3 given{args.x.value_or(current.x), args.y.value_or(current.y), args.z.value_or(current.z)};
    spec.duration = args.time;
    spec.delay = args.delay;
    spec.ease = ToEase(args.easetype);
    const NamedLoopType loop = args.looptype.value_or(NamedLoopType::none);
    // Any loop type other than none runs endlessly.
    spec.loops = loop == NamedLoopType::none ? 1 : -1;
    spec.loopMode = loop == NamedLoopType::pingPong ? LoopMode::Yoyo : LoopMode::Restart;
    if (args.from) {
        // Take the given values now and come back to the ones the object had.
        spec.fromDirection = true;
        spec.hasFrom = true;
        spec.from = given;
        spec.to = current;
        // Shown at once rather than at the first update, so the object does not stand at its old
        // place during the delay. At x = 3 with x = 10 given, it jumps to 10 and animates back to
        // 3.
        writeValue(stage, *o, spec, given);
    } else {
        spec.to = given;
    }
    return TweenRef(&stage, stage.tweens().add(target, spec, owner));
}

}  // namespace stage

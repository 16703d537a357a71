#include "drag/drag.h"

#include <algorithm>
#include <cmath>

#include "stage/core/stage.h"

namespace game {

// ---- subscriber lists ------------------------------------------------------------

SubscriberList::Callback SubscriberList::Make(std::function<void()> fn) {
    return std::make_shared<const std::function<void()>>(std::move(fn));
}

SubscriberList::SubscriberList() : list_(std::make_shared<const List>()) {}

template <class Change>
void SubscriberList::swapIn(Change&& change) {
    std::shared_ptr<const List> seen = list_.load();
    for (;;) {
        auto next = std::make_shared<List>(*seen);
        change(*next);
        // On failure `seen` becomes the list another thread put in; build on that one.
        if (list_.compare_exchange_weak(seen, std::shared_ptr<const List>(std::move(next)))) return;
    }
}

void SubscriberList::subscribe(Callback cb) {
    if (!cb) return;
    swapIn([&](List& l) { l.push_back(cb); });
}

void SubscriberList::unsubscribe(const Callback& cb) {
    swapIn([&](List& l) {
        auto it = std::find(l.rbegin(), l.rend(), cb);
        if (it != l.rend()) l.erase(std::next(it).base());
    });
}

void SubscriberList::raise() const {
    // The list in hand stays whole even if it is swapped out while it runs.
    const std::shared_ptr<const List> now = list_.load();
    for (const Callback& cb : *now) (*cb)();
}

size_t SubscriberList::size() const { return list_.load()->size(); }

// ---- rules -----------------------------------------------------------------------

const DragRule* DragRuleFor(std::string_view objectName) {
    for (const DragRule& r : kDragRules)
        if (r.name == objectName) return &r;
    return nullptr;
}

void DragLookups(std::string_view objectName, std::vector<std::string>& objects, std::vector<std::string>& groups) {
    const DragRule* rule = DragRuleFor(objectName);
    if (!rule) return;
    auto add = [&](std::initializer_list<std::string_view> names) {
        for (std::string_view n : names) objects.emplace_back(n);
    };
    add({rule->hint});
    switch (rule->kind) {
        case DragRuleKind::Mixer:
            add({"mixl", "bls", "bul", "co", "mg"});
            groups.emplace_back("10");
            break;
        case DragRuleKind::Pipe:
            add({"candy", "pi", "ps", "co", "mg"});
            for (const PourDone& p : kPourDone)
                if (p.operation == rule->pourDone) groups.emplace_back(p.group);
            break;
        case DragRuleKind::Stick:
            add({"stick"});
            groups.emplace_back("2");
            break;
        case DragRuleKind::Fridge: add({"frig", "dor1"}); break;
    }
}

namespace {

stage::Vec3 Limited(stage::Vec3 p, const DragLimits& l) {
    return {std::clamp(p.x, l.minX, l.maxX), std::clamp(p.y, l.minY, l.maxY), p.z};
}

}  // namespace

std::string_view Drag::objectName() const {
    const stage::Object* o = stage().object(object());
    return o ? std::string_view(o->name) : std::string_view();
}

stage::Vec3 Drag::pointerWorld() const {
    const stage::Vec2 px = PointerPosition();
    return ScreenToWorld(px.x, px.y, screenPoint.z);
}

bool Drag::inside(std::string_view target, float x, float y) const {
    return SpriteBounds(target).containsStrict(x, y);
}

// Something still on its way in (the whisk dropping into the bowl) is not taken yet:
// held, it would stay where the finger caught it instead of where it was going.
// (While an assisted drag plays, a press leaves it be: it is already doing what was asked.)
void Drag::OnPressBegin() {
    grabbed = !IsArriving(object()) && !assisting;
    if (!grabbed) return;
    pos = GetPosition(object());
    offset = GetPosition(object()) - pointerWorld();
    pressedAt = Time();
    pressedWorld = pointerWorld();
    ShowPointer();
    ActionDownEvent.raise();
}

void Drag::OnPressMove() {
    if (!grabbed) return;
    step(pointerWorld() + offset);
}

void Drag::step(stage::Vec3 p) {
    SetPosition(object(), p);
    if (const DragRule* rule = DragRuleFor(objectName())) {
        switch (rule->kind) {
            case DragRuleKind::Mixer: mixerStep(*rule, p); break;
            case DragRuleKind::Pipe: pipeStep(*rule, p); break;
            case DragRuleKind::Stick: stickStep(*rule, p); break;
            case DragRuleKind::Fridge: fridgeStep(*rule, p); break;
        }
    }
    ActionMoveEvent.raise();
}

// Stirring: the mixture grows and turns over only while the mixer is moved about.
void Drag::mixerStep(const DragRule& rule, stage::Vec3 p) {
    const std::string_view m = rule.name;
    HideSprite(rule.hint);
    const stage::Vec3 l = Limited(p, *rule.limits);
    SetPosition(object(), l);
    Log("in drage");
    if (CurrentSpriteName("mixl") == rule.doneSprite) {
        SetAnimator(m, false);
        SetAnimator("mixl", false);
        PauseFrames("mixl");
        PauseSound("bls");
        PlayParticles("co");
        PlaySoundAfter("mg", 0.3);
        MoveTo(m, {0.2516535f, 2.846295f, 0}, 0.5f);
        MoveXTo(m, 10, 0.5f).delay(1.5f);
        PlayGroup("10");
        // Stirred: the whisk leaves the finger for good, as a full mould's pipe does, so a
        // child still holding it cannot drag it against its way out. No release will come
        // to stop the bubbles and the stir, so they stop here.
        StopParticles("bul");
        StopSound("bls");
        RemoveDrag(object());
        return;
    }
    if (!IsSoundPlaying("bls")) PlaySound("bls");
    PlayParticles("bul");
    SetAnimator(m, true);
    SetAnimator("mixl", true);
    ScaleTo("mixl", {1, 1, 1}, 0.2f);
    ScaleTo("wl", {0, 0, 0}, 0.2f);
    ScaleTo("sl", {0, 0, 0}, 0.2f);
    ScaleTo("syl", {0, 0, 0}, 0.2f);
    // A new stir starts, a running one goes on, one paused by a release goes on from its frame.
    PlayFrames("mixl");
    ResumeFrames("mixl");
}

// Pouring: held over the mould, the pipe fills it; one pour runs at a time.
void Drag::pipeStep(const DragRule& rule, stage::Vec3 p) {
    HideSprite(rule.hint);
    const stage::Vec3 l = Limited(p, *rule.limits);
    SetPosition(object(), l);
    if (inside("candy", l.x, l.y)) {
        Log("In drage ");
        if (!IsParticlesPlaying("pi")) {
            PlayParticles("pi");
            PlaySound("ps");
            FadeTo("candy", 1, 8).delay(0.5f).onDone(std::string(rule.pourDone));
            FadeTo("candy", 1, 10);
        }
    } else if (!rule.staysOutside) {
        SetPosition(object(), pos);
    }
}

void Drag::stickStep(const DragRule& rule, stage::Vec3 p) {
    HideSprite(rule.hint);
    ScaleTo(rule.name, {1.07f, 1.07f, 0}, 0.1f);
    if (inside("stick", p.x, p.y)) {
        Log("In stick drage ");
        RemoveDrag(rule.name);
        FadeTo("stick", 1, 0).delay(0).onDone("comp");
        DestroyObject(rule.name);
        PlayGroup("2");
    }
}

void Drag::fridgeStep(const DragRule& rule, stage::Vec3 p) {
    HideSprite(rule.hint);
    if (!inside("frig", p.x, p.y)) return;
    Log("In frig drage ");
    RemoveDrag(rule.name);
    MoveTo(rule.name, {-0.1266346f, 0.5471445f, 0}, 0.5f);
    SetSortingOrder("dor1", 10);
    if (stage::Script* freezing = FindScript(rule.freezingScript))
        stage().invoke(*freezing, "co");
    else
        stage().contentError("content: scene \"" + CurrentSceneName() + "\": no script \"" +
                             std::string(rule.freezingScript) + "\" for co");
}

void Drag::OnPressEnd() {
    if (!grabbed) return;
    grabbed = false;
    const stage::Vec3 moved = pointerWorld() - pressedWorld;
    const bool tapped = Time() - pressedAt <= kAssistTapSeconds &&
                        std::hypot(moved.x, moved.y) < kAssistTapSlop;
    release();
    // Assist mode: a tap plays the drag, from where the object stands.
    if (tapped && GetInt(kAssistSetting) == 1 && DragRuleFor(objectName())) {
        assisting = true;
        assistStart = Time();
        pos = GetPosition(object());
    }
}

void Drag::release() {
    if (const DragRule* rule = DragRuleFor(objectName())) {
        if (rule->kind == DragRuleKind::Mixer) {
            // Let go before the mixture is done: the hint shows again what to do.
            if (CurrentSpriteName("mixl") != rule->doneSprite) ShowSprite(rule->hint);
            StopParticles("bul");
            PauseFrames("mixl");
            SetAnimator(rule->name, false);
            SetAnimator("mixl", false);
            StopSound("bls");
        } else if (rule->kind == DragRuleKind::Pipe) {
            StopParticles("pi");
            PauseTweensOf("candy");  // both fades of the pour
            PauseSound("ps");
        }
    }
    SetPosition(object(), pos);
    ShowPointer();
    ActionUpEvent.raise();
}

// ---- assist mode -----------------------------------------------------------------

// Where the assisted drag has the object `t` seconds in: stirring goes across the bowl
// and back; the others glide to the middle of their target and stay there, as a held
// finger does, until the rule takes the object on.
stage::Vec3 Drag::assistedPlace(const DragRule& rule, double t) const {
    const auto eased = [](double k) { return k * k * (3 - 2 * k); };
    std::string_view target;
    for (const AssistTarget& a : kAssistTargets)
        if (a.kind == rule.kind) target = a.target;
    if (target.empty()) {
        const double phase = std::fmod(t / kAssistSweep, 2.0);
        const float k = float(eased(phase < 1 ? phase : 2 - phase));
        return {pos.x - kAssistStirWidth * k, pos.y, pos.z};
    }
    const stage::Rect box = SpriteBounds(target);
    const stage::Vec3 to{(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2, pos.z};
    const float k = float(eased(std::min(1.0, t / kAssistGlide)));
    return pos + (to - pos) * k;
}

// The rules take the object off when they are done (RemoveDrag): then this stops too.
void Drag::Update() {
    if (!assisting) return;
    const DragRule* rule = DragRuleFor(objectName());
    const double t = Time() - assistStart;
    if (!rule || t > kAssistLongest) {
        assisting = false;
        release();
        return;
    }
    step(assistedPlace(*rule, t));
}

// ---- a full mould ----------------------------------------------------------------

void Drag::pourDone(const PourDone& effect) {
    StopParticles("pi");
    PlayParticles("co");
    PlaySoundAfter("mg", 0.3);
    MoveYTo(effect.pipe, 10, 1.5f);
    PlayGroup(effect.group);
    // A full mould takes no more: the pipe leaves the finger for good, so one held on
    // cannot start a new pour once the stream dies, nor come back down when let go.
    // (The stick's arrival runs this effect too; its pipe is long gone by then.)
    if (objectName() == effect.pipe) {
        StopSound("ps");
        RemoveDrag(object());
    }
}

void Drag::comp() { pourDone(kPourDone[0]); }
void Drag::cm() { pourDone(kPourDone[1]); }
void Drag::cm1() { pourDone(kPourDone[2]); }

void Drag::Describe(stage::ScriptClass<Drag>& c) {
    c.op("comp", &Drag::comp).op("cm", &Drag::cm).op("cm1", &Drag::cm1);
}

}  // namespace game

/*
 * Runs scenes as trees of objects held in reusable slots, advancing them one frame per step. A
 * step moves game time, reads input and lets overlays hold the scene back; otherwise Starts,
 * touches, Updates, sequences, delayed calls, simulation and tweens follow in that order. Objects
 * are named by slot and generation, scripts by serial, so code looks them up again after a
 * callback. Destroying, script removal and requested loads are queued for endOfFrame, after the
 * scene's callbacks have returned. Authored and copied objects are made as a batch first;
 * finishBuild then sets their fields and wakes them.
 */
#include "stage/core/stage.h"
#include "stage/touch/forgiving.h"
#include "stage/core/transform.h"

#include "stage/touch/scroll.h"
#include "stage/overlays/parental_gate.h"

#include <algorithm>
#include <cmath>

namespace stage {

namespace {

// Waits and delayed calls land on the first frame at or after their due time; the
// slack keeps sums like 0.5 + 3 + 1 from missing a frame by a rounding error.
constexpr double kDueSlack = 1e-9;

// Walks up the parents starting at maybeChild itself, so an object counts as its own descendant
// and setParent also refuses to hang an object under itself.
bool isDescendant(const Stage& st, ObjectId maybeChild, ObjectId ancestor) {
    for (const Object* o = st.object(maybeChild); o; o = st.object(o->parent))
        if (o->id == ancestor) return true;
    return false;
}

}  // namespace

Stage::Stage(Config config)
    : config_(std::move(config)), tweens_(std::make_unique<TweenSystem>(this)),
      scrollFinger_(std::make_unique<ScrollFinger>()), random_(config_.seed) {
    // Room for a busy scene, so that warm frames never grow these.
    slots_.reserve(512);
    freeSlots_.reserve(512);
    sceneRoots_.reserve(128);
    keptRoots_.reserve(16);
    delayed_.reserve(64);
    toStart_.reserve(128);
    toDestroy_.reserve(64);
    toRemoveScript_.reserve(8);
    overlays_.reserve(8);
    // The stage owns the gate through gate_; the overlay list holds a plain pointer to it.
    gate_ = std::make_unique<ParentalGate>();
    addOverlay(gate_.get());
}

Stage::~Stage() {
    // Scripts (and the sequences they own) go before the subsystems they might name.
    sceneRoots_.clear();
    keptRoots_.clear();
    slots_.clear();
}

// ---- tree walks ------------------------------------------------------------------
// By index, never over copies: a callback may add objects or children while we walk.

template <class F>
void Stage::visitAll(ObjectId id, F& f) {
    Object* o = object(id);
    if (!o) return;
    f(*o);
    // The size is read again on each turn, so children that f appends are visited in the same
    // walk. The pointer o stays good when slots_ grows, because objects sit behind a unique_ptr.
    for (size_t i = 0; i < o->children.size(); ++i) visitAll(o->children[i], f);
}

template <class F>
void Stage::forEachObject(F&& f) {
    for (size_t i = 0; i < sceneRoots_.size(); ++i) visitAll(sceneRoots_[i], f);
    for (size_t i = 0; i < keptRoots_.size(); ++i) visitAll(keptRoots_[i], f);
}

template <class F>
void Stage::visitActive(ObjectId id, F& f) {
    Object* o = object(id);
    // An object that is off hides its whole subtree, whatever the children's own flags say.
    if (!o || !o->activeSelf) return;
    f(*o);
    // activeSelf is tested before each child: a callback that switches this object off ends the
    // walk through its remaining children.
    for (size_t i = 0; i < o->children.size() && o->activeSelf; ++i) visitActive(o->children[i], f);
}

template <class F>
void Stage::walkActive(F&& f) {
    for (size_t i = 0; i < sceneRoots_.size(); ++i) visitActive(sceneRoots_[i], f);
    for (size_t i = 0; i < keptRoots_.size(); ++i) visitActive(keptRoots_[i], f);
}

// ---- running ---------------------------------------------------------------------

void Stage::start(int buildIndex) {
    // Checked before anything is touched, so a wrong index leaves the care settings, the play
    // clock and the current scene as they were.
    if (!content().scene(buildIndex)) {
        contentError("content: no scene at build index " + std::to_string(buildIndex) + " to start");
        return;
    }
    care_ = Care::From(settings());
    playClock_.restart(time_, care_.playLimitMinutes, settings().getInt(care::kResting) != 0);
    loadNow(buildIndex);
}

void Stage::setInput(const InputFrame& frame) { nextInput_ = frame; }

void Stage::step(double dt) {
    // Counted up first: runUpdates and runDelayedCalls compare against this number to tell this
    // frame's work from earlier work.
    ++frame_;
    // Game time runs on scaled time while readInput gets the raw dt. With dt 0.02 and timeScale_
    // 0.5, time_ moves by 0.01; at scale 0 it stands still, but input is still read.
    const double scaled = dt * timeScale_;
    time_ += scaled;
    frameTime_ = scaled;

    readInput(dt);

    const Vec2 screen = screenSize();
    // Edge-anchored objects are moved just when the screen size differs from the one they were
    // last placed for.
    if (screen.x != anchoredScreen_.x || screen.y != anchoredScreen_.y) {
        anchoredScreen_ = screen;
        FollowEdges(*this);
    }
    // Even a held frame ends with endOfFrame, so queued destroys and a pending load still go
    // through. Game time was already advanced above.
    if (runOverlays(scaled)) {  // a full-screen advert or the gate: the scene waits
        endOfFrame();
        return;
    }
    giveBackKeyToScene();
    // Starts come before input and Updates, so a script queued in an earlier frame gets its Start
    // and its first Update in the same frame. Touches come before Updates, which therefore see
    // their effect at once.
    runStarts();
    dispatchInput();
    runUpdates();
    runSequences();
    runDelayedCalls();
    simulate(float(scaled));
    tweens_->update(*this, float(scaled));
    noteEndlessRest(scaled);
    restWhenOverdue();
    endOfFrame();
}

void Stage::requestQuit() {
    quit_ = true;
    services().Quit();
}

// True while coming frames have something to do without waiting for a set time. Waits with a due
// time do not count here; nextDueTime reports those. So a sequence in NextFrame makes the stage
// busy, one in Wait does not.
bool Stage::busy() const {
    if (held_) return true;
    for (const Overlay* o : overlays_)
        if (o->busy()) return true;
    if (pendingLoad_ || !toDestroy_.empty() || !toRemoveScript_.empty() || tweens_->anyRunning()) return true;
    for (ScriptId id : toStart_)  // those on switched-off objects wait without a frame
        if (activeInHierarchy(id.object)) return true;
    if (input_.pointerDown) return true;
    for (const Slot& s : slots_) {
        const Object* o = s.object.get();
        // Animation, sound and the rest advance through walkActive, which skips objects that are
        // off, so they cannot make the stage busy.
        if (!o || !activeInHierarchy(o->id)) continue;
        if (o->animator && o->animator->on) return true;
        if (o->frames && o->frames->running()) return true;
        if (o->scroll && ScrollMoving(*o->scroll)) return true;
        if (o->particles && (o->particles->playing || !o->particles->particles.empty())) return true;
        if (o->sound && o->sound->state == SoundSource::State::Playing) return true;
        for (const auto& sc : o->scripts)
            for (const Sequence& q : sc->sequences_)
                if (q.handle() && !q.done() && q.handle().promise().frameWait) return true;
    }
    return false;
}

// Finds the earliest game time at which something that waits comes due, or nothing if nothing
// waits. The result is on the clock of time_, not a span from now.
std::optional<double> Stage::nextDueTime() const {
    std::optional<double> best;
    auto take = [&](double t) { if (!best || t < *best) best = t; };
    // delayed_ is sorted by due time, so its front stands for the whole list.
    if (!delayed_.empty()) take(delayed_.front().due);
    for (const Slot& s : slots_) {
        const Object* o = s.object.get();
        if (!o) continue;
        if (o->sound && o->sound->state == SoundSource::State::Scheduled) take(o->sound->startAt);
        // The end of a sound that does not loop counts as a due time: at time_ 10, a 3 s clip at
        // position 1 ends at 12. A position past the clip's end gives the present time, never an
        // earlier one.
        if (o->sound && o->sound->state == SoundSource::State::Playing && !o->sound->loop && activeInHierarchy(o->id))
            take(time_ + std::max(0.0, config_.assets->clipLength(o->sound->clip) - o->sound->position));
        for (const auto& sc : o->scripts)
            for (const Sequence& q : sc->sequences_)
                if (q.handle() && !q.done() && !q.handle().promise().frameWait) take(q.handle().promise().due);
    }
    return best;
}

// ---- scene flow ------------------------------------------------------------------

void Stage::requestLoad(int buildIndex) {
    if (!content().scene(buildIndex)) {
        contentError("content: scene \"" + sceneName_ + "\": no scene at build index " +
                     std::to_string(buildIndex) + " for LoadScene");
        return;
    }
    // The first valid request wins: later ones are dropped until endOfFrame has taken this one.
    // Loading waits until then because the script that asks may itself belong to the scene that
    // goes.
    if (!pendingLoad_) pendingLoad_ = buildIndex;
}

void Stage::requestLoad(std::string_view name) {
    int index = content().indexOf(name);
    if (index < 0) {
        contentError("content: scene \"" + sceneName_ + "\": no scene \"" + std::string(name) + "\" for LoadScene");
        return;
    }
    if (!pendingLoad_) pendingLoad_ = index;
}

const SceneDef* Stage::currentSceneDef() const { return content().scene(sceneIndex_); }

void Stage::loadNow(int buildIndex) {
    const SceneDef* def = content().scene(buildIndex);
    if (!def) return;
    // The old scene ends while sceneName_ and sceneIndex_ still describe it. The new values, with
    // the raised serial, must be in place before build, since makeObject stamps the serial on
    // objects and error messages quote the name.
    endScene();
    sceneIndex_ = buildIndex;
    sceneName_ = def->name;
    ++sceneSerial_;
    std::vector<Made> made;
    for (const ObjectDef& od : def->objects) build(od, {}, made);
    finishBuild(made, true);
    log().info("stage: scene " + std::to_string(buildIndex) + " \"" + sceneName_ + "\" loaded");
}

void Stage::endScene() {
    // Pending destroys of the old scene are moot; kept objects' ones still count.
    for (size_t i = 0; i < sceneRoots_.size(); ++i) destroyTree(sceneRoots_[i]);
    // destroyTree leaves the root list alone, so the list is emptied here. Entries left in
    // toDestroy_ for these objects do no harm: endOfFrame skips ids that no longer find an object.
    sceneRoots_.clear();
    // Filtered rather than cleared: scripts on kept objects may still be waiting for their Start.
    std::erase_if(toStart_, [&](ScriptId id) { return !script(id); });
}

// ---- objects (found in lookup.cpp, placed in transform.cpp) ------------------------

ObjectId Stage::makeObject(std::string name, ObjectId parent) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = uint32_t(slots_.size());
        slots_.emplace_back();
    }
    // Taken after the emplace_back above, which may move the slots and would leave an earlier
    // reference dangling.
    Slot& slot = slots_[index];
    // Each reuse raises the generation, so an id from a former tenant no longer matches: the third
    // object in slot 7 is {7, 3}, and {7, 2} is stale. On wrap-around 0 is skipped, so no live
    // object ever carries it.
    if (++slot.generation == 0) slot.generation = 1;
    slot.object = std::make_unique<Object>();
    slot.def = nullptr;
    Object& o = *slot.object;
    o.name = std::move(name);
    o.id = {index, slot.generation};
    o.sceneSerial = sceneSerial_;
    // A child takes over its parent's kept flag. With an empty or dead parent the object becomes a
    // scene root.
    if (Object* p = object(parent)) {
        o.parent = parent;
        o.kept = p->kept;
        p->children.push_back(o.id);
    } else {
        sceneRoots_.push_back(o.id);
    }
    return o.id;
}

ObjectId Stage::createObject(std::string name, ObjectId parent) {
    ObjectId id = makeObject(std::move(name), parent);
    // makeObject runs no activation effects. Here they follow at once; batches from build and
    // spawn get them in finishBuild instead.
    if (activeInHierarchy(id)) onActivated(*object(id));
    return id;
}

// Makes and registers the script but does not wake it; addScript and finishBuild do that. An
// unknown class is reported and gives null, which callers must expect.
Script* Stage::attachScript(Object& o, std::string_view className) {
    const ScriptClassInfo* info = registry().find(className);
    if (!info || !info->make) {
        contentError("content: scene \"" + sceneName_ + "\": object \"" + o.name + "\" has unknown script \"" +
                     std::string(className) + "\"");
        return nullptr;
    }
    std::unique_ptr<Script> made = info->make();
    Script* s = made.get();
    // Set after construction, so a script's constructor runs without its stage and id; Awake is
    // the first callback that has them.
    s->stage_ = this;
    // The slot is the position at this moment and may shift when an earlier script is removed; the
    // serial is never handed out twice and settles which script is meant.
    s->id_ = {o.id, uint32_t(o.scripts.size()), ++scriptSerial_};
    s->class_ = info->name;
    o.scripts.push_back(std::move(made));
    return s;
}

ObjectId Stage::build(const ObjectDef& def, ObjectId parent, std::vector<Made>& made) {
    ObjectId id = makeObject(def.name, parent);
    // Stores the pointer, not a copy: the def must outlive the object, since spawn reads it again
    // to set the fields of copies.
    slots_[id.index].def = &def;
    Object& o = *object(id);
    o.activeSelf = def.active;
    o.localPosition = def.position;
    o.localRotation = def.rotation;
    o.localScale = def.scale;
    static_cast<Parts&>(o) = def;
    // An authored asset takes precedence. The collection is asked just when the asset is empty,
    // and a name it does not hold leaves the asset empty without a report here.
    if (o.sprite && o.sprite->asset.empty()) {
        if (const SpriteCollection* c = collectionOf(o)) {
            auto it = c->find(o.sprite->sprite);
            if (it != c->end()) o.sprite->asset = it->second;
        }
    }
    Made m{id, &def, {}};
    for (const ScriptDef& sd : def.scripts) {
        Script* s = attachScript(o, sd.className);
        if (s) s->enabled_ = sd.enabled;
        m.scripts.emplace_back(s, &sd);
    }
    // Recorded before the children are built, which puts the batch in tree order, the order in
    // which finishBuild wakes it. Scripts that could not be made stand in it as null.
    made.push_back(std::move(m));
    PlaceAtEdge(*this, id);  // before the children, so they are placed from where it stands
    for (const ObjectDef& child : def.children) build(child, id, made);
    return id;
}

// Goes over the batch several times: fields and preset tweens first, then keeping, then waking.
// Awake can therefore count on the authored fields of the entire batch. With presets false, as for
// spawned copies, neither the preset tweens nor the keep flag of the def are applied.
void Stage::finishBuild(const std::vector<Made>& made, bool presets) {
    // Every object of the batch exists now, so authored references can resolve.
    FieldContext ctx;
    ctx.resolveObject = [this](const std::string& path) -> ObjectId {
        // An exact path is tried first. A plain name such as "lamp" gets a second try through
        // findAny; a path with a slash, such as "room/lamp", does not.
        if (ObjectId id = findPath(path)) return id;
        if (path.find('/') == std::string::npos) return findAny(path);
        return {};
    };
    for (const Made& m : made) {
        const Object* o = object(m.id);
        if (!o) continue;
        for (const auto& [s, sd] : m.scripts) {
            if (!s || !sd) continue;
            const ScriptClassInfo* info = registry().find(s->className());
            for (const auto& [field, value] : sd->fields) {
                auto it = info->fields.find(field);
                std::optional<std::string> err;
                if (it == info->fields.end()) err = "no such field";
                else err = it->second(*s, value, ctx);
                // A bad field is reported and the loop goes on, so the remaining fields of the
                // script are still set.
                if (err) {
                    std::string where = value.at().line > 0 ? " (" + value.at().str() + ")" : "";
                    contentError("content: scene \"" + sceneName_ + "\": object \"" + o->name + "\": field \"" +
                                 field + "\" of " + s->className() + ": " + *err + where);
                }
            }
        }
        if (!presets) continue;
        for (const PresetTween& pt : m.def->tweens) {
            // Without an authored target the on-done goes to the object that carries the tween.
            ObjectId doneTarget = m.id;
            if (!pt.onDoneTarget.empty()) {
                doneTarget = ctx.resolveObject(pt.onDoneTarget);
                if (!doneTarget)
                    contentError("content: scene \"" + sceneName_ + "\": no object \"" + pt.onDoneTarget +
                                 "\" for the on-done of tween group \"" + pt.group + "\"");
            }
            // Shifted as a copy, so the def keeps its authored positions for the next object built
            // from it.
            TweenSpec spec = pt.spec;
            if (o->anchor) ShiftPositionSpec(spec, o->anchor->applied);
            tweens_->addPreset(m.id, spec, pt.group, pt.autoPlay, pt.onDone, doneTarget);
        }
    }
    for (const Made& m : made)
        if (m.def && m.def->keep && presets) keep(m.id);
    // Wake in tree order: per object, each script's Awake then its OnEnable.
    for (const Made& m : made) {
        Object* o = object(m.id);
        // An Awake earlier in the batch may have destroyed this object or switched it off. One
        // that is off keeps its scripts unawoken until setActive reaches it.
        if (!o || !activeInHierarchy(m.id)) continue;
        bool fresh = false;
        for (size_t i = 0; i < o->scripts.size() && o->activeSelf; ++i) {
            Script* s = o->scripts[i].get();
            if (s->awoken_) continue;  // woken already by an earlier script switching it on
            fresh = true;
            wakeScript(*s);
        }
        // If an earlier script switched this object on, setActiveTree has woken its scripts and
        // run onActivated already; fresh stays false then, so its sounds and particles are not
        // started twice.
        if (fresh || o->scripts.empty()) onActivated(*o);
    }
}

void Stage::wakeScript(Script& s) {
    if (!s.awoken_) {
        s.awoken_ = true;
        // Queued before Awake runs, so scripts that Awake creates line up behind this one for
        // their Start. A disabled script still gets its Awake but is not queued.
        if (s.enabled_) toStart_.push_back(s.id_);
        s.Awake();
    }
    // Tested after Awake, which may have switched the object off. live_ is set before the call, so
    // switching things on again inside OnEnable cannot run it a second time.
    if (s.enabled_ && !s.live_ && activeInHierarchy(s.object())) {
        s.live_ = true;
        s.OnEnable();
    }
}

ObjectId Stage::instantiate(const ObjectDef& def, ObjectId parent) {
    // Our own copy: Spawn may copy the object's authored fields long after the caller's def is gone.
    ownedDefs_.push_back(std::make_unique<ObjectDef>(def));
    std::vector<Made> made;
    // The copy sits behind a unique_ptr, so the def pointers stored in the slots stay good when
    // ownedDefs_ grows.
    ObjectId id = build(*ownedDefs_.back(), parent, made);
    finishBuild(made, true);
    return id;
}

// Copies the template's present state, such as pose, parts and enabled flags, while script fields
// come from the authored defs: a field that a script changed at run time starts from its authored
// value or default again.
ObjectId Stage::spawn(ObjectId templ, Vec3 worldPos) {
    if (!object(templ)) return {};
    std::vector<Made> made;
    struct Copier {
        Stage& st;
        std::vector<Made>& made;
        ObjectId copy(ObjectId fromId, ObjectId parent) {
            const Object* from = st.object(fromId);
            const ObjectDef* def = st.slots_[fromId.index].def;
            ObjectId id = st.makeObject(from->name, parent);
            st.slots_[id.index].def = def;
            from = st.object(fromId);
            Object& o = *st.object(id);
            // A template may itself be switched off; its copy comes out switched on. The same
            // holds for templates nested inside it.
            o.activeSelf = from->activeSelf || from->isTemplate;
            o.localPosition = from->localPosition;
            o.localRotation = from->localRotation;
            o.localScale = from->localScale;
            static_cast<Parts&>(o) = *from;
            Made m{id, def, {}};
            for (size_t i = 0; i < from->scripts.size(); ++i) {
                const Script& ts = *from->scripts[i];
                Script* s = st.attachScript(o, ts.className());
                if (s) s->enabled_ = ts.enabled_;
                // The authored def is used just if the same position holds the same class. A
                // script added at run time, or one moved by a removal, finds no match and its copy
                // keeps the class's defaults.
                const ScriptDef* sd = def && i < def->scripts.size() && def->scripts[i].className == ts.className()
                                          ? &def->scripts[i] : nullptr;
                m.scripts.emplace_back(s, sd);
            }
            made.push_back(std::move(m));
            for (size_t i = 0; i < st.object(fromId)->children.size(); ++i)
                copy(st.object(fromId)->children[i], id);
            return id;
        }
    } copier{*this, made};
    ObjectId id = copier.copy(templ, {});
    Object& o = *object(id);
    // The copy is a root, so its local position is its world position. The root's turn is reset,
    // its scale stays that of the template.
    o.localPosition = worldPos;
    o.localRotation = {};
    finishBuild(made, false);
    return id;
}

// Marks and queues; the object lives on, callbacks included, until endOfFrame. destroyPending
// keeps a second call from queuing it twice.
void Stage::destroy(ObjectId id) {
    Object* o = object(id);
    if (!o || o->destroyPending) return;
    o->destroyPending = true;
    toDestroy_.push_back(id);
}

// Applies a change of the effective state down the tree: the caller must have set the new state
// before, because wakeScript and the test on the children ask activeInHierarchy.
void Stage::setActiveTree(Object& o, bool on) {
    if (on) {
        for (size_t i = 0; i < o.scripts.size(); ++i) wakeScript(*o.scripts[i]);
        onActivated(o);
    } else {
        for (size_t i = 0; i < o.scripts.size(); ++i) {
            Script& s = *o.scripts[i];
            // Cleared before the call, so OnDisable runs once even if it switches objects again;
            // it is also not run for scripts whose OnEnable never came.
            if (s.live_) {
                s.live_ = false;
                s.OnDisable();
            }
            s.StopSequences();  // delayed calls stay: only destruction ends them
        }
        onDeactivated(o);
    }
    for (size_t i = 0; i < o.children.size(); ++i) {
        Object* c = object(o.children[i]);
        // A child whose own flag is off does not change with its parent. The second test skips
        // children if a callback has meanwhile switched the tree the other way.
        if (c && c->activeSelf && activeInHierarchy(c->id) == on) setActiveTree(*c, on);
    }
}

void Stage::setActive(ObjectId id, bool on) {
    Object* o = object(id);
    if (!o || o->activeSelf == on) return;
    // Under a parent that is off, changing activeSelf alters nothing that shows: the flag is
    // stored, and callbacks run later when the parent comes on.
    bool was = activeInHierarchy(id);
    o->activeSelf = on;
    if (activeInHierarchy(id) != was) setActiveTree(*o, !was);
}

// Takes the object out of its parent's children or the root lists and leaves it in none; the
// caller must place it again or destroy it.
void Stage::detach(Object& o) {
    if (Object* p = object(o.parent)) {
        std::erase(p->children, o.id);
    } else {
        std::erase(sceneRoots_, o.id);
        std::erase(keptRoots_, o.id);
    }
    o.parent = {};
}

void Stage::setKeptTree(Object& o, bool kept) {
    o.kept = kept;
    for (ObjectId c : o.children)
        if (Object* co = object(c)) setKeptTree(*co, kept);
}

void Stage::setParent(ObjectId id, ObjectId parent) {
    Object* o = object(id);
    if (!o || o->parent == parent) return;
    Object* p = object(parent);
    // A loop in the parent links would keep the walks up and down the tree from ever ending.
    if (p && isDescendant(*this, parent, id)) {
        log().error("stage: \"" + o->name + "\" cannot become a child of its own child \"" + p->name + "\"");
        return;
    }
    // The world pose and the active state are read before detach, since both depend on the old
    // parent.
    const Xf w = worldXf(*o);
    const bool was = activeInHierarchy(id);
    detach(*o);
    // Under a parent the subtree takes over the parent's kept flag. Set free, it keeps its own
    // flag, which picks the root list it joins.
    if (p) {
        o->parent = parent;
        p->children.push_back(id);
        setKeptTree(*o, p->kept);
    } else {
        (o->kept ? keptRoots_ : sceneRoots_).push_back(id);
    }
    // Stay put in the world: position, turn and size.
    const Xf pw = p ? worldXf(*p) : Xf{};
    setWorldPosition(id, w.pos);
    // The new parent's turn and size are taken out again: a world turn of 90 under a parent at 30
    // becomes 60, and a world scale of 2 under a parent of 4 becomes 0.5.
    o->localRotation.z = w.rot - pw.rot;
    o->localScale = {safeDiv(w.scale.x, pw.scale.x), safeDiv(w.scale.y, pw.scale.y), safeDiv(w.scale.z, pw.scale.z)};
    const bool now = activeInHierarchy(id);
    if (now != was) setActiveTree(*o, now);
}

void Stage::keep(ObjectId id) {
    Object* o = object(id);
    if (!o) return;
    // Keeping works on roots, so a child first leaves its parent, staying where it is in the
    // world.
    if (o->parent) setParent(id, {});
    // An object that was already kept is in keptRoots_ by now; the search prevents a second entry
    // there.
    if (std::find(sceneRoots_.begin(), sceneRoots_.end(), id) != sceneRoots_.end()) {
        std::erase(sceneRoots_, id);
        keptRoots_.push_back(id);
    }
    setKeptTree(*o, true);
}

// Ends the object and its children at once, children first. It does not take the object out of its
// parent's children or the root lists: endOfFrame detaches first, endScene clears the list
// afterwards.
void Stage::destroyTree(ObjectId id) {
    Object* o = object(id);
    if (!o) return;
    for (size_t i = 0; i < o->children.size(); ++i) destroyTree(o->children[i]);
    tweens_->killTarget(id);
    std::erase_if(delayed_, [&](const DelayedCall& d) { return d.owner.object == id; });
    if (pressed_ == id) pressed_ = {};
    if (buttonDown_ == id) buttonDown_ = {};
    Slot& slot = slots_[id.index];
    // Moved out of the slot before its destructors run, so a new object made by one of them may
    // take over the freed slot without touching the old one.
    std::unique_ptr<Object> gone = std::move(slot.object);
    slot.def = nullptr;
    freeSlots_.push_back(id.index);
    gone.reset();  // its scripts and their sequences end here
}

// ---- sprites ---------------------------------------------------------------------

const SpriteCollection* Stage::collectionOf(const Object& o) const {
    if (!o.sprite || o.sprite->collection.empty()) return nullptr;
    return content().collection(o.sprite->collection);
}

bool Stage::setSprite(ObjectId id, std::string_view spriteName) {
    Object* o = object(id);
    if (!o) return false;
    if (!o->sprite) {
        contentError("content: scene \"" + sceneName_ + "\": object \"" + o->name + "\" has no sprite for SetSprite");
        return false;
    }
    const SpriteCollection* c = collectionOf(*o);
    // Without a collection the iterator is a mere placeholder: !c is tested first, so it is never
    // compared.
    auto it = c ? c->find(spriteName) : SpriteCollection::const_iterator{};
    if (!c || it == c->end()) {
        contentError("content: scene \"" + sceneName_ + "\": object \"" + o->name + "\": no sprite \"" +
                     std::string(spriteName) + "\" in collection \"" + o->sprite->collection + "\"");
        return false;
    }
    o->sprite->sprite = it->first;
    o->sprite->asset = it->second;
    return true;
}

void Stage::setSpriteAsset(ObjectId id, std::string_view asset) {
    Object* o = object(id);
    if (!o) return;
    // Assigned in place: a blinking picture swaps its asset often and must not allocate.
    if (o->sprite) {
        o->sprite->asset.assign(asset);
        // Name it after its collection entry if it has one, so CurrentSpriteName stays meaningful.
        std::string_view name = asset;
        // Searches the collection by asset rather than by name; if two entries share the asset,
        // the first in the collection's order gives the name. With no match the asset itself
        // serves as the name.
        if (const SpriteCollection* c = collectionOf(*o))
            for (const auto& [k, v] : *c)
                if (v == asset) { name = k; break; }
        o->sprite->sprite.assign(name);
    } else if (o->image) {
        o->image->asset.assign(asset);
    } else {
        contentError("content: scene \"" + sceneName_ + "\": object \"" + o->name +
                     "\" has no sprite or image for SetSpriteAsset");
    }
}

// Restarts the source from the beginning even if it is playing. With time_ at 12 and a delay of
// 0.5 it is scheduled for 12.5; a delay of zero or less plays at once.
void Stage::playSound(ObjectId id, double delay) {
    Object* o = object(id);
    if (!o || !o->sound) return;
    SoundSource& s = *o->sound;
    s.state = delay > 0 ? SoundSource::State::Scheduled : SoundSource::State::Playing;
    s.startAt = time_ + std::max(0.0, delay);
    s.position = 0;
    ++s.playCount;
}

void Stage::onActivated(Object& o) {
    if (o.particles && o.particles->playOnWake) StartParticles(*o.particles);
    if (o.sound && o.sound->playOnWake) playSound(o.id);
    if (o.frames && o.frames->playOnWake) {
        o.frames->playing = true;
        o.frames->paused = false;
        o.frames->time = 0;
        o.frames->frame = 0;
    }
}

// A scheduled sound is stopped too, so it does not start while its object is off. A paused one
// stays paused.
void Stage::onDeactivated(Object& o) {
    // A switched-off source falls silent, as a switched-off speaker would.
    if (o.sound && o.sound->state != SoundSource::State::Paused) o.sound->state = SoundSource::State::Stopped;
}

// ---- scripts ---------------------------------------------------------------------

Script* Stage::addScript(ObjectId id, std::string_view className) {
    Object* o = object(id);
    if (!o) return nullptr;
    Script* s = attachScript(*o, className);
    if (s && activeInHierarchy(id)) wakeScript(*s);
    return s;
}

// Queued because the script to go may be the one asking. The name is matched at the end of the
// frame, and one request removes the first script of that class.
void Stage::removeScript(ObjectId id, std::string_view className) {
    if (object(id)) toRemoveScript_.emplace_back(id, std::string(className));
}

Script* Stage::script(ScriptId sid) {
    Object* o = object(sid.object);
    if (!o || !sid) return nullptr;
    // The slot is a shortcut that the serial confirms. When slot 0 of three goes, slots 1 and 2
    // become 0 and 1, and the search below finds them by serial.
    if (sid.slot < o->scripts.size() && o->scripts[sid.slot]->id_.serial == sid.serial) return o->scripts[sid.slot].get();
    for (auto& s : o->scripts)
        if (s->id_.serial == sid.serial) return s.get();
    return nullptr;
}

Script* Stage::findScript(std::string_view className) const {
    Script* hit = nullptr;
    auto look = [&](Object& o) {
        // walkActive cannot be broken off, so once something is found the remaining objects are
        // passed over.
        if (hit) return;
        for (auto& s : o.scripts)
            if (s->enabled_ && s->className() == className) { hit = s.get(); return; }
    };
    const_cast<Stage*>(this)->walkActive(look);
    return hit;
}

// Runs the operation on this one script, whereas sendByName runs it on each script of the object
// that has it. An unknown operation is reported and gives false.
bool Stage::invoke(Script& s, std::string_view operation, const std::string* argument) {
    const ScriptClassInfo* info = registry().find(s.className());
    if (info) {
        auto it = info->operations.find(operation);
        if (it != info->operations.end()) {
            it->second(s, argument);
            return true;
        }
    }
    const Object* o = object(s.object());
    contentError("content: scene \"" + sceneName_ + "\": object \"" + (o ? o->name : std::string()) +
                 "\" has no operation \"" + std::string(operation) + "\"");
    return false;
}

void Stage::sendByName(ObjectId id, std::string_view operation, const std::string* argument) {
    Object* o = object(id);
    if (!o) return;
    bool ran = false;
    // By index with the size read anew, because an operation may add scripts to this object; those
    // are then asked as well.
    for (size_t i = 0; i < o->scripts.size(); ++i) {
        Script& s = *o->scripts[i];
        const ScriptClassInfo* info = registry().find(s.className());
        if (!info) continue;
        auto it = info->operations.find(operation);
        if (it == info->operations.end()) continue;
        ran = true;
        it->second(s, argument);
    }
    if (!ran)
        contentError("content: scene \"" + sceneName_ + "\": object \"" + o->name + "\" has no operation \"" +
                     std::string(operation) + "\"");
}

void Stage::callLater(ScriptId owner, std::string operation, double seconds) {
    if (!script(owner)) return;
    // A negative delay counts as zero. The frame number is stored so that even a delay of zero
    // waits for the next frame.
    DelayedCall call{owner, std::move(operation), time_ + std::max(0.0, seconds), ++delayedOrder_, frame_};
    // Kept in due order (ties in the order they were asked for).
    auto at = std::upper_bound(delayed_.begin(), delayed_.end(), call.due,
                               [](double due, const DelayedCall& d) { return due < d.due; });
    delayed_.insert(at, std::move(call));
}

// ---- frame steps -----------------------------------------------------------------

void Stage::runStarts() {
    const size_t n = toStart_.size();
    size_t keepCount = 0;
    for (size_t i = 0; i < n; ++i) {
        // Copied, because a Start may add scripts and make toStart_ move.
        ScriptId sid = toStart_[i];
        Script* s = script(sid);
        if (!s || s->started_ || !s->enabled_) continue;
        if (!activeInHierarchy(sid.object)) {
            // Entries that must wait are packed to the front; keepCount never passes i, so no
            // unread entry is overwritten. With n 3 and just the second waiting, it moves to index
            // 0, and the erase below drops 1 and 2.
            toStart_[keepCount++] = sid;  // starts when it is next switched on
            continue;
        }
        s->started_ = true;
        s->Start();
    }
    // Scripts made during these Starts were appended after n: they start next frame.
    toStart_.erase(toStart_.begin() + keepCount, toStart_.begin() + n);
}

void Stage::dispatchInput() {
    // Looks the object up anew for each callback, so one that was destroyed or switched off during
    // the press is passed over. Scripts need to be awake and enabled, but not started.
    auto press = [&](ObjectId id, void (Script::*callback)()) {
        Object* o = object(id);
        if (!o || !activeInHierarchy(id)) return;
        for (size_t i = 0; i < o->scripts.size(); ++i) {
            Script& s = *o->scripts[i];
            if (s.enabled_ && s.awoken_) (s.*callback)();
        }
    };
    // A panel that opened during a press takes it: the press ends where it is.
    if (pressed_ && touchBlocked(pressed_)) {
        press(pressed_, &Script::OnPressEnd);
        pressed_ = {};
    }
    // A covered button is let go without a tap, even if the panel closes again before the release.
    if (buttonDown_ && touchBlocked(buttonDown_)) buttonDown_ = {};
    if (input_.wheel != 0) {
        const Vec3 w = screenToWorld(input_.pointer);
        ObjectId top = hitButton(w);
        if (!top) top = touchAreaAt(w);
        scrollFinger_->wheel(*this, w, input_.wheel, top);
    }
    giveEarlyTaps();
    if (input_.pointerPressed) {
        const Vec3 w = screenToWorld(input_.pointer);
        pressPoint_ = w;
        pressed_ = touchAreaAt(w);
        buttonDown_ = hitButton(w);
        // Remembers whether the press missed the buttons that are on; buttonDown_ may then be one
        // still sliding in. The release uses this to decide whether a tap may be kept.
        arrivingDown_ = !buttonDown_;
        if (!buttonDown_) buttonDown_ = hitArrivingButton(w);
        scrollFinger_->press(*this, w, buttonDown_ ? buttonDown_ : pressed_);
        press(pressed_, &Script::OnPressBegin);
    } else if (input_.pointerDown) {
        // A swipe over a scroll area is the area's: the item under it is not tapped.
        if (scrollFinger_->move(*this, screenToWorld(input_.pointer))) buttonDown_ = {};
        press(pressed_, &Script::OnPressMove);
    } else if (input_.pointerReleased) {
        // Asked before release(), which ends the press that the answer is about.
        const bool noTap = scrollFinger_->noTap();
        scrollFinger_->release(*this);
        press(pressed_, &Script::OnPressEnd);
        pressed_ = {};
        const ObjectId b = noTap ? ObjectId{} : buttonDown_;
        // Cleared before the tap fires, so the operation it runs finds no press still open.
        buttonDown_ = {};
        Object* o = object(b);
        if (!o || !o->button || !activeInHierarchy(b) || !tapLanded(*o, screenToWorld(input_.pointer))) return;
        // A button that is on now fires, even if it was still arriving at the press. One that is
        // still off has its tap kept just if it was arriving then; a button switched off during
        // the press loses the tap.
        if (o->button->on) fireTap(b);
        else if (arrivingDown_) keepEarlyTap(b);
    }
}

void Stage::fireTap(ObjectId b) {
    ++buttonsFired_;
    // The path is taken before the operation runs, which may move the button elsewhere in the
    // tree.
    lastButtonFired_ = pathOf(b);
    pressButton(b);
}

void Stage::pressButton(ObjectId b) {
    const TapButton tb = *object(b)->button;  // the operation may change the button
    ObjectId target = b;
    // Without a target the button's own object gets the operation. Otherwise the target is tried
    // as a path first, then as a name.
    if (!tb.target.empty()) {
        target = findPath(tb.target);
        if (!target) target = find(tb.target);
    }
    if (!target) {
        contentError("content: scene \"" + sceneName_ + "\": no object \"" + tb.target + "\" for " + tb.operation);
        return;
    }
    sendByName(target, tb.operation, tb.argument.empty() ? nullptr : &tb.argument);
}

void Stage::runUpdates() {
    walkActive([this](Object& o) {
        for (size_t i = 0; i < o.scripts.size() && o.activeSelf; ++i) {
            Script& s = *o.scripts[i];
            // Scripts made during this frame have had no Start yet and wait. The frame number
            // keeps a script from a second Update when an object is moved within the tree and the
            // walk meets it again.
            if (!s.enabled_ || !s.started_ || s.updatedFrame_ == frame_) continue;
            s.updatedFrame_ = frame_;
            s.Update();
        }
    });
}

void Stage::runSequences() {
    walkActive([](Object& o) {
        for (size_t i = 0; i < o.scripts.size(); ++i)
            if (!o.scripts[i]->sequences_.empty()) o.scripts[i]->resumeDue();
    });
}

void Stage::runDelayedCalls() {
    size_t i = 0;
    while (i < delayed_.size()) {
        DelayedCall& d = delayed_[i];
        // With the slack, a call due at 4.5 also runs when rounding has left time_ at
        // 4.4999999999.
        if (d.due - kDueSlack > time_) break;  // in due order: the rest are later
        if (d.frame >= frame_) {  // asked for in this very frame: not before the next
            ++i;
            continue;
        }
        // Moved out and erased before it runs, because the operation may insert or drop calls and
        // leave d dangling.
        DelayedCall call = std::move(d);
        delayed_.erase(delayed_.begin() + i);
        if (Script* s = script(call.owner)) invoke(*s, call.operation);
        // Starting over ends all the same: each run call is gone from the list, and calls added
        // meanwhile carry this frame's number and are skipped.
        i = 0;  // the call may have added or dropped calls
    }
}

void Stage::simulate(float dt) {
    walkActive([&](Object& o) {
        // At rest the endless loops hold where they are.
        if (o.animator && o.animator->on && !(endlessResting_ && o.animator->clip.loop)) AdvanceAnimator(*this, o, dt);
        if (o.frames && o.frames->running() && !(endlessResting_ && o.frames->loop)) AdvanceFrames(*this, o, dt);
        if (o.particles) AdvanceParticles(*this, o, dt);
        if (o.sound) AdvanceSound(*this, o, time_, dt);
        if (o.scroll) CoastScroll(*this, o, dt);
    });
}

void Stage::endOfFrame() {
    for (size_t i = 0; i < toDestroy_.size(); ++i) {
        Object* o = object(toDestroy_[i]);
        if (!o) continue;  // its parent went first
        // Detached first, as destroyTree would leave the id in the parent's children or in a root
        // list.
        detach(*o);
        destroyTree(toDestroy_[i]);
    }
    toDestroy_.clear();
    for (size_t i = 0; i < toRemoveScript_.size(); ++i) {
        Object* o = object(toRemoveScript_[i].first);
        if (!o) continue;
        auto it = std::find_if(o->scripts.begin(), o->scripts.end(),
                               [&](const auto& s) { return s->className() == toRemoveScript_[i].second; });
        if (it == o->scripts.end()) continue;
        const uint64_t serial = (*it)->id_.serial;
        // Matched by serial, not by object: other scripts on the same object keep their delayed
        // calls.
        std::erase_if(delayed_, [&](const DelayedCall& d) { return d.owner.serial == serial; });
        o->scripts.erase(it);
    }
    toRemoveScript_.clear();
    if (pendingLoad_) {
        const int index = *pendingLoad_;
        // Emptied before loading, so an Awake in the new scene can ask for another load; that one
        // is carried out at the end of the next frame.
        pendingLoad_.reset();
        loadNow(restInstead(index));
    }
}

// ---- errors ----------------------------------------------------------------------

void Stage::contentError(std::string_view message) {
    // The set remembers messages already reported, so an error that comes up in each frame fills
    // one log line rather than thousands.
    if (reportedErrors_.emplace(message).second) log().error(message);
}

ObjectId Stage::resolve(const Target& t, std::string_view operation, const Script* caller) const {
    // An id takes precedence over a name, and a dead one gives nothing without a report; a name
    // that finds nothing is reported.
    if (t.id) return object(t.id) ? t.id : ObjectId{};
    if (t.name.empty()) return {};  // a handle that never named anything
    if (ObjectId id = find(t.name)) return id;
    const_cast<Stage*>(this)->contentError("content: scene \"" + sceneName_ + "\": no object \"" +
                                           std::string(t.name) + "\" for " + std::string(operation));
    return {};
}

// ---- input and camera ------------------------------------------------------------

int Stage::layerRank(std::string_view layer) const {
    const auto& layers = config_.sortingLayers;
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == layer) return int(i);
    // An unknown layer ranks below the first configured one, which has rank 0.
    return -1;
}

Vec2 Stage::screenSize() const {
    Vec2 s = config_.services ? services().ScreenSize() : Vec2{};
    // Covers missing services and sizes of zero, which would otherwise lead to divisions by zero
    // in the conversions below.
    if (s.x <= 0 || s.y <= 0) s = {1280, 720};
    return s;
}

Vec3 Stage::screenToWorld(Vec2 px, float depth) const {
    const Vec2 s = screenSize();
    const float halfW = kCameraHalfHeight * s.x / s.y;
    // The middle of the screen is the world's origin, and y turns over, since pixels count
    // downwards. On 1280 x 720 the pixel (960, 180) lies half of halfW to the right and half of
    // kCameraHalfHeight up.
    return {(px.x / s.x * 2 - 1) * halfW, (1 - px.y / s.y * 2) * kCameraHalfHeight, depth};
}

Vec2 Stage::worldToScreen(Vec3 p) const {
    const Vec2 s = screenSize();
    const float halfW = kCameraHalfHeight * s.x / s.y;
    return {(p.x / halfW + 1) / 2 * s.x, (1 - p.y / kCameraHalfHeight) / 2 * s.y};
}

// The first part present decides, in this order; a touch area counts just for objects without
// sprite, image or text. An object with none of them gets rank -1, the same as an unknown layer.
void Stage::sortKey(const Object& o, int& rank, int& order) const {
    if (o.sprite) { rank = layerRank(o.sprite->layer); order = o.sprite->order; }
    else if (o.image) { rank = layerRank(o.image->layer); order = o.image->order; }
    else if (o.text) { rank = layerRank(o.text->layer); order = o.text->order; }
    else if (o.touch) { rank = layerRank(o.touch->layer); order = 0; }
    else { rank = -1; order = 0; }
}

bool Stage::touchHit(const Object& o, Vec3 p) const {
    if (!o.touch) return false;
    // The clip is tested in world coordinates, the area itself in the object's own. Whether the
    // area is switched on is left to the callers.
    if (auto clip = ScrollClip(*this, o.id); clip && !clip->contains(p.x, p.y)) return false;
    const TouchArea& t = *o.touch;
    const Vec2 l = toLocal(o, p);
    const float dx = l.x - t.offset.x, dy = l.y - t.offset.y;
    const Vec3 scale = worldXf(o).scale;
    if (t.shape == TouchArea::Shape::Circle) {
        const float r = ForgivingRadius(t.radius, scale);
        return dx * dx + dy * dy <= r * r;
    }
    const Vec2 half = ForgivingHalfSize({t.size.x / 2, t.size.y / 2}, scale);
    return std::fabs(dx) <= half.x && std::fabs(dy) <= half.y;
}

bool Stage::buttonHit(const Object& o, Vec3 p) const {
    // A touch area replaces the picture as the button's shape: if it is off, the button cannot be
    // hit, even on its sprite.
    if (o.touch) return o.touch->on && touchHit(o, p);
    if (!spriteSize(o)) return false;
    if (auto clip = ScrollClip(*this, o.id); clip && !clip->contains(p.x, p.y)) return false;
    return ForgivingBox(spriteBounds(o.id), worldXf(o).scale).contains(p.x, p.y);
}

// The topmost object that `hit` accepts: higher layer, then higher order; a tie goes to
// the later one in tree order, which is drawn over the earlier.
template <class Hit>
ObjectId Stage::topmost(Hit&& hit) const {
    ObjectId best;
    int bestRank = 0, bestOrder = 0;
    const std::optional<TouchLevel> floor = touchFloor();
    size_t seq = 0;
    const_cast<Stage*>(this)->walkActive([&](Object& o) {
        // Counted for each active object, before hit may reject it, so the number is the object's
        // place in the walk.
        const size_t at = seq++;
        if (!hit(o) || !touchReaches(o, at, floor)) return;
        int rank, order;
        sortKey(o, rank, order);
        // Rank 2 with order 0 beats rank 1 with order 9. Testing best first lets an object of rank
        // -1 win when nothing else is hit.
        if (!best || rank > bestRank || (rank == bestRank && order >= bestOrder)) {
            best = o.id;
            bestRank = rank;
            bestOrder = order;
        }
    });
    return best;
}

ObjectId Stage::touchAreaAt(Vec3 p) const {
    return topmost([&](const Object& o) { return o.touch && o.touch->on && touchHit(o, p); });
}

ObjectId Stage::touchAreaAt(Vec3 p, const std::vector<std::string>& layers) const {
    return topmost([&](const Object& o) {
        return o.touch && o.touch->on && std::find(layers.begin(), layers.end(), o.touch->layer) != layers.end() &&
               touchHit(o, p);
    });
}

ObjectId Stage::hitButton(Vec3 p) const {
    return topmost([&](const Object& o) { return o.button && o.button->on && buttonHit(o, p); });
}

// An ingredient sliding in has its button off until it is there; a tap on it then is
// kept for it (stage/touch/forgiving.cpp), not lost.
ObjectId Stage::hitArrivingButton(Vec3 p) const {
    return topmost([&](const Object& o) {
        // Being moved by a tween is what sets an arriving button apart from one that is simply
        // switched off, which must not collect taps.
        return o.button && !o.button->on && tweens_->moving(o.id) && buttonHit(o, p);
    });
}

}  // namespace stage

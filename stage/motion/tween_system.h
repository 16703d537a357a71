// The running tweens of the stage. Owned by Stage; game scripts use TweenRef and the
// Ops tween operations instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stage/core/script.h"
#include "stage/motion/tween.h"

namespace stage {

class Stage;

struct TweenState {
    uint64_t id = 0;
    ObjectId target;
    TweenSpec spec;
    std::string group;        // preset tweens only
    bool preset = false;
    enum class Phase { Waiting, Running, Paused, Done } phase = Phase::Waiting;
    double elapsed = 0;       // seconds since play, including the delay
    bool fresh = true;        // made this frame: its first update starts it at 0
    bool begun = false;       // start value captured
    Vec3 start;               // value at the first update
    int loopsDone = 0;
    ScriptId owner;           // code tweens: the script whose operation on-done calls
    std::string onDone;
    ObjectId onDoneTarget;    // preset tweens: SendByName(onDoneTarget, onDone)
    bool killed = false;
    bool shownEarly = false;  // a zero-length tween showed its end when made
    Vec3 beforeShown;         // ... over this value, put back if a delay is set after all
};

class TweenSystem {
public:
    // With the stage known, a zero-length tween takes its value in the call that makes it.
    explicit TweenSystem(Stage* stage = nullptr) : stage_(stage) {}
    void attach(Stage* stage) { stage_ = stage; }
    // A zero-length tween that has not begun shows its end value now (its on-done
    // still waits for the next update).
    void showEndNow(uint64_t id);

    // A code-made tween, running from now.
    uint64_t add(ObjectId target, const TweenSpec& spec, ScriptId owner);
    // A preset tween, waiting for PlayGroup (or running at once if autoPlay).
    uint64_t addPreset(ObjectId target, const TweenSpec& spec, std::string group, bool autoPlay,
                       std::string onDone, ObjectId onDoneTarget);

    TweenState* get(uint64_t id);  // nullptr if killed or unknown
    void kill(uint64_t id);
    void killTarget(ObjectId target);  // the object is gone

    void playGroup(std::string_view group);
    void pauseGroup(std::string_view group);
    void pauseTarget(ObjectId target);  // every running tween of the object
    // The object's place moved by `d` in the world (its edge moved): its position tweens
    // move along, those under way included.
    void shiftPositions(ObjectId target, Vec2 d);

    // Advances every running tween by dt of game time, writes values through the
    // stage and runs on-done of those that complete. Tweens added or killed by an
    // on-done are safe: added ones first update in the next call.
    void update(Stage& stage, float dt);

    size_t size() const;     // live tweens
    size_t running() const;  // live and running
    // A running move of the object that will end (not an endless loop): it is still on
    // its way somewhere.
    bool moving(ObjectId target) const;
    bool anyRunning() const { return running() > 0; }
    // Every live tween, those made during the update included.
    template <class F> void eachLive(F&& f) const {
        for (const auto* list : {&tweens_, &added_})
            for (const TweenState& t : *list)
                if (!t.killed && t.phase != TweenState::Phase::Done) f(t);
    }
    void clear();
    uint64_t begunSoFar() const { return begun_; }  // tweens past their delay, since the start

private:
    std::vector<TweenState> tweens_;
    uint64_t begun_ = 0;
    std::vector<TweenState> added_;  // made during update; joined after it
    uint64_t nextId_ = 1;
    bool updating_ = false;
    Stage* stage_ = nullptr;
};

// The named-parameter tween: rotation, scale or world position; absent components stay.
TweenRef MakeNamedTween(Stage& stage, ObjectId target, const NamedTweenArgs& args, ScriptId owner);

}  // namespace stage

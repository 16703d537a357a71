// The drag controller: the one component through which the player drags things. The
// object follows the finger and goes back where it stood when the finger lifts; on top
// of that a small table of rules, chosen by the dragged object's exact name, stirs the
// mixture, pours into the mould, puts the stick in or puts the sweet in the fridge.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "stage/core/script.h"

namespace game {

// A list of callbacks that any thread may change while the game thread raises it.
// Every change copies the whole list and swaps the copy in; a change that lost the race
// to another one starts again from the newer list, so no change is ever lost.
class SubscriberList {
public:
    // Callbacks compare by identity: the same handle given twice is there twice.
    using Callback = std::shared_ptr<const std::function<void()>>;
    static Callback Make(std::function<void()> fn);

    SubscriberList();
    void subscribe(Callback cb);    // appends
    void unsubscribe(const Callback& cb);  // removes its last occurrence, if any
    void raise() const;             // calls them in order; an empty list does nothing
    size_t size() const;

private:
    using List = std::vector<Callback>;
    template <class Change>
    void swapIn(Change&& change);
    std::atomic<std::shared_ptr<const List>> list_;
};

// What a rule does with the dragged object; one piece of code per kind.
enum class DragRuleKind { Mixer, Pipe, Stick, Fridge };

struct DragLimits {
    float minX, maxX, minY, maxY;
};

// One row of the rule table.
struct DragRule {
    std::string_view name;       // the dragged object's exact name
    DragRuleKind kind;
    std::string_view hint;       // hidden in every drag step
    std::optional<DragLimits> limits;
    std::string_view doneSprite;      // mixer: the mixture's sprite that ends the stirring
    bool staysOutside = false;        // pipe: left where the finger put it outside the mould
    std::string_view pourDone;        // pipe: the operation the full mould calls
    std::string_view freezingScript;  // fridge: whose `co` starts the freezing
};

inline constexpr DragLimits kMixerLimits{-1.667438f, 2.3f, 1.3f, 1.5f};
inline constexpr DragLimits kPipeLimits{-0.704f, 0.151f, 0.57f, 0.8f};
inline constexpr DragLimits kLowPipeLimits{-1.19f, 0.5f, -0.6f, 0.57f};

// In the order the rules are tried. The suffix tells the sweet: none lollipop, "1"
// chocolate, "2" jelly.
inline constexpr std::array<DragRule, 10> kDragRules{{
    {"mixer", DragRuleKind::Mixer, "f2", kMixerLimits, "mix4", false, "", ""},
    {"pipe", DragRuleKind::Pipe, "f1", kPipeLimits, "", false, "comp", ""},
    {"s1", DragRuleKind::Stick, "f2", std::nullopt, "", false, "", ""},
    {"loli", DragRuleKind::Fridge, "f3", std::nullopt, "", false, "", "freezing"},
    {"mixer1", DragRuleKind::Mixer, "f2", kMixerLimits, "mix5", false, "", ""},
    {"pipe1", DragRuleKind::Pipe, "f1", kLowPipeLimits, "", true, "cm", ""},
    {"loli1", DragRuleKind::Fridge, "f3", std::nullopt, "", false, "", "chocolatefreezing"},
    {"mixer2", DragRuleKind::Mixer, "f2", kMixerLimits, "mix5", false, "", ""},
    {"pipe2", DragRuleKind::Pipe, "f1", kLowPipeLimits, "", false, "cm1", ""},
    {"loli2", DragRuleKind::Fridge, "f2", std::nullopt, "", false, "", "jellyfreezing"},
}};

// The rule of a dragged object, or none: then it is only dragged and returned.
const DragRule* DragRuleFor(std::string_view objectName);

// What the rule for `objectName` finds by name in its scene (its hint, the mixture, the
// mould, the slot, the fridge, the effects of a full mould), so a scene file that lacks one
// is refused at load rather than failing when a child drags.
void DragLookups(std::string_view objectName, std::vector<std::string>& objects, std::vector<std::string>& groups);

// What a full mould does: stop the stream, sparkle, send its pipe away, hand over.
struct PourDone {
    std::string_view operation;
    std::string_view pipe;
    std::string_view group;
};
inline constexpr std::array<PourDone, 3> kPourDone{{
    {"comp", "pipe", "1"},
    {"cm", "pipe1", "2"},
    {"cm1", "pipe2", "2"},
}};

// Assist mode (the "assist" setting): a tap on a dragged object plays its drag for the
// child, through the same rules: where it goes, and how long one way of it takes.
inline constexpr std::string_view kAssistSetting = "assist";
inline constexpr double kAssistTapSeconds = 0.5;  // a press this short, moved less than
inline constexpr float kAssistTapSlop = 0.3f;     // this far (world units), is a tap
inline constexpr double kAssistGlide = 1.2;       // to the mould, the slot or the fridge
inline constexpr double kAssistSweep = 0.8;       // once across the bowl
inline constexpr float kAssistStirWidth = 3.0f;
inline constexpr double kAssistLongest = 20;      // then it lets go, as a finger would
struct AssistTarget {
    DragRuleKind kind;
    std::string_view target;  // the box it is taken to; none: stirred where it stands
};
inline constexpr std::array<AssistTarget, 4> kAssistTargets{{
    {DragRuleKind::Mixer, ""},
    {DragRuleKind::Pipe, "candy"},
    {DragRuleKind::Stick, "stick"},
    {DragRuleKind::Fridge, "frig"},
}};

class Drag : public stage::Script {
public:
    void Update() override;
    void OnPressBegin() override;
    void OnPressMove() override;
    void OnPressEnd() override;

    // Pour-complete effects, the on-done of the pour's fade (and of the stick's).
    void comp();
    void cm();
    void cm1();

    SubscriberList ActionDownEvent;
    SubscriberList ActionMoveEvent;
    SubscriberList ActionUpEvent;

    static void Describe(stage::ScriptClass<Drag>& c);

private:
    std::string_view objectName() const;
    stage::Vec3 pointerWorld() const;
    void step(stage::Vec3 p);  // one drag step with the object at p
    void release();            // what the end of a press does
    stage::Vec3 assistedPlace(const DragRule& rule, double t) const;
    void mixerStep(const DragRule& rule, stage::Vec3 p);
    void pipeStep(const DragRule& rule, stage::Vec3 p);
    void stickStep(const DragRule& rule, stage::Vec3 p);
    void fridgeStep(const DragRule& rule, stage::Vec3 p);
    void pourDone(const PourDone& effect);
    bool inside(std::string_view target, float x, float y) const;

    stage::Vec3 screenPoint;  // only its depth is read, and nothing sets it
    stage::Vec3 offset;       // object minus the finger's world point at the press
    stage::Vec3 pos;          // where the object stood when the press began
    bool grabbed = false;     // this press took the object
    double pressedAt = 0;     // when this press began, and where the finger was
    stage::Vec3 pressedWorld;
    bool assisting = false;   // a tap set its drag going; it plays without a finger
    double assistStart = 0;
};

}  // namespace game

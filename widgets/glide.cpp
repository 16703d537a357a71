/*
 * Starts named tweens on a component's own object from the fields the scene gave it, and reads
 * those fields' enum values from names or numbers. Each PlayTween builds one argument set through
 * timedArgs, adds its target values and hands it to NamedTween. The rotate and scale components do
 * this at Start; the move component does so unless playOnce is set, and its Update can also claim
 * a once-per-run move through a static flag shared by all move components. The field setters at
 * the end route every enum through setNamed, which returns an error text or nothing.
 */
#include "widgets/glide.h"

#include <array>
#include <string_view>

namespace game {

using stage::NamedEaseType;
using stage::NamedLoopType;
using stage::NamedTweenArgs;

namespace {

// The position in this list is cast straight to NamedLoopType, so the order must follow the enum's
// values.
constexpr std::array<std::string_view, 3> kLoopNames = {"none", "loop", "pingPong"};

// A field given as a number in [0, count) or as a name that `byName` knows.
template <class E, class ByName>
std::optional<std::string> setNamed(E& out, const stage::Value& v, size_t count, ByName byName,
                                    std::string_view what) {
    if (!v.isScalar()) return std::string(what) + ": expected a name or a number";
    if (auto n = v.asInt()) {
        // The cast below checks nothing itself, so the range is tested first. With the three loop
        // names, 2 is accepted and 3 gives "out of range 0..2". On any error `out` keeps the value
        // it had.
        if (*n < 0 || *n >= int(count))
            return std::string(what) + ": " + v.text() + " is out of range 0.." + std::to_string(count - 1);
        out = static_cast<E>(*n);
        return std::nullopt;
    }
    const std::optional<E> named = byName(v.text());
    if (!named) return "unknown " + std::string(what) + " \"" + v.text() + "\"";
    out = *named;
    return std::nullopt;
}

// For enums whose names sit in an array: the index of the matching name is the enum value, and N
// also bounds the numeric form, so names and numbers cover the same range. The match is exact,
// including case.
template <class E, size_t N>
std::optional<std::string> setNamed(E& out, const stage::Value& v, const std::array<std::string_view, N>& names,
                                    std::string_view what) {
    auto byName = [&](const std::string& text) -> std::optional<E> {
        for (size_t i = 0; i < N; ++i)
            if (names[i] == text) return static_cast<E>(i);
        return std::nullopt;
    };
    return setNamed(out, v, N, byName, what);
}

// What every glide helper gives its tween besides the targets: timing, ease, loop, direction.
template <class Helper>
NamedTweenArgs timedArgs(const Helper& h, NamedTweenArgs::Property property, bool from, bool withLoop = true) {
    NamedTweenArgs a;
    a.property = property;
    a.time = h.time;
    a.easetype = h.EaseType;
    a.delay = h.delay;
    // Without a loop the field keeps the default of NamedTweenArgs, whatever loopType the
    // component was given.
    if (withLoop) a.looptype = h.loopType;
    a.from = from;
    return a;
}

}  // namespace

// ---- GlideRotateHelperSplash ----

void GlideRotateHelperSplash::Start() { PlayTween(); }

void GlideRotateHelperSplash::PlayTween() {
    NamedTweenArgs a =
        timedArgs(*this, NamedTweenArgs::Property::Rotation, toTransform == RotateToTransform::RotateFrom);
    a.x = EndingRotation.x;
    a.y = EndingRotation.y;
    a.z = EndingRotation.z;
    NamedTween(object(), a);
}

// ---- GlideScaleHelperSplash ----

void GlideScaleHelperSplash::Start() { PlayTween(); }

void GlideScaleHelperSplash::PlayTween() {
    NamedTweenArgs a =
        timedArgs(*this, NamedTweenArgs::Property::Scale, toTransform == ScaleToTransform::ScaleFrom);
    // Only x and y are passed on; EndPoint.z never reaches the tween.
    a.x = EndPoint.x;
    a.y = EndPoint.y;
    NamedTween(object(), a);
}

// ---- GlideMoveHelperSplash ----

NamedTweenArgs GlideMoveHelperSplash::moveArgs(float x, float y, bool withLoop) const {
    // Shared by PlayTween and both halves of the once-only move, so they agree on time, ease,
    // delay and direction and differ only in target and looping.
    NamedTweenArgs a =
        timedArgs(*this, NamedTweenArgs::Property::Position, toTransform == MoveToTransform::MoveFrom, withLoop);
    a.x = x;
    a.y = y;  // z is never given: the object keeps its depth
    return a;
}

void GlideMoveHelperSplash::Start() {
    // playOnce holds back this start move only: PlayTween can still be called as an op, and Update
    // does not look at playOnce.
    if (!playOnce) PlayTween();
}

void GlideMoveHelperSplash::PlayTween() { NamedTween(object(), moveArgs(EndPoint.x, EndPoint.y, true)); }

void GlideMoveHelperSplash::Update() {
    // The flag is static, so with three move components in a scene only the first one updated
    // plays the move; the others then find it false until ResetRun.
    if (playTweenForOnce) {
        StartSequence(PlayTweenForOnce());
        playTweenForOnce = false;
    }
}

// The once-only move: to the end point, then a second, looping-free tween to
// wherever the first one left the object.
stage::Sequence GlideMoveHelperSplash::PlayTweenForOnce() {
    NamedTween(object(), moveArgs(EndPoint.x, EndPoint.y, false));
    co_await stage::Wait(time);
    // Read after the wait, not before the first tween, because the second target is the place the
    // object has reached by then.
    const stage::Vec3 now = GetPosition(object());
    NamedTween(object(), moveArgs(now.x, now.y, false));
}

}  // namespace game

namespace stage::fields {

// Numbers are bounded by kNamedEaseCount, so a number can only name an entry within the ease
// table.
template <>
std::optional<std::string> set<NamedEaseType>(NamedEaseType& out, const Value& v, FieldContext&) {
    // The names are the stage's own ease table.
    return game::setNamed(out, v, kNamedEaseCount, [](const std::string& t) { return NamedEaseFromName(t); },
                          "ease type");
}

template <>
std::optional<std::string> set<NamedLoopType>(NamedLoopType& out, const Value& v, FieldContext&) {
    return game::setNamed(out, v, game::kLoopNames, "loop type");
}

// The array order mirrors the enum in the header: "RotateFrom" is at index 1 and gives the same
// value as the number 1. The temporary array lives until the call returns, long enough for the
// lookup that refers to it.
template <>
std::optional<std::string> set<game::RotateToTransform>(game::RotateToTransform& out, const Value& v, FieldContext&) {
    return game::setNamed(out, v, std::array<std::string_view, 2>{"RotateTo", "RotateFrom"}, "direction");
}

template <>
std::optional<std::string> set<game::ScaleToTransform>(game::ScaleToTransform& out, const Value& v, FieldContext&) {
    return game::setNamed(out, v, std::array<std::string_view, 2>{"ScaleTo", "ScaleFrom"}, "direction");
}

template <>
std::optional<std::string> set<game::MoveToTransform>(game::MoveToTransform& out, const Value& v, FieldContext&) {
    return game::setNamed(out, v, std::array<std::string_view, 2>{"MoveTo", "MoveFrom"}, "direction");
}

}  // namespace stage::fields

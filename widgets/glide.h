// Components that animate their object as soon as its scene starts: a turn, a scale
// or a move, each one named-parameter tween set up in the scene file. No script calls
// them. The move component also has a once-per-run mode.
#pragma once

#include <optional>
#include <string>

#include "stage/motion/ease.h"
#include "stage/core/script.h"

namespace game {

// Each component declares its own direction list, as the scene files name them.
enum class RotateToTransform { RotateTo = 0, RotateFrom = 1 };
enum class ScaleToTransform { ScaleTo = 0, ScaleFrom = 1 };
enum class MoveToTransform { MoveTo = 0, MoveFrom = 1 };

}  // namespace game

// Scene files can write the ease, the loop kind and the direction by name
// ("easeOutBack", "pingPong", "ScaleFrom") or by number.
namespace stage::fields {
template <>
std::optional<std::string> set<NamedEaseType>(NamedEaseType& out, const Value& v, FieldContext& c);
template <>
std::optional<std::string> set<NamedLoopType>(NamedLoopType& out, const Value& v, FieldContext& c);
template <>
std::optional<std::string> set<game::RotateToTransform>(game::RotateToTransform& out, const Value& v, FieldContext& c);
template <>
std::optional<std::string> set<game::ScaleToTransform>(game::ScaleToTransform& out, const Value& v, FieldContext& c);
template <>
std::optional<std::string> set<game::MoveToTransform>(game::MoveToTransform& out, const Value& v, FieldContext& c);
}  // namespace stage::fields

namespace game {

class GlideRotateHelperSplash : public stage::Script {
public:
    stage::NamedEaseType EaseType = stage::NamedEaseType::linear;
    stage::NamedLoopType loopType = stage::NamedLoopType::none;
    RotateToTransform toTransform = RotateToTransform::RotateTo;
    stage::Vec3 EndingRotation;  // degrees about x, y, z
    float time = 1;
    float delay = 0;

    void Start() override;
    void PlayTween();

    static void Describe(stage::ScriptClass<GlideRotateHelperSplash>& c) {
        c.field("EaseType", &GlideRotateHelperSplash::EaseType)
            .field("loopType", &GlideRotateHelperSplash::loopType)
            .field("toTransform", &GlideRotateHelperSplash::toTransform)
            .field("EndingRotation", &GlideRotateHelperSplash::EndingRotation)
            .field("time", &GlideRotateHelperSplash::time)
            .field("delay", &GlideRotateHelperSplash::delay)
            .op("PlayTween", &GlideRotateHelperSplash::PlayTween);
    }
};

class GlideScaleHelperSplash : public stage::Script {
public:
    stage::NamedEaseType EaseType = stage::NamedEaseType::linear;
    stage::NamedLoopType loopType = stage::NamedLoopType::none;
    ScaleToTransform toTransform = ScaleToTransform::ScaleTo;
    stage::Vec3 EndPoint;  // scale x and y; z is not used
    float time = 1;
    float delay = 0;

    void Start() override;
    void PlayTween();

    static void Describe(stage::ScriptClass<GlideScaleHelperSplash>& c) {
        c.field("EaseType", &GlideScaleHelperSplash::EaseType)
            .field("loopType", &GlideScaleHelperSplash::loopType)
            .field("toTransform", &GlideScaleHelperSplash::toTransform)
            .field("EndPoint", &GlideScaleHelperSplash::EndPoint)
            .field("time", &GlideScaleHelperSplash::time)
            .field("delay", &GlideScaleHelperSplash::delay)
            .op("PlayTween", &GlideScaleHelperSplash::PlayTween);
    }
};

class GlideMoveHelperSplash : public stage::Script {
public:
    stage::NamedEaseType EaseType = stage::NamedEaseType::linear;
    stage::NamedLoopType loopType = stage::NamedLoopType::none;
    MoveToTransform toTransform = MoveToTransform::MoveTo;
    stage::Vec3 EndPoint;  // world x and y; z is not used
    float time = 1;
    float delay = 0;
    bool playOnce = false;  // no move at scene start

    // The once-per-run move is still to be played; true when the run begins and
    // taken by the first move component that sees it.
    static inline bool playTweenForOnce = true;
    static void ResetRun() { playTweenForOnce = true; }

    void Start() override;
    void Update() override;
    void PlayTween();
    stage::Sequence PlayTweenForOnce();

    static void Describe(stage::ScriptClass<GlideMoveHelperSplash>& c) {
        c.field("EaseType", &GlideMoveHelperSplash::EaseType)
            .field("loopType", &GlideMoveHelperSplash::loopType)
            .field("toTransform", &GlideMoveHelperSplash::toTransform)
            .field("EndPoint", &GlideMoveHelperSplash::EndPoint)
            .field("time", &GlideMoveHelperSplash::time)
            .field("delay", &GlideMoveHelperSplash::delay)
            .field("playOnce", &GlideMoveHelperSplash::playOnce)
            .op("PlayTween", &GlideMoveHelperSplash::PlayTween);
    }

private:
    stage::NamedTweenArgs moveArgs(float x, float y, bool withLoop) const;
};

}  // namespace game

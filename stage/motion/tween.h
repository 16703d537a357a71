// Tweens: code-made ones (Jump, MoveTo, ScaleTo, FadeTo, rotation), preset ones from
// scene content that carry a group id, and the named-parameter tween.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stage/motion/ease.h"
#include "stage/core/types.h"

namespace stage {

class Stage;
struct ScriptId;

enum class TweenProperty { Position, PositionX, PositionY, Scale, Alpha, Rotation, Jump };
enum class LoopMode { Restart, Yoyo };

// What a tween does; shared by code-made and preset tweens.
struct TweenSpec {
    TweenProperty property = TweenProperty::Position;
    Vec3 to;                 // end value (alpha in x; PositionX/Y use x)
    bool hasFrom = false;    // false: start from the value at the tween's first update
    Vec3 from;
    float duration = 1;
    float delay = 0;
    Ease ease = kDefaultEase;
    int loops = 1;           // -1 endless
    LoopMode loopMode = LoopMode::Restart;
    float jumpPower = 0;     // Jump: arc height
    int jumps = 1;           // Jump: number of arcs
    bool relative = false;   // preset: `to` is an offset from the start value
    bool local = false;      // animate the local position rather than the world one
    bool fromDirection = false;  // named tween "from": jump to `to`, animate back
    unsigned axes = 0b111;   // Position/Scale/Rotation: bit 0 x, 1 y, 2 z; the others keep their value
    float gap = 0;           // endless: a still pause after each round (out and back for yoyo)
    bool calm = false;       // a decoration nobody waits for: drawn at the calm rate, like pulses
    bool operator==(const TweenSpec&) const = default;
};

// A small value that names a running tween; the builder calls adjust it in place.
// A stale ref (the tween was killed or completed) does nothing.
class TweenRef {
public:
    TweenRef() = default;
    // Also lets a zero-length tween show its end value before the call returns.
    TweenRef(Stage* stage, uint64_t id);

    TweenRef& delay(float seconds);
    TweenRef& ease(Ease e);
    TweenRef& loops(int count, LoopMode mode = LoopMode::Restart);
    TweenRef& onDone(std::string operation);  // an operation of the script that made it
    TweenRef& relative(bool on = true);
    void kill();
    bool alive() const;
    uint64_t id() const { return id_; }

private:
    Stage* stage_ = nullptr;
    uint64_t id_ = 0;
};

// Parameters of the named-parameter tween. Absent components stay unchanged.
struct NamedTweenArgs {
    enum class Property { Rotation, Scale, Position };
    Property property = Property::Position;
    std::optional<float> x, y, z;
    float time = 1;
    float delay = 0;
    NamedEaseType easetype = NamedEaseType::linear;
    std::optional<NamedLoopType> looptype;
    bool from = false;  // direction "from": take the targets at once, animate back
};

}  // namespace stage

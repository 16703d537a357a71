// The parts an object can carry. Each is plain data: the authored settings plus the
// state the core simulates. The backend only reads them (and fills in sound timing).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stage/content/anchor.h"
#include "stage/core/boxed.h"
#include "stage/core/types.h"
#include "stage/draw/mask.h"
#include "stage/motion/ease.h"

namespace stage {

// A picture from a sprite collection. Sprite names are looked up in `collection`;
// the asset (an SVG under assets/) gives its world size: 100 SVG units = 1 world unit.
struct SpriteRenderer {
    std::string collection;  // the named sprite collection the names come from
    std::string sprite;      // current sprite name (a key of the collection)
    std::string asset;       // the asset shown now (set by SetSprite / SetSpriteAsset)
    bool drawn = true;
    float alpha = 1;
    Color tint;
    std::string layer = "Default";  // sorting layer, ordered by Stage's layer list
    int order = 0;                  // drawing order within the layer
    Vec2 pivot{0.5f, 0.5f};         // 0..1 of the picture, from its lower left
    bool flipX = false;
    bool operator==(const SpriteRenderer&) const = default;
};

// Text drawn by the backend with the game's font (world-unit height).
struct TextLabel {
    std::string text;
    float size = 0.5f;
    Color color{0.2f, 0.15f, 0.3f, 1};
    std::string layer = "Default";
    int order = 0;
    bool operator==(const TextLabel&) const = default;
};

// An interface image: drawn in world space like a sprite but belonging to the menu
// layer; SetSpriteAsset falls back to it when the object has no sprite renderer.
struct UiImage {
    std::string asset;
    bool drawn = true;
    float alpha = 1;
    Color tint;
    std::string layer = "UI";
    int order = 0;
    Vec2 pivot{0.5f, 0.5f};
    bool operator==(const UiImage&) const = default;
};

// Calls `operation` on the scripts of `target` (default: the object itself) when tapped.
struct TapButton {
    std::string operation;
    std::string target;       // object path; empty = the object itself
    std::string argument;     // optional sprite asset passed to a one-argument operation
    bool on = true;
    bool interfaceButton = false;  // an interface button rather than a sprite tap area
    float pressScale = 0.92f;      // pressed-down feedback; 1 = none
    bool operator==(const TapButton&) const = default;
};

// A touch area, in object-local units (scaled with the object).
struct TouchArea {
    enum class Shape { Rect, Circle };
    Shape shape = Shape::Rect;
    Vec2 size{1, 1};     // rect: width, height
    float radius = 0.5f; // circle
    Vec2 offset;         // centre relative to the object
    bool on = true;
    bool solid3d = false;  // a 3D area (hit the same way in this 2D game)
    std::string layer = "Default";
    bool operator==(const TouchArea&) const = default;
};

struct Particle {
    Vec2 pos, vel;
    float age = 0, life = 1;
    float size = 0.1f;
    float spin = 0, angle = 0;
    bool operator==(const Particle&) const = default;
};

// Bursts and rate emitted from the object's position; simulated by the core.
struct ParticleEmitter {
    // settings
    float rate = 10;            // particles per second while playing
    struct Burst {
        float time = 0;
        int count = 10;
        bool operator==(const Burst&) const = default;
    };
    std::vector<Burst> bursts;  // at seconds since Play
    float duration = 1;         // emission time of one cycle
    bool looping = false;
    float lifetime = 1, lifetimeSpread = 0;
    float speed = 1, speedSpread = 0;
    float direction = 90, spread = 360;  // degrees; 90 = up
    Vec2 gravity{0, 0};
    Vec2 area{0, 0};            // emission box size around the object
    Color startColor, endColor;
    float startSize = 0.2f, endSize = 0.05f;
    float startAlpha = 1, endAlpha = 0;
    std::string asset;          // sprite asset drawn per particle (empty: a soft dot)
    std::string layer = "Default";
    int order = 0;
    int maxParticles = 200;
    bool playOnWake = false;
    // state
    bool playing = false;       // emitting (IsParticlesPlaying also counts live particles)
    float elapsed = 0, emitCarry = 0;
    size_t nextBurst = 0;
    uint64_t seed = 1;
    std::vector<Particle> particles;
    bool operator==(const ParticleEmitter&) const = default;
};

// The core keeps a sound's state; the backend turns it into sound.
struct SoundSource {
    std::string clip;
    float volume = 1;
    bool loop = false;
    bool playOnWake = false;
    bool music = false;  // the looping music track
    // state
    enum class State { Stopped, Scheduled, Playing, Paused };
    State state = State::Stopped;
    double startAt = 0;    // game time a scheduled play begins
    double position = 0;   // seconds into the clip
    uint32_t playCount = 0;  // bumps on every (re)start, so the backend can tell a new play
    bool operator==(const SoundSource&) const = default;
};

// A preset keyframe clip on the object's local position / rotation / scale / opacity,
// run while switched on, with events that call operations by name.
struct AnimationClip {
    struct Key {
        float time = 0;
        float value = 0;
        bool operator==(const Key&) const = default;
    };
    enum class Channel { PosX, PosY, RotZ, ScaleX, ScaleY, Alpha };
    struct Track {
        Channel channel;
        std::vector<Key> keys;
        bool operator==(const Track&) const = default;
    };
    struct Event {
        float time = 0;
        std::string operation;
        bool operator==(const Event&) const = default;
    };
    std::vector<Track> tracks;
    std::vector<Event> events;
    float length = 1;
    bool loop = true;
    bool operator==(const AnimationClip&) const = default;
};
struct Animator {
    AnimationClip clip;
    bool on = false;
    float time = 0;
    Vec3 basePos, baseScale{1, 1, 1};  // pose when first switched on (keys are offsets/factors)
    float baseRot = 0, baseAlpha = 1;
    bool hasBase = false;
    bool operator==(const Animator&) const = default;
};

// Flip-book of sprite names from the object's collection.
struct FrameAnimation {
    std::vector<std::string> frames;
    float fps = 8;
    bool loop = false;
    bool playOnWake = false;
    // state
    bool playing = false;  // started and not yet rested on its last frame
    bool paused = false;   // PauseFrames: held on the current frame until ResumeFrames
    float time = 0;
    int frame = 0;
    bool running() const { return playing && !paused; }
    bool operator==(const FrameAnimation&) const = default;
};

// A window onto the object's children; the stage moves them (stage/touch/scroll.h).
struct ScrollArea {
    Vec2 contentSize{1, 1};
    Vec2 viewSize{1, 1};
    float horizontal = 0, vertical = 1;  // normalized; 0 and 1 are the ends (past them on the rubber band)
    // state
    Vec2 velocity;      // normalized a second, while it coasts
    bool held = false;  // a finger drags it
    bool operator==(const ScrollArea&) const = default;
};

// The optional components an object carries; a scene's definition and the live object
// both hold them, so they copy across in one assignment. Each part is boxed (boxed.h):
// an object without it pays a pointer. The anchor, hardly bigger than a pointer, stays inline.
struct Parts {
    Boxed<SpriteRenderer> sprite;
    Boxed<UiImage> image;
    Boxed<TextLabel> text;
    Boxed<TapButton> button;
    Boxed<TouchArea> touch;
    Boxed<ParticleEmitter> particles;
    Boxed<SoundSource> sound;
    Boxed<Animator> animator;
    Boxed<FrameAnimation> frames;
    Boxed<ScrollArea> scroll;
    bool blockTouches = false;  // takes every touch meant for what is drawn under it
    std::optional<EdgeAnchor> anchor;  // keeps to a screen edge (stage/content/anchor.h)
    Boxed<CutMask> mask;
    bool operator==(const Parts&) const = default;
};

}  // namespace stage

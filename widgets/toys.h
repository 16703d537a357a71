// Things to touch while a scene waits: they answer a finger with a wobble, a sparkle, a
// wipe or a pop, and never touch the scene's own clock, steps or objects' parts beyond
// a passing wobble. Each is placed in the content beside what it plays with; `when`
// (scene words, all must hold) says when it plays.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "stage/core/script.h"
#include "stage/motion/tween.h"

namespace game {

// A base for the toys: plays only while all its `when` words hold.
class WaitToy : public stage::Script {
public:
    std::vector<std::string> when;
    void Start() override;

protected:
    template <class T>
    static stage::ScriptClass<T>& describeWhen(stage::ScriptClass<T>& c) {
        return c.field("when", static_cast<std::vector<std::string> T::*>(&WaitToy::when));
    }
    bool playing() const;
    stage::Vec3 fingerInWorld() const;
};

// The bowl wobbles and giggles when tapped: a touch area that follows its `target`.
class WobbleToy : public WaitToy {
public:
    std::string target = "bowl";
    float degrees = 9;
    void Update() override;
    void OnPressBegin() override;
    static void Describe(stage::ScriptClass<WobbleToy>& c) {
        describeWhen(c).field("target", &WobbleToy::target).field("degrees", &WobbleToy::degrees);
    }

private:
    double still_ = 0;  // the wobble under way ends then
};

// Sparkles under the finger while it is over `over` (grown by a finger's width).
class SparkleToy : public WaitToy {
public:
    std::string over = "candy";
    void Update() override;
    static void Describe(stage::ScriptClass<SparkleToy>& c) {
        describeWhen(c).field("over", &SparkleToy::over);
    }

private:
    bool sparkling_ = false;
};

// Frost over a door: its children are frost patches that a finger wipes away (with the
// object's sound) and that frost over again a little later.
class FrostToy : public WaitToy {
public:
    float frost = 0.85f;  // opacity of a frosted patch
    float regrow = 3;     // seconds a wiped patch stays clear
    void Update() override;
    static void Describe(stage::ScriptClass<FrostToy>& c) {
        describeWhen(c).field("frost", &FrostToy::frost).field("regrow", &FrostToy::regrow);
    }

private:
    static constexpr size_t kPatches = 12;
    void fade(int i, float alpha, float seconds);
    bool on_ = false;
    std::array<stage::TweenRef, kPatches> fades_{};
    std::array<double, kPatches> wiped_{};  // when each was wiped; 0 while frosted
};

// Snowflakes that drift down and pop when tapped: its children are the flakes; `burst`
// (particles) bursts where one popped, and the object's sound plays.
class SnowToy : public WaitToy {
public:
    float fall = 0.9f;  // world units a second
    std::string burst = "snowpop";
    void Update() override;
    static void Describe(stage::ScriptClass<SnowToy>& c) {
        describeWhen(c).field("fall", &SnowToy::fall).field("burst", &SnowToy::burst);
    }

private:
    static constexpr size_t kFlakes = 8;
    void respawn(stage::ObjectId flake, size_t i, bool anywhere);
    bool on_ = false;
    std::array<double, kFlakes> back_{};  // a popped flake comes back then
    std::array<float, kFlakes> phase_{};
};

}  // namespace game

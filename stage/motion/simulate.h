// Per-frame simulation of the parts that move by themselves: animation controllers,
// sprite frame animations, particle emitters and sound timing.
#pragma once

#include <cstdint>

#include "stage/core/object.h"

namespace stage {

class Stage;

// Small deterministic generator (xorshift); one per emitter and one for RandomBetween.
struct Rng {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    explicit Rng(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);
    uint64_t next();
    double unit();  // [0, 1]
    double between(double min, double max) { return min + (max - min) * unit(); }
};

void AdvanceAnimator(Stage& stage, Object& object, float dt);   // applies pose, fires events
void AdvanceFrames(Stage& stage, Object& object, float dt);     // sets the sprite per frame
void AdvanceParticles(Stage& stage, Object& object, float dt);  // emits from the world position
void AdvanceSound(Stage& stage, Object& object, double now, float dt);

void StartParticles(ParticleEmitter& emitter);
void StopParticles(ParticleEmitter& emitter);  // stops emitting; live ones fade out
bool ParticlesAlive(const ParticleEmitter& emitter);
// How a live particle looks now: its emitter's start-to-end colour, alpha and size.
Color ParticleColor(const ParticleEmitter& emitter, const Particle& p);

}  // namespace stage

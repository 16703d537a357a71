/*
 * Provides an xorshift random generator, plus animation, particle and sound functions that do
 * nothing.
 */
#include "stage/simulate.h"

#include "stage/stage.h"

namespace stage {

// Zero would stay zero through every xor and shift, so a fixed non-zero state replaces it.
void Rng::reseed(uint64_t seed) { state = seed ? seed : 0x9E3779B97F4A7C15ull; }
uint64_t Rng::next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}
// Top 53 bits over 2^53 - 1: from 0 to 1, both included.
double Rng::unit() { return double(next() >> 11) / double((1ull << 53) - 1); }

void AdvanceAnimator(Stage&, Object&, float) {}
void AdvanceFrames(Stage&, Object&, float) {}
void AdvanceParticles(Stage&, Object&, float) {}
void AdvanceSound(Stage&, Object&, double, float) {}
void StartParticles(ParticleEmitter&) {}
void StopParticles(ParticleEmitter&) {}
bool ParticlesAlive(const ParticleEmitter&) { return false; }

}  // namespace stage

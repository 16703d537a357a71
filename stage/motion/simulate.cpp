// The parts that move by themselves once switched on: animation controllers, flip-book
// frames, particle emitters and the timing of sounds. Each step works on one object.
#include "stage/motion/simulate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "stage/core/stage.h"

namespace stage {

// ---- Rng ---------------------------------------------------------------------------

void Rng::reseed(uint64_t seed) {
    // xorshift must never hold 0; spread small seeds so 1 and 2 differ from the start.
    state = (seed ? seed : 1) * 0x9E3779B97F4A7C15ull;
    if (state == 0) state = 0x9E3779B97F4A7C15ull;
}

uint64_t Rng::next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

double Rng::unit() { return double(next() >> 11) / double((1ull << 53) - 1); }

// ---- Animation controller ----------------------------------------------------------

namespace {

float trackValue(const std::vector<AnimationClip::Key>& keys, float time) {
    if (keys.empty()) return 0;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    auto hi = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const AnimationClip::Key& k) { return t < k.time; });
    auto lo = hi - 1;
    const float span = hi->time - lo->time;
    const float f = span > 0 ? (time - lo->time) / span : 1;
    return lo->value + (hi->value - lo->value) * f;
}

float objectAlpha(const Object& o) {
    if (o.sprite) return o.sprite->alpha;
    if (o.image) return o.image->alpha;
    return 1;
}

void setObjectAlpha(Object& o, float a) {
    if (o.sprite) o.sprite->alpha = a;
    else if (o.image) o.image->alpha = a;
}

// Events whose time lies in (from, to]; an event at 0 counts on the very first step.
void fireEvents(Stage& stage, const Object& o, const AnimationClip& clip, float from, float to) {
    for (const AnimationClip::Event& e : clip.events)
        if (e.time > from && e.time <= to) stage.sendByName(o.id, e.operation);
}

}  // namespace

void AdvanceAnimator(Stage& stage, Object& object, float dt) {
    if (!object.animator || !object.animator->on) return;
    Animator& a = *object.animator;
    const AnimationClip& clip = a.clip;
    if (!a.hasBase) {
        // Keys are offsets and factors of the pose the object had when first switched on.
        a.hasBase = true;
        a.basePos = object.localPosition;
        a.baseScale = object.localScale;
        a.baseRot = object.localRotation.z;
        a.baseAlpha = objectAlpha(object);
        fireEvents(stage, object, clip, -1, 0);
    }

    const ObjectId id = object.id;
    const float length = clip.length;
    float from = a.time;
    float to = a.time + dt;
    if (clip.loop && length > 0) {
        // A long step can wrap more than once; each pass fires its events.
        while (to > length) {
            fireEvents(stage, object, clip, from, length);
            if (!stage.object(id) || !object.animator || !object.animator->on) return;
            to -= length;
            from = 0;
            fireEvents(stage, object, clip, -1, 0);
        }
        fireEvents(stage, object, clip, from, to);
    } else {
        to = std::min(to, std::max(length, 0.0f));
        if (to > from) fireEvents(stage, object, clip, from, to);
    }
    if (!stage.object(id) || !object.animator) return;
    a.time = to;

    for (const AnimationClip::Track& track : clip.tracks) {
        if (track.keys.empty()) continue;
        const float v = trackValue(track.keys, a.time);
        switch (track.channel) {
        case AnimationClip::Channel::PosX: object.localPosition.x = a.basePos.x + v; break;
        case AnimationClip::Channel::PosY: object.localPosition.y = a.basePos.y + v; break;
        case AnimationClip::Channel::RotZ: object.localRotation.z = a.baseRot + v; break;
        case AnimationClip::Channel::ScaleX: object.localScale.x = a.baseScale.x * v; break;
        case AnimationClip::Channel::ScaleY: object.localScale.y = a.baseScale.y * v; break;
        case AnimationClip::Channel::Alpha: setObjectAlpha(object, v); break;
        }
    }
}

// ---- Frame animation ---------------------------------------------------------------

void AdvanceFrames(Stage& stage, Object& object, float dt) {
    if (!object.frames || !object.frames->running()) return;
    FrameAnimation& f = *object.frames;
    const int count = static_cast<int>(f.frames.size());
    if (count == 0 || f.fps <= 0) return;

    const bool starting = f.time == 0;
    f.time += dt;
    int index = static_cast<int>(std::floor(f.time * f.fps + 1e-4));
    if (f.loop) {
        index %= count;
        const float cycle = count / f.fps;
        if (f.time >= cycle) f.time = std::fmod(f.time, cycle);
    } else if (index >= count - 1) {
        index = count - 1;  // rests on the last frame
        f.playing = false;
    }
    if (index != f.frame || starting) {
        f.frame = index;
        stage.setSprite(object.id, f.frames[index]);
    }
}

// ---- Particles ---------------------------------------------------------------------

namespace {

void emit(ParticleEmitter& e, Rng& rng, Vec3 origin, int count, float speedShare = 1) {
    constexpr double kDeg = std::numbers::pi / 180;
    for (int i = 0; i < count && e.particles.size() < static_cast<size_t>(e.maxParticles); ++i) {
        Particle p;
        p.pos = {origin.x + e.area.x * float(rng.unit() - 0.5), origin.y + e.area.y * float(rng.unit() - 0.5)};
        const double angle = (e.direction + e.spread * (rng.unit() - 0.5)) * kDeg;
        const double speed = std::max(0.0, e.speed + e.speedSpread * (2 * rng.unit() - 1)) * speedShare;
        p.vel = {float(std::cos(angle) * speed), float(std::sin(angle) * speed)};
        p.life = std::max(0.01f, float(e.lifetime + e.lifetimeSpread * (2 * rng.unit() - 1)));
        p.size = e.startSize;
        p.spin = float(90 * (2 * rng.unit() - 1));
        e.particles.push_back(p);
    }
}

}  // namespace

void StartParticles(ParticleEmitter& e) {
    // Small authored seeds (1, 2, ...) would start xorshift near zero: spread them first.
    e.seed = Rng(e.seed).state;
    e.playing = true;
    e.elapsed = 0;
    e.emitCarry = 0;
    e.nextBurst = 0;
    if (e.particles.capacity() < static_cast<size_t>(std::max(0, e.maxParticles)))
        e.particles.reserve(static_cast<size_t>(e.maxParticles));
}

void StopParticles(ParticleEmitter& e) { e.playing = false; }

bool ParticlesAlive(const ParticleEmitter& e) { return !e.particles.empty(); }

Color ParticleColor(const ParticleEmitter& e, const Particle& p) {
    const float f = p.life > 0 ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1;
    auto mix = [f](float a, float b) { return a + (b - a) * f; };
    return {mix(e.startColor.r, e.endColor.r), mix(e.startColor.g, e.endColor.g),
            mix(e.startColor.b, e.endColor.b),
            mix(e.startColor.a, e.endColor.a) * mix(e.startAlpha, e.endAlpha)};
}

void AdvanceParticles(Stage& stage, Object& object, float dt) {
    if (!object.particles) return;
    ParticleEmitter& e = *object.particles;
    // The buffer is sized once; steps after that never allocate.
    if (e.particles.capacity() < static_cast<size_t>(std::max(0, e.maxParticles)))
        e.particles.reserve(static_cast<size_t>(e.maxParticles));

    // Age and move the live ones; the dead are swapped out (draw order is not kept).
    for (size_t i = 0; i < e.particles.size();) {
        Particle& p = e.particles[i];
        p.age += dt;
        if (p.age >= p.life) {
            p = e.particles.back();
            e.particles.pop_back();
            continue;
        }
        p.vel.x += e.gravity.x * dt;
        p.vel.y += e.gravity.y * dt;
        p.pos.x += p.vel.x * dt;
        p.pos.y += p.vel.y * dt;
        p.angle += p.spin * dt;
        p.size = e.startSize + (e.endSize - e.startSize) * (p.age / p.life);
        ++i;
    }

    if (!e.playing) return;
    // The emitter's own seed field carries its generator state, so a replay is exact.
    Rng rng;
    rng.state = e.seed ? e.seed : 0x9E3779B97F4A7C15ull;
    const Vec3 origin = stage.worldPosition(object.id);

    // Calmer motion: a burst sends fewer particles, less far; a steady stream stays as it is.
    const bool calm = stage.care().calmMotion;
    auto burst = [&](int count) {
        if (calm) emit(e, rng, origin, calm::BurstCount(count), calm::kBurstSpeed);
        else emit(e, rng, origin, count);
    };
    float left = dt;
    while (left > 0 && e.playing) {
        const float cycleLeft = e.duration > 0 ? e.duration - e.elapsed : left;
        const float slice = std::min(left, std::max(cycleLeft, 0.0f));
        e.elapsed += slice;
        left -= slice;
        e.emitCarry += e.rate * slice;
        // A hair of slack so float steps that sum to a whole second give the whole count.
        const int byRate = static_cast<int>(e.emitCarry + 1e-4f);
        e.emitCarry -= byRate;
        emit(e, rng, origin, byRate);
        while (e.nextBurst < e.bursts.size() && e.bursts[e.nextBurst].time <= e.elapsed + 1e-6f) {
            burst(e.bursts[e.nextBurst].count);
            ++e.nextBurst;
        }
        if (e.duration > 0 && e.elapsed >= e.duration) {
            if (e.looping) {
                e.elapsed = 0;
                e.nextBurst = 0;
                // Bursts at 0 belong to the new cycle's first moment.
                while (e.nextBurst < e.bursts.size() && e.bursts[e.nextBurst].time <= 0) {
                    burst(e.bursts[e.nextBurst].count);
                    ++e.nextBurst;
                }
            } else {
                e.playing = false;
            }
        }
        if (slice <= 0) break;
    }
    e.seed = rng.state;
}

// ---- Sound timing ------------------------------------------------------------------

void AdvanceSound(Stage& stage, Object& object, double now, float dt) {
    if (!object.sound) return;
    SoundSource& s = *object.sound;
    if (s.state == SoundSource::State::Scheduled) {
        if (now + 1e-9 < s.startAt) return;
        s.state = SoundSource::State::Playing;
        s.position = std::max(0.0, now - s.startAt);
        ++s.playCount;
    } else if (s.state == SoundSource::State::Playing) {
        s.position += dt;
    } else {
        return;  // stopped, or paused where it was
    }
    const double length = stage.assets().clipLength(s.clip);
    if (s.loop) {
        if (length > 0 && s.position >= length) s.position = std::fmod(s.position, length);
    } else if (s.position >= length) {
        s.state = SoundSource::State::Stopped;
        s.position = 0;
    }
}

}  // namespace stage

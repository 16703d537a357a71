// The self-moving parts on tiny code-made scenes: animation controllers, flip-book
// frames, particle emitters and sound timing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/core/stage.h"
#include "stage/record/dump.h"
#include "support/support.h"

using namespace stage;

namespace {

// Counts the animation events that reach its object.
class Listener : public Script {
public:
    int ping = 0, pong = 0;
    void onPing() { ++ping; }
    void onPong() { ++pong; }
    // The op names are the strings that clip events carry, so they must match the event names in
    // the animator test for the counters to move.
    static void Describe(ScriptClass<Listener>& c) { c.op("ping", &Listener::onPing).op("pong", &Listener::onPong); }
};

// Registers Listener by name before tests run scripts; addScript in the event test looks it up
// under that same string.
class Sim : public testing_support::StageTest {
protected:
    void registerScripts(ScriptRegistry& r) override { r.add<Listener>("Listener"); }
    ObjectId make(const char* name, Vec3 at = {}) {
        const ObjectId id = stage().createObject(name);
        stage().object(id)->localPosition = at;
        return id;
    }
    // Dereferences the lookup unchecked, so the id must belong to a live object.
    Object& obj(ObjectId id) { return *stage().object(id); }
};

// Two keys one second apart, so at 0.5 s a linear track sits halfway between v0 and v1.
AnimationClip::Track track(AnimationClip::Channel ch, float v0, float v1) {
    return {ch, {{0, v0}, {1, v1}}};
}

}  // namespace

// Position and rotation keys are added to the starting pose, while scale and alpha keys multiply
// it. The pose starts away from zero and one so that a key written as an absolute value would show
// up as a wrong result.
TEST_F(Sim, AnimatorKeysAreOffsetsAndFactorsOfTheFirstPose) {
    const ObjectId o = make("o", {1, 2, 0});
    Object& ob = obj(o);
    ob.localRotation.z = 10;
    ob.localScale = {2, 2, 1};
    ob.sprite.emplace();
    using C = AnimationClip::Channel;
    Animator a;
    a.clip.tracks = {track(C::PosX, 0, 2), track(C::RotZ, 0, 90), track(C::ScaleX, 1, 0.5f), track(C::Alpha, 1, 0)};
    a.clip.loop = false;
    ob.animator = a;

    AdvanceAnimator(stage(), ob, 0.5f);
    EXPECT_EQ(ob.animator->time, 0);  // switched off: nothing moves
    EXPECT_EQ(ob.localPosition.x, 1);

    ob.animator->on = true;
    AdvanceAnimator(stage(), ob, 0.5f);
    // Halfway through: x is 1 + 1, rotation 10 + 45, scale 2 * 0.75, and alpha takes the factor
    // 0.5.
    EXPECT_FLOAT_EQ(ob.localPosition.x, 2);
    EXPECT_FLOAT_EQ(ob.localRotation.z, 55);
    EXPECT_FLOAT_EQ(ob.localScale.x, 1.5f);
    EXPECT_FLOAT_EQ(ob.sprite->alpha, 0.5f);
    EXPECT_EQ(ob.localPosition.y, 2);  // no track, no change

    // Time reaches 2.5 s, past the last keys at 1 s, so the full offsets hold: x is 1 + 2 and
    // rotation 10 + 90.
    AdvanceAnimator(stage(), ob, 2);  // clamps on the last key
    EXPECT_FLOAT_EQ(ob.localPosition.x, 3);
    EXPECT_FLOAT_EQ(ob.localRotation.z, 100);
    EXPECT_FLOAT_EQ(ob.localScale.x, 1);
    EXPECT_FLOAT_EQ(ob.sprite->alpha, 0);

    // Off and on again keeps the first pose as the base: no drift.
    ob.animator->on = false;
    // Taking the base again from the current x of 3 would give 5 here, and restarting the clip
    // would drop x to about 1.2.
    ob.animator->on = true;
    AdvanceAnimator(stage(), ob, 0.1f);
    EXPECT_FLOAT_EQ(ob.localPosition.x, 3);
}

TEST_F(Sim, AnimatorEventsFireOncePerCrossingAlsoAcrossTheLoop) {
    struct Case { const char* name; float step; int steps; int ping, pong; };
    const Case cases[] = {
        {"small steps", 0.1f, 25, 3, 2},        // 2.5 s: ping at .25 1.25 2.25, pong at 1 and 2
        {"steps across the wrap", 0.3f, 9, 3, 2},  // 2.7 s
        {"one long step", 2.6f, 1, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectId o = make("o");
        // A new object and listener per case start the counts at zero. The downcast holds because
        // the name is registered for Listener.
        auto& l = *static_cast<Listener*>(stage().addScript(o, "Listener"));
        Animator a;
        a.clip.length = 1;
        a.clip.loop = true;
        // The second event lies exactly at the clip's length, the spot a wrap could easily skip or
        // report twice.
        a.clip.events = {{0.25f, "ping"}, {1.0f, "pong"}};
        a.on = true;
        obj(o).animator = a;
        for (int i = 0; i < c.steps; ++i) AdvanceAnimator(stage(), obj(o), c.step);
        EXPECT_EQ(l.ping, c.ping);
        EXPECT_EQ(l.pong, c.pong);
    }
}

TEST_F(Sim, FramesPlayPauseResumeAndRestOnTheLastFrame) {
    runner().content().addCollection("mix", {{"mix1", "a/mix1"}, {"mix2", "a/mix2"}, {"mix3", "a/mix3"}});
    for (const char* a : {"a/mix1", "a/mix2", "a/mix3"}) runner().assets().addSprite(a, {1, 1});
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop);
        const ObjectId o = make("mixl");
        Object& ob = obj(o);
        ob.sprite.emplace();
        ob.sprite->collection = "mix";
        ob.sprite->sprite = "mix1";
        FrameAnimation f;
        f.frames = {"mix1", "mix2", "mix3"};
        // Ten frames a second gives each frame 0.1 s. The first 0.05 s step puts later samples
        // mid-frame, at 0.15, 0.25 and so on, so rounding can't tip them into a neighbouring
        // frame.
        f.fps = 10;
        f.loop = loop;
        ob.frames = f;
        Ops ops(&stage());
        // Reads the sprite name afresh at each call, since advancing the animation rewrites it on
        // the object.
        auto shows = [&] { return ob.sprite->sprite; };

        ops.PlayFrames(o);
        AdvanceFrames(stage(), ob, 0.05f);
        EXPECT_EQ(shows(), "mix1");
        AdvanceFrames(stage(), ob, 0.1f);
        EXPECT_EQ(shows(), "mix2");
        ops.PlayFrames(o);  // already running: goes on
        ops.PauseFrames(o);
        for (int i = 0; i < 10; ++i) AdvanceFrames(stage(), ob, 0.1f);
        EXPECT_EQ(shows(), "mix2");
        ops.PlayFrames(o);  // paused: stays on its frame until resumed
        AdvanceFrames(stage(), ob, 0.1f);
        EXPECT_EQ(shows(), "mix2");
        ops.ResumeFrames(o);
        AdvanceFrames(stage(), ob, 0.1f);
        EXPECT_EQ(shows(), "mix3");
        AdvanceFrames(stage(), ob, 0.1f);
        // At 0.35 s the three frames are used up: a loop wraps to the first, a single run holds
        // the last and ends with playing false.
        EXPECT_EQ(shows(), loop ? "mix1" : "mix3");
        AdvanceFrames(stage(), ob, 0.1f);
        EXPECT_EQ(shows(), loop ? "mix2" : "mix3");
        EXPECT_EQ(ob.frames->playing, loop);
    }
}

namespace {

// With rate 0, particles come from bursts alone unless a test sets a rate. The spreads and the
// area give the seed something to vary.
ParticleEmitter emitter(uint64_t seed = 7) {
    ParticleEmitter e;
    e.rate = 0;
    // Outlives the longest counting case of 2 s, so there the number alive equals the number
    // emitted.
    e.lifetime = 10;
    e.duration = 1;
    e.seed = seed;
    e.spread = 90;
    e.speedSpread = 0.5f;
    e.area = {1, 1};
    return e;
}

}  // namespace

// The rate case runs for 2 s but emits during the 1 s duration only: 20 * 1 = 20. The capped case
// asks for 500 and keeps 50.
TEST_F(Sim, ParticleCountsFromBurstsRateAndCap) {
    struct Case { const char* name; float rate; std::vector<ParticleEmitter::Burst> bursts; int max; float at; size_t alive; };
    const Case cases[] = {
        {"bursts at their times", 0, {{0, 10}, {0.5f, 5}}, 200, 0.4f, 10},
        {"both bursts", 0, {{0, 10}, {0.5f, 5}}, 200, 1.5f, 15},
        {"rate over one cycle", 20, {}, 200, 2, 20},
        {"capped", 0, {{0, 500}}, 50, 0.5f, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectId o = make("p", {3, 4, 0});
        ParticleEmitter e = emitter();
        e.rate = c.rate;
        e.bursts = c.bursts;
        e.maxParticles = c.max;
        obj(o).particles = e;
        // Started after the assignment, so that it acts on the object's own copy and not on the
        // local emitter.
        StartParticles(*obj(o).particles);
        // Adding 0.5 rounds to the nearest frame, as truncation alone could lose one: 0.4 s gives
        // 24 frames, still before the burst at 0.5 s.
        const int frames = static_cast<int>(c.at * 60 + 0.5f);
        for (int i = 0; i < frames; ++i) AdvanceParticles(stage(), obj(o), 1.0f / 60);
        EXPECT_EQ(obj(o).particles->particles.size(), c.alive);
    }
}

// The first two emitters share seed and position and must match exactly; the third differs in seed
// alone. Two seconds at a 0.5 s lifetime replaces the particles several times, which also
// exercises the reuse of the buffer.
TEST_F(Sim, ParticlesAreDeterministicAndStopLetsTheLiveOnesFinish) {
    const ObjectId a = make("a", {1, 1, 0}), b = make("b", {1, 1, 0}), c = make("c", {1, 1, 0});
    for (auto [id, seed] : {std::pair{a, 7}, {b, 7}, {c, 8}}) {
        ParticleEmitter e = emitter(seed);
        e.rate = 30;
        e.lifetime = 0.5f;
        e.looping = true;
        e.gravity = {0, -10};
        obj(id).particles = e;
        StartParticles(*obj(id).particles);
    }
    const Particle* buffer = nullptr;
    for (int i = 0; i < 120; ++i) {
        for (ObjectId id : {a, b, c}) AdvanceParticles(stage(), obj(id), 1.0f / 60);
        if (i == 0) buffer = obj(a).particles->particles.data();
    }
    // These are references to the live vectors, so sizes read later reflect further steps; that is
    // why the count is copied into before.
    const auto& pa = obj(a).particles->particles;
    const auto& pb = obj(b).particles->particles;
    const auto& pc = obj(c).particles->particles;
    ASSERT_FALSE(pa.empty());
    EXPECT_EQ(pa.data(), buffer);  // the buffer was sized once and never moved
    ASSERT_EQ(pa.size(), pb.size());
    for (size_t i = 0; i < pa.size(); ++i) {
        EXPECT_EQ(pa[i].pos.x, pb[i].pos.x);
        EXPECT_EQ(pa[i].pos.y, pb[i].pos.y);
    }
    EXPECT_NE(pa[0].pos.x, pc[0].pos.x);  // another seed, another spray

    StopParticles(*obj(a).particles);
    AdvanceParticles(stage(), obj(a), 1.0f / 60);
    EXPECT_TRUE(ParticlesAlive(*obj(a).particles));
    const size_t before = pa.size();
    AdvanceParticles(stage(), obj(a), 0.1f);
    EXPECT_LE(pa.size(), before);  // none new
    // 40 frames are about 0.67 s, longer than the 0.5 s lifetime, so even the youngest particle
    // has expired.
    for (int i = 0; i < 40; ++i) AdvanceParticles(stage(), obj(a), 1.0f / 60);
    EXPECT_FALSE(ParticlesAlive(*obj(a).particles));
}

TEST_F(Sim, ParticlesLookTheirAge) {
    ParticleEmitter e = emitter();
    e.startColor = {1, 0, 0, 1};
    e.endColor = {0, 0, 1, 1};
    e.startAlpha = 1;
    e.endAlpha = 0;
    Particle p;
    p.life = 2;
    // Half of its life, so red falls and blue rises to 0.5. Both colours are opaque, so the alpha
    // of 0.5 comes from startAlpha and endAlpha.
    p.age = 1;
    const Color mid = ParticleColor(e, p);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.b, 0.5f);
    EXPECT_FLOAT_EQ(mid.a, 0.5f);
}

// "Is playing" means heard now: a sound asked for after a delay is not playing until it
// starts, for the scripts and for the dump alike.
TEST_F(Sim, ADelayedSoundPlaysOnlyOnceItHasStarted) {
    runner().assets().addClip("pour", 1.0);
    runner().start(addScene("quiet", {}));
    const ObjectId o = make("s");
    obj(o).sound.emplace().clip = "pour";
    Ops ops(&stage());
    // A 1 s clip delayed by 0.5 s is heard from 0.5 to 1.5, and the samples fall on both sides of
    // each edge.
    ops.PlaySoundAfter(o, 0.5);
    for (auto [at, playing] : {std::pair{0.0, false}, {0.4, false}, {0.6, true}, {1.7, false}}) {
        SCOPED_TRACE(at);
        // The listed times are absolute, so only the remaining difference is run; at 0 the state
        // is checked straight after the request.
        if (at > 0) runner().runFor(at - stage().time());
        EXPECT_EQ(ops.IsSoundPlaying(o), playing);
        // Searches the whole dump text, so another object with a sound could satisfy it as well.
        EXPECT_NE(DumpState(stage()).find(playing ? R"("soundPlaying":true)" : R"("soundPlaying":false)"),
                  std::string::npos);
    }
}

// Drives the clock by hand with the current time and the step. The values are exact in binary, so
// positions can be compared without drift.
TEST_F(Sim, SoundStartsOnTimeStopsAtTheClipsEndAndPausesInPlace) {
    runner().assets().addClip("pour", 1.0);
    struct Case { const char* name; const char* clip; bool loop; SoundSource::State atEnd; };
    const Case cases[] = {
        {"once", "pour", false, SoundSource::State::Stopped},
        {"looping", "pour", true, SoundSource::State::Playing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectId o = make("s");
        SoundSource s;
        s.clip = c.clip;
        s.loop = c.loop;
        s.state = SoundSource::State::Scheduled;
        s.startAt = 0.5;
        obj(o).sound = s;
        SoundSource& src = *obj(o).sound;
        AdvanceSound(stage(), obj(o), 0.25, 0.25f);
        EXPECT_EQ(src.state, SoundSource::State::Scheduled);
        AdvanceSound(stage(), obj(o), 0.5, 0.25f);
        EXPECT_EQ(src.state, SoundSource::State::Playing);
        // The step that starts the sound doesn't add its own 0.25 s; playback begins at zero.
        EXPECT_EQ(src.position, 0);
        EXPECT_EQ(src.playCount, 1u);
        AdvanceSound(stage(), obj(o), 0.75, 0.25f);
        EXPECT_DOUBLE_EQ(src.position, 0.25);
        src.state = SoundSource::State::Paused;
        // 4.25 s pass while paused and the position stays at 0.25, so it follows played steps and
        // not the time since startAt.
        AdvanceSound(stage(), obj(o), 5, 4.25f);
        EXPECT_DOUBLE_EQ(src.position, 0.25);
        src.state = SoundSource::State::Playing;
        // 0.25 + 0.75 lands exactly on the clip's 1 s end: a single run stops, a loop wraps to 0
        // and the next step brings it to 0.25.
        AdvanceSound(stage(), obj(o), 5.75, 0.75f);
        EXPECT_EQ(src.state, c.atEnd);
        AdvanceSound(stage(), obj(o), 6, 0.25f);
        EXPECT_EQ(src.state, c.atEnd);
        if (c.loop) {
            EXPECT_DOUBLE_EQ(src.position, 0.25);
        }
    }
}

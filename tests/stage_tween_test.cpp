// The tween runner on small code-made scenes: values, loops, on-done, groups, lifetimes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "stage/core/stage.h"
#include "support/support.h"

using namespace stage;

namespace {

// Counts its on-done calls and may run a hook from inside one.
class Counter : public Script {
public:
    int done = 0;
    std::function<void()> hook;
    void onDone() {
        ++done;
        if (hook) hook();
    }
    static void Describe(ScriptClass<Counter>& c) { c.op("done", &Counter::onDone); }
};

class Tweens : public testing_support::StageTest {
protected:
    void registerScripts(ScriptRegistry& r) override { r.add<Counter>("Counter"); }

    ObjectId make(const char* name, Vec3 at = {}) {
        const ObjectId id = stage().createObject(name);
        stage().object(id)->localPosition = at;
        return id;
    }
    Counter& counter(ObjectId id) { return *static_cast<Counter*>(stage().addScript(id, "Counter")); }
    Object& obj(ObjectId id) { return *stage().object(id); }
    TweenSystem& tweens() { return stage().tweens(); }
    void update(float dt, int times = 1) {
        for (int i = 0; i < times; ++i) tweens().update(stage(), dt);
    }
    static TweenSpec movingX(float to, float duration = 1, Ease ease = Ease::Linear) {
        TweenSpec s;
        s.property = TweenProperty::PositionX;
        s.to = {to, 0, 0};
        s.duration = duration;
        s.ease = ease;
        return s;
    }
    uint64_t moveX(ObjectId id, float to, float duration, ScriptId owner = {}, Ease ease = Ease::Linear) {
        const uint64_t tid = tweens().add(id, movingX(to, duration, ease), owner);
        if (owner) TweenRef(&stage(), tid).onDone("done");
        return tid;
    }
    float x(ObjectId id) { return obj(id).localPosition.x; }
};

}  // namespace

TEST_F(Tweens, LandsExactlyOnTheEndAndCallsOnDoneOnceWhateverTheStep) {
    struct Case { float duration, step; int updatesToDone; };
    const Case cases[] = {
        {1, 0.3f, 5},     // the step does not divide the duration: 0, .3, .6, .9, 1.2
        {1.3f, 1.0f / 60, 79},  // 78 frames of 1/60 make 1.3 s, plus the starting update
        {0.5f, 2, 2},     // one step larger than the whole tween
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        const ObjectId o = make("o", {2, 0, 0});
        Counter& k = counter(o);
        moveX(o, 4, c.duration, k.id());
        update(c.step);  // the first update starts the tween at its start value
        EXPECT_FLOAT_EQ(x(o), 2);
        for (int i = 1; i < c.updatesToDone - 1; ++i) {
            update(c.step);
            EXPECT_LT(x(o), 4);
            EXPECT_NEAR(x(o), 2 + 2 * std::min(1.0f, i * c.step / c.duration), 1e-4);
        }
        EXPECT_EQ(k.done, 0);
        update(c.step);
        EXPECT_EQ(x(o), 4.0f);
        EXPECT_EQ(k.done, 1);
        update(c.step, 5);
        EXPECT_EQ(k.done, 1);
        EXPECT_EQ(tweens().size(), 0u);
        tweens().killTarget(o);
    }
}

TEST_F(Tweens, CodeTweensEaseOutQuadUnlessToldOtherwise) {
    const ObjectId o = make("o");
    TweenSpec s;
    s.property = TweenProperty::PositionX;
    s.to = {1, 0, 0};
    tweens().add(o, s, {});
    update(0.5f, 2);
    EXPECT_NEAR(x(o), 0.75, 1e-6);  // OutQuad is three quarters of the way at half time
}

TEST_F(Tweens, DelayWaitsAndTheStartIsTakenWhenTheTweenBegins) {
    const ObjectId o = make("o");
    TweenRef ref(&stage(), moveX(o, 10, 1));
    ref.delay(0.5f);
    update(0.25f, 2);
    EXPECT_EQ(x(o), 0);
    obj(o).localPosition.x = 6;  // moved by something else during the delay
    update(0.25f);               // 0.5 s: the tween begins here, from 6
    EXPECT_FLOAT_EQ(x(o), 6);
    update(0.5f);
    EXPECT_FLOAT_EQ(x(o), 8);
    EXPECT_TRUE(ref.alive());
    update(0.5f);
    EXPECT_FALSE(ref.alive());
}

// The window's frame rate: a tween that ends is drawn at full rate, an endless one, a calm
// decoration and one still waiting out its delay (nothing on the screen changes yet) at the
// calm rate.
TEST_F(Tweens, MotionCountsADelayedTweenAsCalmUntilItBegins) {
    struct Case {
        const char* what;
        float delay;
        int loops;
        float after;
        Stage::Motion want;
        bool calm = false;
    };
    const Case cases[] = {
        {"a tween that ends", 0, 1, 0.1f, Stage::Motion::Meaningful},
        {"in its delay", 2, 1, 0.5f, Stage::Motion::Ambient},
        {"past its delay", 2, 1, 2.1f, Stage::Motion::Meaningful},
        {"endless", 0, -1, 0.1f, Stage::Motion::Ambient},
        {"done", 0, 1, 1.5f, Stage::Motion::None},
        {"a calm decoration that ends", 0, 1, 0.1f, Stage::Motion::Ambient, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ObjectId o = make(c.what);
        TweenSpec spec = movingX(10, 1, kDefaultEase);
        spec.calm = c.calm;
        TweenRef ref(&stage(), tweens().add(o, spec, {}));
        ref.delay(c.delay).loops(c.loops);
        update(0);  // its first update starts it
        update(c.after);
        EXPECT_EQ(stage().motion(), c.want);
        ref.kill();
        update(0.01f);
    }
}

TEST_F(Tweens, LoopsRestartYoyoAndCarryTheRemainder) {
    struct Case { const char* name; int loops; LoopMode mode; float step; std::vector<float> xs; int done; };
    const Case cases[] = {
        {"restart", 2, LoopMode::Restart, 0.5f, {0, 0.5f, 0, 0.5f, 1}, 1},
        {"yoyo", 2, LoopMode::Yoyo, 0.5f, {0, 0.5f, 1, 0.5f, 0}, 1},
        {"yoyo odd", 3, LoopMode::Yoyo, 0.75f, {0, 0.75f, 0.5f, 0.25f, 1}, 1},
        {"step over a pass", 3, LoopMode::Restart, 1.25f, {0, 0.25f, 0.5f, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectId o = make("o");
        Counter& k = counter(o);
        TweenRef(&stage(), moveX(o, 1, 1, k.id())).loops(c.loops, c.mode);
        for (float expect : c.xs) {
            update(c.step);
            EXPECT_NEAR(x(o), expect, 1e-5);
        }
        EXPECT_EQ(k.done, c.done);
        tweens().killTarget(o);
    }
}

TEST_F(Tweens, EndlessYoyoNeverFinishesAndKeepsItsPhase) {
    const ObjectId o = make("o");
    Counter& k = counter(o);
    TweenRef(&stage(), moveX(o, 1, 0.5f, k.id())).loops(-1, LoopMode::Yoyo);
    update(1.0f / 60);
    for (int i = 0; i < 60 * 60 * 10; ++i) update(1.0f / 60);  // ten minutes
    EXPECT_NEAR(x(o), 0, 2e-3);  // 600 s is a whole number of out-and-back pairs
    update(0.125f);
    EXPECT_NEAR(x(o), 0.25f, 2e-3);
    update(0.5f);
    EXPECT_NEAR(x(o), 0.75f, 2e-3);  // on the way back
    EXPECT_EQ(k.done, 0);
    EXPECT_EQ(tweens().running(), 1u);
}

// An endless tween with a gap plays a round (one pass, or out and back), stands still at the
// round's end for the gap, and keeps that rhythm for ever: pulses that take turns.
TEST_F(Tweens, AnEndlessTweenWithAGapStandsStillBetweenRounds) {
    auto pulse = [](LoopMode mode) {
        TweenSpec spec = movingX(1);
        spec.loops = -1;
        spec.loopMode = mode;
        spec.gap = 1;
        return spec;
    };
    struct Case {
        const char* name;
        LoopMode mode;
        std::vector<float> xs;
    };
    const Case cases[] = {
        // one pass of 1 s, a gap of 1 s, sampled every 0.5 s
        {"yoyo", LoopMode::Yoyo, {0.5f, 1, 0.5f, 0, 0, 0, 0.5f, 1, 0.5f, 0, 0, 0, 0.5f}},
        {"restart", LoopMode::Restart, {0.5f, 1, 1, 0, 0.5f, 1, 1, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectId o = make(c.name);
        tweens().add(o, pulse(c.mode), {});
        update(0);
        for (float expect : c.xs) {
            update(0.5f);
            EXPECT_NEAR(x(o), expect, 1e-5);
        }
        tweens().killTarget(o);
    }
    // Ten minutes on, still in step: 600 s is a whole number of 3 s rounds.
    const ObjectId o = make("long");
    tweens().add(o, pulse(LoopMode::Yoyo), {});
    update(0);
    for (int i = 0; i < 60 * 60 * 10; ++i) update(1.0f / 60);
    EXPECT_NEAR(x(o), 0, 2e-3);
    update(0.5f);
    EXPECT_NEAR(x(o), 0.5f, 2e-3);
    EXPECT_EQ(tweens().running(), 1u);
}

TEST_F(Tweens, OnDoneMayAddAndKillTweens) {
    const ObjectId a = make("a"), b = make("b"), c = make("c");
    Counter& k = counter(a);
    Counter& kb = counter(b);
    const uint64_t bTween = moveX(b, 5, 10, kb.id());
    const uint64_t aTween = moveX(a, 1, 0.5f, k.id());
    uint64_t added = 0;
    k.hook = [&] {
        tweens().kill(aTween);  // the one finishing right now
        tweens().kill(bTween);  // one still running
        added = moveX(c, 3, 1);
    };
    update(0.5f, 2);
    EXPECT_EQ(k.done, 1);
    ASSERT_NE(tweens().get(added), nullptr);
    EXPECT_EQ(x(c), 0);  // made during the update: it first moves in the next one
    update(0.5f);
    EXPECT_FLOAT_EQ(x(c), 1.5f);
    update(0.5f);
    EXPECT_FLOAT_EQ(x(c), 3);
    update(10, 2);
    EXPECT_EQ(kb.done, 0);  // killed, not finished
    EXPECT_EQ(k.done, 1);
    EXPECT_LT(x(b), 5);
}

TEST_F(Tweens, EachPropertyWritesOnlyItsOwnValue) {
    struct Case { const char* name; TweenProperty property; Vec3 to; Vec3 pos, scale, rot; float alpha; };
    const Case cases[] = {
        {"position", TweenProperty::Position, {3, 4, 5}, {3, 4, 5}, {1, 1, 1}, {}, 1},
        {"x", TweenProperty::PositionX, {3, 0, 0}, {3, 1, 1}, {1, 1, 1}, {}, 1},
        {"y", TweenProperty::PositionY, {3, 0, 0}, {1, 3, 1}, {1, 1, 1}, {}, 1},
        {"scale", TweenProperty::Scale, {2, 3, 1}, {1, 1, 1}, {2, 3, 1}, {}, 1},
        {"alpha", TweenProperty::Alpha, {0.25f, 0, 0}, {1, 1, 1}, {1, 1, 1}, {}, 0.25f},
        {"rotation", TweenProperty::Rotation, {0, 0, 90}, {1, 1, 1}, {1, 1, 1}, {0, 0, 90}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectId o = make("o", {1, 1, 1});
        obj(o).sprite.emplace();
        TweenSpec s;
        s.property = c.property;
        s.to = c.to;
        tweens().add(o, s, {});
        update(0.5f, 3);
        EXPECT_EQ(obj(o).localPosition, c.pos);
        EXPECT_EQ(obj(o).localScale, c.scale);
        EXPECT_EQ(obj(o).localRotation, c.rot);
        EXPECT_EQ(obj(o).sprite->alpha, c.alpha);
    }
}

TEST_F(Tweens, PositionsAreWorldPositionsUnlessLocal) {
    const ObjectId parent = make("parent", {10, 0, 0});
    const ObjectId child = stage().createObject("child", parent);
    for (bool local : {false, true}) {
        SCOPED_TRACE(local);
        obj(child).localPosition = {};
        TweenSpec s;
        s.property = TweenProperty::Position;
        s.to = {12, 1, 0};
        s.local = local;
        tweens().add(child, s, {});
        update(1, 2);
        EXPECT_EQ(local ? obj(child).localPosition : stage().worldPosition(child), (Vec3{12, 1, 0}));
    }
}

TEST_F(Tweens, JumpHopsAlongTheLineAndLands) {
    const ObjectId o = make("o");
    TweenSpec s;
    s.property = TweenProperty::Jump;
    s.to = {4, 0, 0};
    s.jumpPower = 1;
    s.jumps = 2;
    s.ease = Ease::Linear;
    tweens().add(o, s, {});
    const float ys[] = {0, 1, 0, 1, 0};  // top of a hop at each quarter-odd, landings between
    const float xs[] = {0, 1, 2, 3, 4};
    for (int i = 0; i < 5; ++i) {
        update(i == 0 ? 0 : 0.25f);
        EXPECT_NEAR(x(o), xs[i], 1e-5);
        EXPECT_NEAR(obj(o).localPosition.y, ys[i], 1e-5);
    }
    EXPECT_EQ(tweens().size(), 0u);
}

TEST_F(Tweens, ScaleToWithNoDurationSetsAtOnceAndFinishesNextUpdate) {
    const ObjectId o = make("o");
    Counter& k = counter(o);
    k.ScaleTo(o, {2, 2, 2}, 0).onDone("done");
    EXPECT_EQ(obj(o).localScale, (Vec3{2, 2, 2}));
    EXPECT_EQ(k.done, 0);
    stage().step(1.0 / 60);
    EXPECT_EQ(k.done, 1);
    stage().step(1.0 / 60);
    EXPECT_EQ(k.done, 1);

    // Given a delay, it waits for it like any other tween.
    k.ScaleTo(o, {3, 3, 3}, 0).delay(0.5f).onDone("done");
    EXPECT_EQ(obj(o).localScale, (Vec3{2, 2, 2}));
    update(0.25f, 2);  // the first update starts it: 0.25 s into its delay
    EXPECT_EQ(obj(o).localScale, (Vec3{2, 2, 2}));
    EXPECT_EQ(k.done, 1);
    update(0.25f);
    EXPECT_EQ(obj(o).localScale, (Vec3{3, 3, 3}));
    EXPECT_EQ(k.done, 2);
}

TEST_F(Tweens, PresetGroupsWaitPlayPauseAndResume) {
    const ObjectId a = make("a"), b = make("b"), other = make("other");
    Counter& k = counter(a);
    TweenSpec s;
    s.property = TweenProperty::PositionX;
    s.to = {1, 0, 0};
    s.duration = 1;
    s.ease = Ease::Linear;
    tweens().addPreset(a, s, "1", false, "done", {});
    tweens().addPreset(b, s, "1", false, "", {});
    tweens().addPreset(other, s, "2", false, "", {});
    update(0.5f, 2);
    EXPECT_EQ(x(a), 0);  // waiting for its group
    obj(a).localPosition.x = -1;  // the start is taken when the group plays, not before
    tweens().playGroup("1");
    update(0.5f, 2);
    EXPECT_FLOAT_EQ(x(a), 0);
    EXPECT_FLOAT_EQ(x(b), 0.5f);
    tweens().pauseGroup("1");
    update(0.5f, 3);
    EXPECT_FLOAT_EQ(x(b), 0.5f);
    tweens().playGroup("1");  // resumes where it stopped
    update(0.25f);
    EXPECT_FLOAT_EQ(x(b), 0.75f);
    update(0.25f);
    EXPECT_EQ(x(a), 1);
    EXPECT_EQ(k.done, 1);  // preset on-done reaches the scripts of its object
    obj(a).localPosition.x = 7;
    tweens().playGroup("1");  // a finished group stays finished
    update(0.5f, 2);
    EXPECT_EQ(x(a), 7);
    EXPECT_EQ(k.done, 1);
    EXPECT_EQ(x(other), 0);
}

TEST_F(Tweens, PauseTargetStopsEveryRunningTweenOfThatObjectOnly) {
    const ObjectId a = make("a"), b = make("b");
    moveX(a, 1, 1);
    TweenSpec fade;
    fade.property = TweenProperty::Alpha;
    fade.to = {0, 0, 0};
    obj(a).sprite.emplace();
    tweens().add(a, fade, {});
    moveX(b, 1, 1);
    update(0.25f, 2);
    tweens().pauseTarget(a);
    const float ax = x(a), alpha = obj(a).sprite->alpha;
    update(0.25f, 2);
    EXPECT_EQ(x(a), ax);
    EXPECT_EQ(obj(a).sprite->alpha, alpha);
    EXPECT_FLOAT_EQ(x(b), 0.75f);
    EXPECT_EQ(tweens().running(), 1u);
}

// On its way: a move that will end. An endless bob, a fade or a paused move is not.
TEST_F(Tweens, AnObjectIsMovingOnlyWhileAMoveThatWillEndRuns) {
    const ObjectId mover = make("mover"), bobber = make("bobber"), fader = make("fader"),
                   paused = make("paused");
    moveX(mover, 1, 1);
    TweenSpec bob;
    bob.property = TweenProperty::PositionY;
    bob.to = {1, 0, 0};
    bob.loops = -1;
    tweens().add(bobber, bob, {});
    TweenSpec fade;
    fade.property = TweenProperty::Alpha;
    obj(fader).sprite.emplace();
    tweens().add(fader, fade, {});
    moveX(paused, 1, 1);
    update(0.25f);
    tweens().pauseTarget(paused);
    EXPECT_TRUE(tweens().moving(mover));
    EXPECT_FALSE(tweens().moving(bobber));
    EXPECT_FALSE(tweens().moving(fader));
    EXPECT_FALSE(tweens().moving(paused));
    update(0.5f, 2);
    EXPECT_FALSE(tweens().moving(mover)) << "arrived";
}

TEST_F(Tweens, TweensDieWithTheirObjectWithoutOnDone) {
    const ObjectId gone = make("gone"), keeper = make("keeper");
    Counter& k = counter(keeper);
    moveX(gone, 1, 0.5f, k.id());
    moveX(gone, 1, 0.5f, k.id());
    stage().step(1.0 / 60);
    stage().destroy(gone);
    stage().step(1.0 / 60);
    for (int i = 0; i < 60; ++i) stage().step(1.0 / 60);
    EXPECT_EQ(k.done, 0);
    EXPECT_EQ(tweens().size(), 0u);

    // A tween whose handle went stale without a kill ends quietly at its next update.
    moveX(gone, 1, 0.5f, k.id());
    update(1, 2);
    EXPECT_EQ(k.done, 0);
    EXPECT_EQ(tweens().size(), 0u);
}

TEST_F(Tweens, NamedTweenToAndFrom) {
    using P = NamedTweenArgs::Property;
    struct Case {
        const char* name; P property; NamedTweenArgs args; Vec3 atOnce, atEnd;
    };
    auto args = [](P p, std::optional<float> x, std::optional<float> y, std::optional<float> z, bool from,
                   NamedEaseType ease = NamedEaseType::linear) {
        NamedTweenArgs a;
        a.property = p;
        a.x = x, a.y = y, a.z = z;
        a.from = from;
        a.easetype = ease;
        return a;
    };
    // The object starts at position (1, 2, 3), scale (2, 2, 2), rotation (10, 20, 30).
    const Case cases[] = {
        {"move to keeps z", P::Position, args(P::Position, 5, 6, {}, false), {1, 2, 3}, {5, 6, 3}},
        {"move from", P::Position, args(P::Position, 5, 6, {}, true), {5, 6, 3}, {1, 2, 3}},
        {"scale from nothing", P::Scale, args(P::Scale, 0, 0, {}, true), {0, 0, 2}, {2, 2, 2}},
        {"rotate to defaults", P::Rotation, args(P::Rotation, 0, 0, 0, false), {10, 20, 30}, {0, 0, 0}},
        {"only y", P::Position, args(P::Position, {}, 9, {}, false), {1, 2, 3}, {1, 9, 3}},
        {"punch shakes and comes back", P::Position, args(P::Position, 5, 6, {}, false, NamedEaseType::punch),
         {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectId o = make("o", {1, 2, 3});
        obj(o).localScale = {2, 2, 2};
        obj(o).localRotation = {10, 20, 30};
        auto value = [&] {
            return c.property == P::Position ? obj(o).localPosition
                 : c.property == P::Scale    ? obj(o).localScale
                                             : obj(o).localRotation;
        };
        MakeNamedTween(stage(), o, c.args, {});
        EXPECT_EQ(value(), c.atOnce);
        update(0.5f, 3);
        EXPECT_EQ(value(), c.atEnd);
        EXPECT_EQ(tweens().size(), 0u);
    }
}

TEST_F(Tweens, NamedTweenLoopTypes) {
    struct Case { NamedLoopType loop; float afterOneAndAHalf; bool running; };
    const Case cases[] = {
        {NamedLoopType::none, 1, false},
        {NamedLoopType::loop, 0.5f, true},
        {NamedLoopType::pingPong, 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.loop));
        const ObjectId o = make("o");
        NamedTweenArgs a;
        a.property = NamedTweenArgs::Property::Position;
        a.x = 1;
        a.looptype = c.loop;
        MakeNamedTween(stage(), o, a, {});
        update(0.75f, 3);
        EXPECT_NEAR(x(o), c.afterOneAndAHalf, 1e-5);
        update(0.25f);  // 1.75 s: restart is at 0.75, ping-pong on its way back at 0.25
        if (c.loop == NamedLoopType::loop) {
            EXPECT_NEAR(x(o), 0.75f, 1e-5);
        }
        if (c.loop == NamedLoopType::pingPong) {
            EXPECT_NEAR(x(o), 0.25f, 1e-5);
        }
        EXPECT_EQ(tweens().running() == 1, c.running);
        tweens().killTarget(o);
    }
}

// A window left alone: its endless pulses play a while, then hold where they are, and a
// touch or a tween that begins wakes them where they stood. Off, nothing ever rests.
TEST_F(Tweens, EndlessMotionRestsWhenLeftAloneAndWakesWhereItStood) {
    const ObjectId pulse = make("pulse");
    TweenRef(&stage(), moveX(pulse, 1, 1)).loops(-1, LoopMode::Yoyo);
    auto play = [&](double seconds, InputFrame in = {}) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            stage().setInput(in);
            stage().step(1.0 / 60);
        }
    };
    play(30);
    EXPECT_FALSE(stage().endlessResting()) << "nobody asked for rest";

    stage().restEndlessMotionAfter(2);
    play(2.5);
    ASSERT_TRUE(stage().endlessResting());
    EXPECT_EQ(stage().motion(), Stage::Motion::None);
    const float held = x(pulse);
    play(1.3);
    EXPECT_EQ(x(pulse), held);

    InputFrame touch;
    touch.pointerDown = true;
    play(1.0 / 60, touch);
    EXPECT_FALSE(stage().endlessResting());
    EXPECT_NEAR(x(pulse), held, 1.0f / 30) << "it takes up where it stood";
    play(0.5);
    EXPECT_NE(x(pulse), held);

    play(2.5);
    ASSERT_TRUE(stage().endlessResting());
    const ObjectId hint = make("hint");
    moveX(hint, 3, 0.5f);  // a hint coming back
    play(2.0 / 60);
    EXPECT_FALSE(stage().endlessResting());
}

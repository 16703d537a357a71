// The three mixing scenes on their real content: the pour timings, the layer-complete
// effect, the groups the taps pause, hints, the back key and the finish.
#include "scenes/mixing/mixing_scenes.h"

#include <cmath>

#include "flow_fixture.h"

using flow_test::GameRun;
using stage::SoundSource;

namespace {

struct Sweet {
    const char* scene;
    const char* third;  // tap handler and object
    const char* sound;  // the third pour's sound source
    const char* moulding;
    const char* mixer;
    const char* doneSprite;
    bool pausesGroups;
};
const Sweet kSweets[] = {
    {"jelly", "powder", "f", "jellymoulding", "mixer2", "mix5", true},
    {"lollipop", "syrup", "wat", "moulding", "mixer", "mix4", false},
    {"chocolate", "chock", "wat", "chocolatemoulding", "mixer1", "mix5", false},
};

struct Pour {
    int slot;  // 0 water, 1 sugar, 2 third
    const char* layer;
    const char* handOver;
    std::vector<const char*> particles;
};
const Pour kPours[] = {
    {0, "wl", "1", {"wp", "www"}},
    {1, "sl", "2", {"sug", "ss"}},
    {2, "syl", "3", {"wp", "sy", "bul"}},
};

class Mixing : public flow_test::ScenePlay {
public:
    explicit Mixing(const Sweet& s) : sweet(s) {
        run.enter(s.scene);
        run.runner().runFor(3);  // the bowl has landed and the water is on offer
    }
    const char* ingredient(int slot) const {
        static const char* kFirstTwo[] = {"water", "suger"};
        return slot < 2 ? kFirstTwo[slot] : sweet.third;
    }
    void tap(int slot) {
        run.call(sweet.scene, ingredient(slot));
        t0 = run.stage().time();
    }
    // All three poured, each after the one before is done; then this long after the third tap.
    void pourAll(double afterThird = 7.5) {
        for (int slot = 0; slot < 3; ++slot) {
            tap(slot);
            until(slot < 2 ? 7.5 : afterThird);
        }
    }
    bool particles(std::string_view name) { return ops().IsParticlesPlaying(name); }
    bool animating(int slot) { return obj(ingredient(slot))->animator->on; }
    float turn(const char* group) { return run.probeTurn(group); }

    const Sweet& sweet;
};

// Every pour of every sweet keeps the same clock: on at 0.5 s with its effects, the layer
// growing from 1.0 to 2.3 s, `comp` at 2.3 s, "mg" at 3.0 s, the tilt over at 3.5 s, the
// slide at 4.5 s and the hand-over group at 5.5 s.
TEST(MixingPour, EveryIngredientKeepsTheSameClock) {
    for (const Sweet& s : kSweets)
        for (const Pour& p : kPours) {
            Mixing m(s);
            SCOPED_TRACE(std::string(s.scene) + " " + m.ingredient(p.slot));
            const char* ing = m.ingredient(p.slot);
            const char* sound = p.slot == 0 ? "wat" : p.slot == 1 ? "dr" : s.sound;
            const float x0 = m.obj(ing)->localPosition.x;
            m.probe(p.handOver, false);
            m.tap(p.slot);
            EXPECT_FALSE(m.obj(ing)->button->on);

            m.until(0.48);
            EXPECT_FALSE(m.animating(p.slot));
            for (const char* e : p.particles) EXPECT_FALSE(m.particles(e)) << e;
            m.until(0.52);
            EXPECT_TRUE(m.animating(p.slot));
            for (const char* e : p.particles) EXPECT_TRUE(m.particles(e)) << e;
            const SoundSource& pour = *m.obj(sound)->sound;
            EXPECT_EQ(pour.state, SoundSource::State::Scheduled);
            EXPECT_NEAR(pour.startAt - m.t0, 0.7, 0.02);

            m.until(0.98);
            EXPECT_FLOAT_EQ(m.obj(p.layer)->localScale.x, 0);
            m.until(1.65);
            EXPECT_GT(m.obj(p.layer)->localScale.x, 0.2f);
            EXPECT_LT(m.obj(p.layer)->localScale.x, 1);
            m.until(2.28);
            EXPECT_FALSE(m.particles("co"));
            m.until(2.32);
            EXPECT_FLOAT_EQ(m.obj(p.layer)->localScale.x, 1);
            EXPECT_TRUE(m.particles("co"));
            const SoundSource& mg = *m.obj("mg")->sound;
            EXPECT_EQ(mg.state, SoundSource::State::Scheduled);
            EXPECT_NEAR(mg.startAt - m.t0, 3.0, 0.02);

            m.until(2.98);
            EXPECT_EQ(mg.state, SoundSource::State::Scheduled);
            m.until(3.02);
            EXPECT_EQ(mg.state, SoundSource::State::Playing);
            m.until(3.48);
            EXPECT_TRUE(m.animating(p.slot));
            m.until(3.52);
            EXPECT_FALSE(m.animating(p.slot));

            m.until(4.48);
            EXPECT_NEAR(m.obj(ing)->localPosition.x, x0, 1e-3);
            m.until(4.6);
            EXPECT_NE(m.obj(ing)->localPosition.x, x0);
            m.until(5.48);
            EXPECT_NEAR(m.obj(ing)->localPosition.x, 8, 0.01);
            EXPECT_EQ(m.turn(p.handOver), 0) << "group " << p.handOver << " not yet";
            m.until(5.52);
            EXPECT_GT(m.turn(p.handOver), 0) << "group " << p.handOver << " at 5.5 s";
            // The hand-over group also sends this ingredient on out of sight.
            m.until(5.7);
            EXPECT_GT(m.obj(ing)->localPosition.x, 8.05f);
            EXPECT_EQ(m.run.errors(), flow_test::kNoErrors);
        }
}

// Small fingers: the touch area reaches a little past every edge of the drawn picture.
void ExpectForgivingTouch(Mixing& m, const char* name) {
    stage::Stage& st = m.run.stage();
    const stage::Rect b = st.spriteBounds(st.find(name));
    const float cx = (b.minX + b.maxX) / 2, cy = (b.minY + b.maxY) / 2, d = 0.1f;
    for (stage::Vec3 p :
         {stage::Vec3{b.minX - d, cy, 0}, {b.maxX + d, cy, 0}, {cx, b.minY - d, 0}, {cx, b.maxY + d, 0}})
        EXPECT_EQ(st.touchAreaAt(p), st.find(name)) << name << " at " << p.x << ", " << p.y;
}

// The hand-overs: each group brings the next ingredient in, switches its button on and
// shows the finger again; group "3" brings the mixer with its own finger. Whatever is
// offered can be touched a little outside its picture.
TEST(MixingPour, HandOversOfferOneStepAtATime) {
    for (const Sweet& s : kSweets) {
        SCOPED_TRACE(s.scene);
        Mixing m(s);
        EXPECT_TRUE(m.obj("water")->button->on);
        EXPECT_TRUE(m.obj("f1")->sprite->drawn);
        ExpectForgivingTouch(m, "water");
        for (int slot = 0; slot < 3; ++slot) {
            if (slot < 2) {
                EXPECT_FALSE(m.obj(m.ingredient(slot + 1))->button->on) << "not yet offered";
            }
            m.tap(slot);
            m.run.runner().step();
            EXPECT_FALSE(m.obj("f1")->sprite->drawn);
            m.until(7.5);
            if (slot < 2) {
                EXPECT_TRUE(m.obj(m.ingredient(slot + 1))->button->on);
                EXPECT_TRUE(m.obj("f1")->sprite->drawn);
                ExpectForgivingTouch(m, m.ingredient(slot + 1));
            }
        }
        EXPECT_FALSE(m.obj("f1")->sprite->drawn);
        EXPECT_TRUE(m.obj("f2")->sprite->drawn);
        EXPECT_NEAR(m.run.stage().worldPosition(m.run.stage().find(s.mixer)).y, 1.4f, 1e-3);
        ExpectForgivingTouch(m, s.mixer);
        EXPECT_EQ(m.run.errors(), flow_test::kNoErrors);
    }
}

// A second tap on a poured ingredient does nothing: its button is off.
TEST(MixingPour, ASecondTapDoesNothing) {
    Mixing once(kSweets[0]), twice(kSweets[0]);
    once.run.tap("water");
    twice.run.tap("water");
    once.run.runner().runFor(1);
    twice.run.runner().runFor(1);
    twice.run.tap("water");
    once.run.runner().runFor(8);
    twice.run.runner().runFor(8);
    EXPECT_EQ(twice.obj("mg")->sound->playCount, once.obj("mg")->sound->playCount);
    EXPECT_EQ(twice.obj("wat")->sound->playCount, once.obj("wat")->sound->playCount);
    EXPECT_EQ(twice.obj("sl")->localScale.x, once.obj("sl")->localScale.x);
}

// Only the jelly's taps pause a group, each its own one. Fixture tweens of the three
// groups stand in every scene, so a pause that should not happen would show.
TEST(MixingPour, OnlyTheJellysTapsPauseTheirOwnGroup) {
    for (const Sweet& s : kSweets)
        for (int slot = 0; slot < 3; ++slot) {
            Mixing m(s);
            SCOPED_TRACE(std::string(s.scene) + " " + m.ingredient(slot));
            const char* groups[] = {"11", "12", "13"};
            for (const char* g : groups) m.probe(g, true);
            m.run.runner().steps(2);
            m.tap(slot);
            const float before[] = {m.turn("11"), m.turn("12"), m.turn("13")};
            m.run.runner().runFor(0.5);
            for (int g = 0; g < 3; ++g) {
                const bool paused = s.pausesGroups && g == slot;
                EXPECT_EQ(m.turn(groups[g]) == before[g], paused) << "group " << groups[g];
            }
        }
}

// The back key during a pour goes straight to the main menu; the pour is not finished.
TEST(MixingScene, BackKeyDuringAPourLeavesForTheMainMenu) {
    for (const Sweet& s : kSweets) {
        SCOPED_TRACE(s.scene);
        Mixing m(s);
        m.tap(0);
        m.until(1.2);
        m.run.backFrames(1);
        m.run.runner().step();
        EXPECT_EQ(m.run.stage().sceneIndex(), 1);
        m.run.runner().runFor(6);
        EXPECT_EQ(m.run.scene(), "Scene1");
        EXPECT_EQ(m.run.errors(), flow_test::kNoErrors);
    }
}

// A child's play on the real content: every ingredient in, then the mixer stirred back
// and forth until the mixture shows its done picture; group "10" leads to the finish.
// A child who keeps holding on and stirring the air does not hold the whisk back.
TEST(MixingScene, StirringUntilDoneFinishesIntoTheMoulding) {
    for (const Sweet& s : kSweets)
        for (const bool holdOn : {false, true}) {
            SCOPED_TRACE(std::string(s.scene) + (holdOn ? ", held on" : ", let go"));
            Mixing m(s);
            m.pourAll();
            auto& r = m.run.runner();
            const stage::Vec3 start = r.position(s.mixer);
            r.press(start);
            r.step();
            bool done = false;
            for (int i = 0; i < 600 && !done; ++i) {  // back and forth over the bowl
                r.move({start.x - 2.5f * float(std::abs(std::sin(i * 0.05))), start.y, 0});
                r.step();
                done = m.obj("mixl")->sprite->sprite == s.doneSprite;
            }
            ASSERT_TRUE(done);
            EXPECT_NEAR(m.obj("wl")->localScale.x + m.obj("sl")->localScale.x + m.obj("syl")->localScale.x, 0,
                        1e-3);
            r.step();  // the step that sees it done
            if (!holdOn) r.release();
            r.step();
            EXPECT_FALSE(m.obj("bul")->particles->playing);
            EXPECT_FALSE(stage::Ops(&m.run.stage()).IsSoundPlaying("bls"));
            for (int i = 0; i < 54; ++i) {  // 0.9 s: group "10" plays out and calls `next`
                if (holdOn) r.move({start.x - 2.5f * float(i % 2), start.y, 0});
                r.step();
            }
            EXPECT_TRUE(m.obj("star")->particles->playing);
            EXPECT_NEAR(r.position(s.mixer).y, 2.846295f, 1e-3) << "lifted out of the bowl";
            r.runFor(1.2);
            EXPECT_EQ(m.run.scene(), s.moulding);
        }
}

// A whisk caught while it drops in is not taken: it lands where it was going and its
// hint comes. Held and let go without finishing the stir, the hint shows again.
TEST(MixingScene, TheWhiskIsTakenOnlyOnceItHasLandedAndItsHintComesBack) {
    for (const Sweet& s : kSweets) {
        SCOPED_TRACE(s.scene);
        Mixing m(s);
        m.pourAll(6.0);  // the third hands over at 5.5 s: the whisk is on its way
        auto& r = m.run.runner();
        const stage::Vec3 caught = r.position(s.mixer);
        ASSERT_GT(caught.y, 2.5f) << "still dropping";
        r.press(caught);
        for (int i = 0; i < 60; ++i) {
            r.move({caught.x - 0.01f * float(i), caught.y, 0});
            r.step();
        }
        r.release();
        r.runFor(1);
        EXPECT_NEAR(r.position(s.mixer).y, 1.4f, 1e-3);
        EXPECT_TRUE(m.obj("f2")->sprite->drawn);

        struct Hold {
            const char* what;
            float stir;
        };
        for (const Hold h : {Hold{"held still", 0}, Hold{"stirred a little", 1.5f}}) {
            SCOPED_TRACE(h.what);
            const stage::Vec3 at = r.position(s.mixer);
            r.press(at);
            r.step();
            for (int i = 0; i < 20; ++i) {
                r.move({at.x - h.stir * float(i % 2), at.y, 0});
                r.step();
            }
            EXPECT_FALSE(m.obj("f2")->sprite->drawn);
            r.release();
            r.step();
            EXPECT_TRUE(m.obj("f2")->sprite->drawn);
            EXPECT_NEAR(r.position(s.mixer).y, 1.4f, 1e-3);
        }
    }
}

// `next` before the stirring is done still finishes the scene a second later.
TEST(MixingScene, NextBeforeTheStirringIsDoneStillFinishes) {
    Mixing m(kSweets[1]);
    m.run.call("lollipop", "next");
    EXPECT_TRUE(m.obj("star")->particles->playing);
    m.run.runner().runFor(1.05);
    EXPECT_EQ(m.run.scene(), "moulding");
}

}  // namespace

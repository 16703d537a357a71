// Things to touch in the waits: the bowl giggles between ingredients, the mould sparkles
// under the finger, the fridge's frost wipes away and its snowflakes pop, and none of it
// moves a scene's clock.
#include <cmath>
#include <string>

#include "flow_fixture.h"

using flow_test::ScenePlay;
using stage::Vec3;

namespace {

uint32_t Plays(ScenePlay& p, const char* name) { return p.obj(name)->sound->playCount; }

// Two taps check both sides of the landing: the one at 0.9 s must do nothing, the one 2 s later
// must wobble the bowl. The final count of one giggle also proves the early tap wasn't kept and
// played late.
TEST(Toys, TheBowlWobblesAndGigglesOnceItIsThere) {
    for (const char* scene : {"jelly", "lollipop", "chocolate"}) {
        SCOPED_TRACE(scene);
        ScenePlay p;
        p.run.enter(scene);
        p.runner().runFor(0.9);  // hopping in
        p.runner().tap(p.centre("bowl"));
        p.runner().step();
        EXPECT_EQ(Plays(p, "bowltoy"), 0u) << "not while it lands";
        p.runner().runFor(2);
        p.runner().tap(p.centre("bowl"));
        // The bowl swings both ways, so a single frame could catch it near upright. The largest
        // tilt over 20 steps, with its sign dropped, can't miss the swing.
        float most = 0;
        for (int i = 0; i < 20; ++i) {
            p.runner().step();
            most = std::max(most, std::fabs(p.obj("bowl")->localRotation.z));
        }
        EXPECT_GT(most, 2.0f);
        EXPECT_EQ(Plays(p, "bowltoy"), 1u);
        p.runner().runFor(1);
        EXPECT_NEAR(p.obj("bowl")->localRotation.z, 0, 1e-4f) << "upright again";
    }
}

TEST(Toys, TheMouldSparklesUnderTheFinger) {
    for (const char* scene : {"moulding", "jellymoulding", "chocolatemoulding"}) {
        SCOPED_TRACE(scene);
        ScenePlay p;
        p.run.enter(scene);
        p.runner().runFor(1.5);
        const Vec3 at = p.centre("candy");
        // The finger goes down 0.3 to the right of the middle, so sparkles that merely sat at the
        // mould's centre would fail the position check.
        p.runner().press({at.x + 0.3f, at.y, 0});
        p.runner().steps(2);
        EXPECT_TRUE(p.ops().IsParticlesPlaying("sparkletoy"));
        EXPECT_NEAR(p.runner().position("sparkletoy").x, at.x + 0.3f, 1e-3f);
        p.runner().release();
        p.runner().steps(2);
        EXPECT_FALSE(p.obj("sparkletoy")->particles->playing) << "no more once the finger is up";
    }
}

// Pairs each freezing scene with the object name of its sweet, which differs from scene to scene.
struct Freezer {
    const char* scene;
    const char* sweet;
};
const Freezer kFreezers[] = {{"freezing", "loli"}, {"jellyfreezing", "loli2"}, {"chocolatefreezing", "loli1"}};

// The sweet put in the fridge; returns the time it went in.
double Freeze(ScenePlay& p, const Freezer& f) {
    // The finger keeps holding the sweet over the fridge until the door's draw order becomes 10,
    // and only then lets go.
    p.run.enter(f.scene);
    p.runner().runFor(2);
    p.runner().tap(p.centre("dor1"));
    p.runner().step();
    p.runner().press(p.centre(f.sweet));
    p.runner().step();
    p.runner().move(p.centre("frig"));
    while (p.obj("dor1")->sprite->order != 10) p.runner().step();
    // Read before the release is stepped, so both plays of a scene measure from the same event.
    const double t0 = p.stage().time();
    p.runner().release();
    p.runner().step();
    return t0;
}

// Steps until the next scene loads; the time from `t0`.
double UntilNextScene(ScenePlay& p, const char* scene, double t0) {
    // The cap of 40 * 60 = 2400 steps ends the loop even if the scene never changes.
    for (int i = 0; i < 40 * 60 && p.run.scene() == scene; ++i) p.runner().step();
    return p.stage().time() - t0;
}

// Each scene is played twice, once left alone and once with wiping and popping. The untouched play
// supplies the time that the other must match.
TEST(Toys, FrostWipesAndSnowflakesPopWithoutMovingTheClock) {
    for (const Freezer& f : kFreezers) {
        SCOPED_TRACE(f.scene);
        ScenePlay quiet;
        const double alone = UntilNextScene(quiet, f.scene, Freeze(quiet, f));

        ScenePlay p;
        const double t0 = Freeze(p, f);
        p.t0 = t0;
        p.until(4);  // shut, frosting over
        EXPECT_GT(p.obj("fp5")->sprite->alpha, 0.8f);
        const Vec3 patch = p.centre("fp5");
        // One stroke across the patch, from 0.3 left of its centre to 0.3 right. It spans several
        // frames yet must sound only once.
        p.runner().press({patch.x - 0.3f, patch.y, 0});
        p.runner().step();
        p.runner().move({patch.x + 0.3f, patch.y, 0});
        p.runner().steps(3);
        p.runner().release();
        p.runner().runFor(0.5);
        EXPECT_LT(p.obj("fp5")->sprite->alpha, 0.1f) << "wiped";
        EXPECT_GT(p.obj("fp1")->sprite->alpha, 0.8f) << "the rest stays frosted";
        EXPECT_EQ(Plays(p, "frost"), 1u);
        p.runner().runFor(3.5);
        EXPECT_GT(p.obj("fp5")->sprite->alpha, 0.5f) << "frosting over again";

        // The sound may have played already, so the check below compares with this count and not
        // with zero.
        const uint32_t pops = Plays(p, "snowtoy");
        const Vec3 flake = p.runner().position("flake1");
        p.runner().tap(flake);
        p.runner().step();
        EXPECT_FALSE(p.obj("flake1")->sprite->drawn) << "popped";
        EXPECT_EQ(Plays(p, "snowtoy"), pops + 1);
        EXPECT_TRUE(p.ops().IsParticlesPlaying("snowpop"));

        // Both times run from their own play's release, so any difference in getting the sweet
        // into the fridge cancels out.
        EXPECT_NEAR(UntilNextScene(p, f.scene, t0), alone, 1e-6) << "the same clock, played with or not";
        EXPECT_EQ(p.run.errors(), flow_test::kNoErrors);
    }
}

}  // namespace

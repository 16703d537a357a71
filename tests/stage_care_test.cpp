// Calmer motion on a small fixture scene: what swings swings less and slower, a burst is
// thinner and slower, and what takes something somewhere keeps its way and its time.
#include <algorithm>
#include <cmath>

#include "stage/care/care.h"
#include "support/support.h"

using testing_support::Def;

namespace {

struct Measured {
    float pulse = 0, wobble = 0, shake = 0;  // the largest swing seen
    float pulseHalfway = 0;                  // the pulse's size a second in
    float slideAt1 = 0;                      // where the slide is when its second is up
    size_t burst = 0;                        // particles of the burst
    float burstReach = 0;                    // the farthest a particle got
};

class CalmMotion : public testing_support::StageTest {
protected:
    Measured play(bool calm) {
        runner().settings().setInt(stage::care::kCalmMotion, calm ? 1 : 0);
        Def burst("burst");
        stage::ParticleEmitter e;
        e.bursts = {{0, 30}};
        e.rate = 0;
        e.speed = 5;
        e.lifetime = 2;
        burst.def.particles = e;
        const int scene = addScene("calm", {Def("pulse").sprite("box"), Def("wobble").sprite("box"),
                                            Def("shake").sprite("box"), Def("slide").sprite("box"), burst});
        runner().start(scene);
        auto o = ops();
        o.ScaleTo("pulse", {1.2f, 1.2f, 1}, 1).loops(-1, stage::LoopMode::Yoyo).ease(stage::Ease::Linear);
        o.RotateTo("wobble", {0, 0, 20}, 0.5f).loops(-1, stage::LoopMode::Yoyo);
        o.ScaleTo("shake", {1.5f, 1.5f, 1}, 1).ease(stage::Ease::Punch);
        o.MoveXTo("slide", 5, 1).ease(stage::Ease::Linear);
        o.PlayParticles("burst");
        Measured m;
        for (int f = 1; f <= 240; ++f) {
            runner().step();
            m.pulse = std::max(m.pulse, obj("pulse")->localScale.x - 1);
            m.wobble = std::max(m.wobble, std::abs(obj("wobble")->localRotation.z));
            m.shake = std::max(m.shake, std::abs(obj("shake")->localScale.x - 1));
            if (f == 61) {  // the tweens start with the first frame
                m.pulseHalfway = obj("pulse")->localScale.x - 1;
                m.slideAt1 = obj("slide")->localPosition.x;
            }
            if (f == 2) m.burst = obj("burst")->particles->particles.size();
            if (f == 30)
                for (const auto& p : obj("burst")->particles->particles)
                    m.burstReach = std::max(m.burstReach, std::hypot(p.pos.x, p.pos.y));
        }
        return m;
    }
};

TEST_F(CalmMotion, TonesDownSwingsAndBurstsAndKeepsTheWayOfMoves) {
    const Measured lively = play(false);
    const Measured calm = play(true);
    const float k = stage::calm::kSwing;
    EXPECT_NEAR(lively.pulse, 0.2f, 1e-3f);
    EXPECT_NEAR(calm.pulse, 0.2f * k, 1e-3f);
    EXPECT_NEAR(lively.pulseHalfway, 0.2f, 1e-3f);                    // out in one second...
    EXPECT_NEAR(calm.pulseHalfway, 0.2f * k / stage::calm::kSlower, 2e-3f);  // ...calm takes longer
    EXPECT_NEAR(calm.wobble, lively.wobble * k, 0.1f);
    EXPECT_GT(lively.shake, 0.05f);
    EXPECT_NEAR(calm.shake, lively.shake * k, 0.02f);
    EXPECT_FLOAT_EQ(calm.slideAt1, lively.slideAt1);
    EXPECT_FLOAT_EQ(calm.slideAt1, 5);
    EXPECT_EQ(lively.burst, 30u);
    EXPECT_EQ(calm.burst, size_t(stage::calm::BurstCount(30)));
    EXPECT_LT(calm.burstReach, lively.burstReach * 0.75f);
}

}  // namespace

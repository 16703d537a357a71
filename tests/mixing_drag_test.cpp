// An ingredient of every mixing scene taken the way a small child takes it: dragged into
// the bowl it pours as a tap would; let go anywhere else it goes back and waits; a tap
// while it is still sliding in is kept until it is there.
#include <cmath>
#include <string>

#include "flow_fixture.h"

using flow_test::ScenePlay;
using stage::Vec3;

namespace {

const char* const kScenes[] = {"jelly", "lollipop", "chocolate"};

float Grown(ScenePlay& p, const char* layer) { return p.obj(layer)->localScale.x; }

// The bowl has landed and the water is on offer.
void WaterOffered(ScenePlay& p, const char* scene) {
    p.run.enter(scene);
    p.runner().runFor(3);
}

TEST(MixingDrag, AnIngredientDraggedIntoTheBowlPours) {
    struct Case {
        const char* what;
        bool toBowl;
        Vec3 by;  // else moved this far from where it was picked up
        bool pours;
    };
    const Case cases[] = {
        {"let go over the bowl", true, {}, true},
        {"let go far from the bowl", false, {-9, 3.5f, 0}, false},
        {"a finger that barely moved taps", false, {0.15f, 0.05f, 0}, true},
    };
    for (const char* scene : kScenes)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(scene) + ": " + c.what);
            ScenePlay p;
            WaterOffered(p, scene);
            const Vec3 home = p.runner().position("water");
            const Vec3 from = p.centre("water");
            p.runner().press(from);
            p.runner().step();
            const Vec3 to = c.toBowl ? p.centre("bowl") : Vec3{from.x + c.by.x, from.y + c.by.y, 0};
            for (int i = 1; i <= 10; ++i) {
                p.runner().move({from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10, 0});
                p.runner().step();
            }
            p.runner().release();
            p.runner().step();
            p.runner().runFor(2.5);
            EXPECT_EQ(Grown(p, "wl") > 0.99f, c.pours);
            EXPECT_EQ(p.ops().IsButtonOn("water"), !c.pours) << "waits to be poured";
            if (!c.pours) {
                const Vec3 at = p.runner().position("water");
                EXPECT_NEAR(at.x, home.x, 1e-3f);
                EXPECT_NEAR(at.y, home.y, 1e-3f);
            }
            EXPECT_EQ(p.run.errors(), flow_test::kNoErrors);
        }
}

TEST(MixingDrag, ATapOnTheSugarSlidingInIsKeptUntilItIsThere) {
    for (const char* scene : kScenes) {
        SCOPED_TRACE(scene);
        ScenePlay p;
        WaterOffered(p, scene);
        p.run.call(scene, "water");
        p.runner().runFor(5.5 + 0.7);  // the water's hand-over is bringing the sugar in
        ASSERT_TRUE(p.ops().IsArriving("suger"));
        ASSERT_FALSE(p.ops().IsButtonOn("suger"));
        p.runner().tap(p.centre("suger"));
        p.runner().runFor(3);
        EXPECT_GT(Grown(p, "sl"), 0.99f) << "poured once it was there";
    }
}

}  // namespace

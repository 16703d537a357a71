// The touch burst, and the screen and touch helpers, on small scenes.
#include <gtest/gtest.h>

#include "widgets/utility.h"
#include "widgets_fixture.h"

using namespace stage;
using namespace widgets_test;

namespace {

// The burst as the scenes carry it, with long-lived particles so they can be counted.
Def Burst(const char* name = "Click_Particale") {
    Def d(name);
    ParticleEmitter e;
    e.bursts = {{0, 10}};
    e.rate = 0;
    e.lifetime = 5;
    e.layer = "Top";
    d.def.particles = e;
    d.script("Click_Particle_Script");
    return d;
}

size_t Sparks(Scene& s) { return s.o("Click_Particale").particles->particles.size(); }

void ExpectAt(Vec3 got, Vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
    EXPECT_NEAR(got.z, want.z, 1e-3);
}

}  // namespace

TEST(TouchBurst, EveryPressMovesItThereAndFiresItOnceHoweverLongItIsHeld) {
    // The burst hangs under a moved parent: the press point is taken as its local
    // position. A button under the press still gets its tap.
    Scene s({Def("holder", {Burst()}).at(1, 1),
             Def("btn").at(-3, 2).touch(1, 1).button("PlayTween").script(
                 "GlideRotateHelperSplash", {{"EndingRotation", V(0, 0, 90)}, {"time", S("0.1")}})});
    EXPECT_EQ(s.o("Click_Particale").particles->order, 20);
    EXPECT_FALSE(s.o("Click_Particale").particles->playing);

    s.runner().press({2, -1, 0});
    s.runner().step();
    ExpectAt(s.o("Click_Particale").localPosition, {2, -1, -5});
    EXPECT_TRUE(s.o("Click_Particale").particles->playing);
    s.runner().steps(30);  // held: no new burst
    EXPECT_EQ(Sparks(s), 10u);
    s.runner().move({0, 0, 0});
    s.runner().steps(5);
    ExpectAt(s.o("Click_Particale").localPosition, {2, -1, -5});
    s.runner().release();
    s.runner().step();

    s.runner().tap(Vec3{-3, 2, 0});  // on the button
    ExpectAt(s.o("Click_Particale").localPosition, {-3, 2, -5});
    EXPECT_EQ(Sparks(s), 20u);
    s.runner().runFor(0.3);
    EXPECT_NEAR(s.o("btn").localRotation.z, 90, 1e-3);
    EXPECT_EQ(s.errors(), kNoErrors);
}

TEST(TouchBurst, AMissingBurstObjectIsAContentErrorReportedOnce) {
    Scene s({Burst("sparkles")});
    for (int i = 0; i < 3; ++i) s.runner().tap(Vec3{0, 0, 0});
    const auto errors = s.errors();
    ASSERT_FALSE(errors.empty());
    for (const auto& e : errors) EXPECT_NE(e.find("\"Click_Particale\""), std::string::npos) << e;
    // One line for each operation that missed it, not one per press.
    EXPECT_EQ(errors.size(), 3u);  // SetSortingOrder, SetLocalPosition, PlayParticles
    EXPECT_FALSE(s.o("sparkles").particles->playing);
}

TEST(AppController, LengthsForTheReferenceScreenScaleToThisOne) {
    struct Case { Vec2 screen; float width640, height360, rWidth100; };
    const Case cases[] = {
        {{1280, 720}, 640, 360, 100},
        {{1920, 1080}, 960, 540, 1280.0f / 1920 * 100},
        {{1024, 768}, 512, 384, 125},  // another shape: each axis on its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.x);
        Scene s({Def("x")}, {}, c.screen);
        const Ops ops = s.ops();
        EXPECT_FLOAT_EQ(game::AppController::getMWidth(ops, 640), c.width640);
        EXPECT_FLOAT_EQ(game::AppController::getMHeight(ops, 360), c.height360);
        EXPECT_FLOAT_EQ(game::AppController::getRWidth(ops, 100), c.rWidth100);
        // Each reverse undoes its conversion.
        EXPECT_NEAR(game::AppController::getRWidth(ops, game::AppController::getMWidth(ops, 77)), 77, 1e-3);
        EXPECT_NEAR(game::AppController::getRHeight(ops, game::AppController::getMHeight(ops, 55)), 55, 1e-3);
    }
}

TEST(AppController, ButtonsAndCollidersOfAListGoOffAndOnTogether) {
    Scene s({Def("a").touch(1, 1), Def("b").touch(1, 1), Def("c").touch(1, 1)});
    Ops ops = s.ops();
    const std::vector<ObjectId> list{s.id("a"), s.id("b"), s.id("c")};
    game::AppController::CollidersOff(ops, list, false);
    for (const char* n : {"a", "b", "c"}) EXPECT_FALSE(s.o(n).touch->on) << n;
    EXPECT_TRUE(s.runner().active("a"));
    game::AppController::ButtonsOff(ops, list, false);
    for (const char* n : {"a", "b", "c"}) EXPECT_FALSE(s.runner().active(n)) << n;
    game::AppController::ButtonsOff(ops, list, true);
    game::AppController::CollidersOff(ops, list, true);
    for (const char* n : {"a", "b", "c"}) {
        EXPECT_TRUE(s.runner().active(n)) << n;
        EXPECT_TRUE(s.o(n).touch->on) << n;
    }
}

// Two areas over the origin: "low" on the default layer, "high" on the interface
// layer above it; "aside" overlaps only "low"'s right edge.
class Areas : public ::testing::Test {
protected:
    Areas() {
        game::Utility::ResetRun();
        auto area = [](const char* name, float x, const char* layer) {
            Def d(name);
            d.at(x, 0).touch(1, 1);
            d.def.touch->layer = layer;
            return d;
        };
        scene = std::make_unique<Scene>(std::vector<Def>{area("low", 0, "Default"), area("high", 0, "UI"),
                                                         area("aside", 0.9f, "Foreground")});
    }
    Scene& s() { return *scene; }
    std::unique_ptr<Scene> scene;
};

TEST_F(Areas, ClickedOnlyOnTheFrameTheOneTouchBeginsOnTheTopmostArea) {
    const Ops ops = s().ops();
    using game::Utility;
    s().runner().press({0, 0, 0});
    s().runner().step();
    EXPECT_TRUE(Utility::isClicked_2D(ops, s().id("high")));
    EXPECT_FALSE(Utility::isClicked_2D(ops, s().id("low")));
    EXPECT_TRUE(Utility::isClicked_2Dlayer(ops, s().id("low"), {"Default", "Foreground"}));
    EXPECT_FALSE(Utility::isClicked_2Dlayer(ops, s().id("high"), {"Default"}));
    EXPECT_FALSE(Utility::isClicked_2Dlayer(ops, s().id("high"), {}));  // no layers: nothing is considered
    EXPECT_TRUE(Utility::isTouched(ops));
    s().runner().step();  // still held: no longer a click
    EXPECT_FALSE(Utility::isClicked_2D(ops, s().id("high")));
    EXPECT_TRUE(Utility::isTouched(ops));
    s().runner().release();
    s().runner().step();
    EXPECT_FALSE(Utility::isTouched(ops));

    // A second finger makes it no click at all.
    InputFrame two;
    two.pointerDown = true;
    two.pointer = s().stage().worldToScreen({0, 0, 0});
    two.touches = 2;
    s().stage().setInput(two);
    s().stage().step(Runner::kStep);
    EXPECT_FALSE(Utility::isClicked_2D(ops, s().id("high")));
    EXPECT_FALSE(Utility::isTouched(ops));
}

TEST_F(Areas, PositionAndPhaseOfTheTouch) {
    const Ops ops = s().ops();
    using game::Utility;
    using P = Utility::Phase;
    EXPECT_FLOAT_EQ(Utility::getPositionVector2(ops).x, 0);  // nothing touched yet
    s().runner().press({2, 1, 0});
    s().runner().step();
    EXPECT_EQ(Utility::getTouched_Phase2D(ops, 0), P::Began);
    EXPECT_EQ(Utility::getTouched_Phase2D(ops, 1), P::None);  // only one touch is followed
    Vec2 p = Utility::getPositionVector2(ops);
    EXPECT_NEAR(p.x, 2, 1e-3);
    EXPECT_NEAR(p.y, 1, 1e-3);
    s().runner().step();
    EXPECT_EQ(Utility::getTouched_Phase2D(ops, 0), P::Stationary);
    s().runner().move({-1, 3, 0});
    s().runner().step();
    EXPECT_EQ(Utility::getTouched_Phase2D(ops, 0), P::Moved);
    Utility::getPositionVector2(ops);
    s().runner().release();
    s().runner().step();
    EXPECT_EQ(Utility::getTouched_Phase2D(ops, 0), P::Ended);
    p = Utility::getPositionVector2(ops);  // the last point seen while touched
    EXPECT_NEAR(p.x, -1, 1e-3);
    EXPECT_NEAR(p.y, 3, 1e-3);
}

TEST_F(Areas, OverlapFindsTheFirstAreaOnTheLayersOverTheBox) {
    const Ops ops = s().ops();
    using game::Utility;
    EXPECT_EQ(Utility::getCollider2DFromOverlapArea(ops, s().id("high"), {"Foreground"}), s().id("aside"));
    EXPECT_EQ(Utility::getCollider2DFromOverlapArea(ops, s().id("high"), {"UI", "Foreground"}), s().id("high"));
    EXPECT_EQ(Utility::getCollider2DFromOverlapArea(ops, s().id("high"), {"Top"}), ObjectId{});
    EXPECT_EQ(Utility::getCollider2DFromOverlapArea(ops, s().id("high"), {}), ObjectId{});
    s().ops().SetCollider(s().id("aside"), false);
    EXPECT_EQ(Utility::getCollider2DFromOverlapArea(ops, s().id("high"), {"Foreground"}), ObjectId{});
}

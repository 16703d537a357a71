// The tween components on small scenes: what each animates, its defaults, the
// directions, the loop kinds and the once-per-run move.
#include <gtest/gtest.h>

#include <cmath>

#include "widgets/glide.h"
#include "widgets_fixture.h"

using namespace stage;
using namespace widgets_test;

namespace {

// Within a frame's worth of a one-second tween over a few units.
constexpr float kNear = 0.12f;
// What a one-second linear move covers in one frame, per unit of its length.
constexpr float kOneFrame = 1.05f / 60;

void ExpectNear(Vec3 got, Vec3 want, float tolerance = kNear) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

}  // namespace

TEST(Glide, RotateWithDefaultsTurnsToZeroInOneSecondLinearlyAndOnce) {
    Scene s({Def("logo").turned(40).script("GlideRotateHelperSplash")});
    s.runner().runFor(0.5);
    EXPECT_NEAR(s.o("logo").localRotation.z, 20, 1.5);  // linear: half way at half time
    s.runner().runFor(0.55);
    ExpectNear(s.o("logo").localRotation, {0, 0, 0}, 1e-3f);
    s.runner().runFor(2);
    ExpectNear(s.o("logo").localRotation, {0, 0, 0}, 1e-3f);  // no loop
    EXPECT_EQ(s.errors(), kNoErrors);
}

TEST(Glide, EachComponentAnimatesItsOwnPropertyInItsDirection) {
    struct Case {
        const char* what;
        Def object;
        std::function<Vec3(Scene&)> read;
        Vec3 atStart, halfWay, atEnd;
    };
    auto rot = [](Scene& t) { return t.o("it").localRotation; };
    auto scale = [](Scene& t) { return t.o("it").localScale; };
    auto pos = [](Scene& t) { return t.world("it"); };
    const Case cases[] = {
        {"rotate to", Def("it").script("GlideRotateHelperSplash", {{"EndingRotation", V(0, 0, 90)}}),
         rot, {0, 0, 0}, {0, 0, 45}, {0, 0, 90}},
        {"rotate from", Def("it").script("GlideRotateHelperSplash",
                                         {{"EndingRotation", V(0, 0, 90)}, {"toTransform", S("RotateFrom")}}),
         rot, {0, 0, 90}, {0, 0, 45}, {0, 0, 0}},
        // Grows from nothing to its authored size; the depth scale is not touched.
        {"scale from nothing", Def("it").scaled(2).script("GlideScaleHelperSplash",
                                                          {{"EndPoint", V(0, 0, 7)}, {"toTransform", S("1")}}),
         scale, {0, 0, 1}, {1, 1, 1}, {2, 2, 1}},
        {"scale to", Def("it").script("GlideScaleHelperSplash", {{"EndPoint", V(3, 2, 7)}}),
         scale, {1, 1, 1}, {2, 1.5f, 1}, {3, 2, 1}},
        // The end point's z is ignored: the object keeps its depth.
        {"move to", Def("it").at(0, 0, 3).script("GlideMoveHelperSplash", {{"EndPoint", V(4, 2, 9)}}),
         pos, {0, 0, 3}, {2, 1, 3}, {4, 2, 3}},
        {"move from", Def("it").at(1, 1, -2).script("GlideMoveHelperSplash",
                                                    {{"EndPoint", V(5, 3, 9)}, {"toTransform", S("MoveFrom")}}),
         pos, {5, 3, -2}, {3, 2, -2}, {1, 1, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first move component of the run also takes the once-only move: give it
        // to another object so that only the scene-start tween acts here.
        Scene t({Def("taker").script("GlideMoveHelperSplash", {{"playOnce", S("true")}}), c.object});
        ExpectNear(c.read(t), c.atStart, 0.1f * (1 + std::fabs(c.atEnd.z - c.atStart.z)));
        t.runner().runFor(0.5);
        ExpectNear(c.read(t), c.halfWay, 0.1f + 0.02f * std::fabs(c.atEnd.z - c.atStart.z));
        t.runner().runFor(0.55);
        ExpectNear(c.read(t), c.atEnd, 1e-3f);
        EXPECT_EQ(t.errors(), kNoErrors);
    }
}

TEST(Glide, DelayEaseAndLoopKindsComeFromTheFields) {
    Scene s({
        // Waits half a second, then eases in: a quarter of the way at half its time.
        Def("late").script("GlideRotateHelperSplash", {{"EndingRotation", V(0, 0, 80)},
                                                        {"delay", S("0.5")}, {"EaseType", S("easeInQuad")}}),
        Def("again").script("GlideRotateHelperSplash", {{"EndingRotation", V(0, 0, 80)}, {"loopType", S("loop")}}),
        Def("swing").script("GlideRotateHelperSplash", {{"EndingRotation", V(0, 0, 80)}, {"loopType", S("2")}}),
    });
    s.runner().runFor(0.45);
    EXPECT_NEAR(s.o("late").localRotation.z, 0, 1e-3);
    s.runner().runFor(0.55);  // t = 1.0: the late one is half its time in, the others at their end
    EXPECT_NEAR(s.o("late").localRotation.z, 20, 3);
    s.runner().runFor(0.5);   // t = 1.5: restart is half way up again, ping-pong half way back
    EXPECT_NEAR(s.o("again").localRotation.z, 40, 3);
    EXPECT_NEAR(s.o("swing").localRotation.z, 40, 3);
    s.runner().runFor(0.25);  // t = 1.75
    EXPECT_NEAR(s.o("again").localRotation.z, 60, 3);
    EXPECT_NEAR(s.o("swing").localRotation.z, 20, 3);
}

TEST(GlideFields, EaseLoopAndDirectionByNameOrNumber) {
    struct Case { const char* text; std::optional<int> ease; };
    const Case cases[] = {
        {"easeInQuad", 0}, {"easeInSine", 12}, {"linear", 21}, {"spring", 22}, {"easeOutBack", 27},
        {"easeInOutElastic", 31}, {"punch", 32}, {"21", 21}, {"0", 0},
        {"33", std::nullopt}, {"-1", std::nullopt}, {"OutQuad", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NamedEaseType e = NamedEaseType::linear;
        FieldContext ctx;
        const auto err = fields::set(e, S(c.text), ctx);
        EXPECT_EQ(!err, c.ease.has_value()) << err.value_or("");
        if (c.ease) {
            EXPECT_EQ(int(e), *c.ease);
        }
    }
    NamedLoopType l{};
    FieldContext ctx;
    EXPECT_FALSE(fields::set(l, S("pingPong"), ctx));
    EXPECT_EQ(l, NamedLoopType::pingPong);
    EXPECT_TRUE(fields::set(l, S("3"), ctx));
    game::MoveToTransform d{};
    EXPECT_FALSE(fields::set(d, S("MoveFrom"), ctx));
    EXPECT_EQ(d, game::MoveToTransform::MoveFrom);
    EXPECT_TRUE(fields::set(d, S("ScaleFrom"), ctx));  // another component's word
}

// The once-per-run move goes to the first move component of the run, whatever its
// playOnce says; the others with playOnce stay still, now and when the scene returns.
TEST(Glide, OnlyTheFirstMoveComponentOfTheRunTakesTheOnceOnlyMove) {
    auto mover = [](const char* name, float y) {
        return Def(name).at(0, y, 1).script("GlideMoveHelperSplash", {{"EndPoint", V(4, y, 0)},
                                                                      {"playOnce", S("true")},
                                                                      {"loopType", S("loop")}});
    };
    Scene s({mover("first", 0), mover("second", 2)}, {Def("x")});
    EXPECT_FALSE(game::GlideMoveHelperSplash::playTweenForOnce);
    s.runner().runFor(1.05);
    // The settling tween starts from where the move is on the frame its wait ends,
    // one frame short of the end point.
    ExpectNear(s.world("first"), {4, 0, 1}, kOneFrame * 4);
    ExpectNear(s.world("second"), {0, 2, 1}, 0);
    // The once-only move does not loop: it rests at the end point.
    s.runner().runFor(1.5);
    ExpectNear(s.world("first"), {4, 0, 1}, kOneFrame * 4);

    s.load("other");
    s.load("widgets");
    s.runner().runFor(1.5);
    ExpectNear(s.world("first"), {0, 0, 1}, 0);
    ExpectNear(s.world("second"), {0, 2, 1}, 0);
    EXPECT_EQ(s.errors(), kNoErrors);

    // A new run of the game has the once-only move due again.
    game::ResetRunState();
    EXPECT_TRUE(game::GlideMoveHelperSplash::playTweenForOnce);
}

TEST(Glide, TheFlagIsTakenEvenWhenTheFirstMoverPlaysAtSceneStart) {
    // playOnce false: the scene-start tween and the once-only move both run; the
    // second object, which only waits for the flag, never moves.
    Scene s({Def("a").script("GlideMoveHelperSplash", {{"EndPoint", V(2, 0, 0)}}),
          Def("b").at(0, 1, 0).script("GlideMoveHelperSplash", {{"EndPoint", V(2, 1, 0)}, {"playOnce", S("1")}})});
    s.runner().runFor(1.1);
    ExpectNear(s.world("a"), {2, 0, 0}, kOneFrame * 2);
    ExpectNear(s.world("b"), {0, 1, 0}, 0);
}

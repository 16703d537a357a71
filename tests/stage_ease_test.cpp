// Easing curves and the two name tables that content and code use to pick them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "stage/motion/ease.h"

using namespace stage;

namespace {

// The count holds only while Punch is the last enumerator and the values run from 0 without gaps;
// a curve added after Punch would be missed by the loops below.
constexpr int kEaseCount = static_cast<int>(Ease::Punch) + 1;

Ease easeAt(int i) { return static_cast<Ease>(i); }

}  // namespace

// Visits each curve by number. The ends are compared exactly, because a finished tween has to rest
// on its target and not a rounding error away from it.
TEST(Ease, EveryCurveEndsExactly) {
    for (int i = 0; i < kEaseCount; ++i) {
        const Ease e = easeAt(i);
        SCOPED_TRACE(std::string(EaseName(e)));
        EXPECT_EQ(ApplyEase(e, 0.0), 0.0);
        // Punch is the exception throughout: it shakes about zero and comes back to where it
        // started, so its end value is 0 and not 1.
        EXPECT_EQ(ApplyEase(e, 1.0), e == Ease::Punch ? 0.0 : 1.0);
        // ...and the curve itself gets there (the standard expo curves jump by 2^-10).
        EXPECT_NEAR(ApplyEase(e, 1e-9), 0.0, 1.1e-3);
        // 2^-10 is about 0.00098, so the tolerance of 0.0011 lets the expo jump through and little
        // more.
        EXPECT_NEAR(ApplyEase(e, 1 - 1e-9), e == Ease::Punch ? 0.0 : 1.0, 1.1e-3);
        // Outside 0..1 the ends hold, so an overshooting step never runs away.
        EXPECT_EQ(ApplyEase(e, -0.5), 0.0);
        EXPECT_EQ(ApplyEase(e, 1.5), e == Ease::Punch ? 0.0 : 1.0);
        // Between the ends only finiteness is asked, since some curves leave 0..1 on purpose on
        // their way.
        for (double t = 0.05; t < 1; t += 0.05) EXPECT_TRUE(std::isfinite(ApplyEase(e, t))) << t;
    }
}

TEST(Ease, InOutAndInOutAreDistinctShapes) {
    // In starts slow, Out starts fast, InOut is slow at both ends and half way at the middle.
    const Ease families[][3] = {
        {Ease::InSine, Ease::OutSine, Ease::InOutSine},       {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
        {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},    {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
        {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},    {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
        {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},       {Ease::InBack, Ease::OutBack, Ease::InOutBack},
        {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce}, {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
    };
    // Each row is read by position: f[0] is In, f[1] is Out, f[2] is InOut. A row in another order
    // would fail the comparisons.
    for (const auto& f : families) {
        SCOPED_TRACE(std::string(EaseName(f[0])));
        // A quarter of the way in, the three shapes are well apart. With the usual quadratic
        // formulas they give 0.0625, 0.4375 and 0.125.
        const double in = ApplyEase(f[0], 0.25), out = ApplyEase(f[1], 0.25), inOut = ApplyEase(f[2], 0.25);
        EXPECT_LT(in, out);
        EXPECT_NE(in, inOut);
        EXPECT_NE(out, inOut);
        // InOut joins its two halves at the middle, so 0.5 must come out whatever the family. The
        // mirror check then pairs 0.3 with 0.7: for the quadratic, Out gives 0.51 and In gives
        // 0.49.
        EXPECT_NEAR(ApplyEase(f[2], 0.5), 0.5, 1e-9);
        // Out is In mirrored about the middle.
        EXPECT_NEAR(ApplyEase(f[1], 0.3), 1 - ApplyEase(f[0], 0.7), 1e-9);
    }
}

TEST(Ease, SpringOvershootsThenSettlesAndPunchShakesAboutZero) {
    double springMax = 0, punchMin = 0, punchMax = 0;
    // Samples both curves in steps of 0.01 and keeps the extremes. The extremes start at 0, so a
    // Punch that never went below zero would leave punchMin at 0 and fail.
    for (double t = 0; t <= 1; t += 0.01) {
        springMax = std::max(springMax, ApplyEase(Ease::Spring, t));
        punchMin = std::min(punchMin, ApplyEase(Ease::Punch, t));
        punchMax = std::max(punchMax, ApplyEase(Ease::Punch, t));
    }
    EXPECT_GT(springMax, 1.05);
    // Overshooting is allowed on the way, but by 95% of the time the spring must be within 0.02 of
    // its target.
    EXPECT_NEAR(ApplyEase(Ease::Spring, 0.95), 1, 0.02);
    EXPECT_LT(punchMin, -0.2);
    EXPECT_GT(punchMax, 0.5);
    EXPECT_NEAR(ApplyEase(Ease::Punch, 0.99), 0, 0.05);
}

TEST(Ease, DefaultForCodeTweensIsOutQuad) {
    // Pins the constant, so a changed default shows up here and not only as different motion.
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST(Ease, NamesReadBothWaysAndWithTheEasePrefix) {
    for (int i = 0; i < kEaseCount; ++i) {
        const Ease e = easeAt(i);
        SCOPED_TRACE(std::string(EaseName(e)));
        // The round trip also proves that no two curves share a name, as the second of them would
        // read back as the first.
        EXPECT_EQ(EaseFromName(EaseName(e)), e);
        EXPECT_EQ(EaseFromName("ease" + std::string(EaseName(e))), e);
    }
    EXPECT_EQ(EaseFromName("linear"), Ease::Linear);
    EXPECT_EQ(EaseFromName("easeOutQuad"), Ease::OutQuad);
    EXPECT_EQ(EaseFromName("spring"), Ease::Spring);
    // An unknown name gives an empty result and no fallback curve, so the caller can tell a
    // misspelling from a real choice. The bare prefix counts as unknown too.
    EXPECT_FALSE(EaseFromName("OutQuadratic"));
    EXPECT_FALSE(EaseFromName(""));
    EXPECT_FALSE(EaseFromName("ease"));
}

TEST(NamedEase, TableOrderAndCurves) {
    // Authored scenes store the number, so the order is part of the content contract.
    struct Row { int value; const char* name; Ease ease; };
    // The array takes its size from kNamedEaseCount: too many rows do not compile, and too few
    // leave zero-filled rows at the end with a null name.
    const Row rows[kNamedEaseCount] = {
        {0, "easeInQuad", Ease::InQuad},         {1, "easeOutQuad", Ease::OutQuad},
        {2, "easeInOutQuad", Ease::InOutQuad},   {3, "easeInCubic", Ease::InCubic},
        {4, "easeOutCubic", Ease::OutCubic},     {5, "easeInOutCubic", Ease::InOutCubic},
        {6, "easeInQuart", Ease::InQuart},       {7, "easeOutQuart", Ease::OutQuart},
        {8, "easeInOutQuart", Ease::InOutQuart}, {9, "easeInQuint", Ease::InQuint},
        {10, "easeOutQuint", Ease::OutQuint},    {11, "easeInOutQuint", Ease::InOutQuint},
        {12, "easeInSine", Ease::InSine},        {13, "easeOutSine", Ease::OutSine},
        {14, "easeInOutSine", Ease::InOutSine},  {15, "easeInExpo", Ease::InExpo},
        {16, "easeOutExpo", Ease::OutExpo},      {17, "easeInOutExpo", Ease::InOutExpo},
        {18, "easeInCirc", Ease::InCirc},        {19, "easeOutCirc", Ease::OutCirc},
        {20, "easeInOutCirc", Ease::InOutCirc},  {21, "linear", Ease::Linear},
        {22, "spring", Ease::Spring},            {23, "easeInBounce", Ease::InBounce},
        {24, "easeOutBounce", Ease::OutBounce},  {25, "easeInOutBounce", Ease::InOutBounce},
        {26, "easeInBack", Ease::InBack},        {27, "easeOutBack", Ease::OutBack},
        {28, "easeInOutBack", Ease::InOutBack},  {29, "easeInElastic", Ease::InElastic},
        {30, "easeOutElastic", Ease::OutElastic}, {31, "easeInOutElastic", Ease::InOutElastic},
        {32, "punch", Ease::Punch},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto type = NamedEaseFromName(r.name);
        // An assert and not an expect, because the next lines dereference the result.
        ASSERT_TRUE(type);
        EXPECT_EQ(static_cast<int>(*type), r.value);
        EXPECT_EQ(ToEase(*type), r.ease);
    }
    EXPECT_EQ(static_cast<int>(NamedEaseType::linear), 21);
    EXPECT_FALSE(NamedEaseFromName("OutQuad"));  // this table knows only its own names
    // The loop types are pinned by number in the same way; reordering the enumerators would break
    // these lines.
    EXPECT_EQ(static_cast<int>(NamedLoopType::none), 0);
    EXPECT_EQ(static_cast<int>(NamedLoopType::loop), 1);
    EXPECT_EQ(static_cast<int>(NamedLoopType::pingPong), 2);
}

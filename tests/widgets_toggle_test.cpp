// The blinking sprite: its cycle, the sound at the end of each, the random period
// drawn at every switch-on, and what it needs from the scene.
#include <gtest/gtest.h>

#include "widgets/toggle_sprite.h"
#include "widgets_fixture.h"

using namespace stage;
using namespace widgets_test;

namespace {

// "box" is both the sprite's own picture and the first in the list, so it is the resting one, and
// "wide" is the other. The sound is there so that its play count tells how many cycles have ended.
Def Blinker(std::vector<std::pair<std::string, Value>> fields, bool withSound = true) {
    Def d("f1");
    d.sprite("box");
    if (withSound) {
        SoundSource tap;
        tap.clip = "tap";
        d.def.sound = tap;
    }
    fields.emplace_back("spritesToToggle", L({"box", "wide"}));
    d.script("Toggle_Sprite", std::move(fields));
    return d;
}

std::string Shown(Scene& s) { return s.o("f1").sprite->asset; }
uint32_t Taps(Scene& s) { return s.o("f1").sound->playCount; }
// The random draw leaves its result in this field, so reading it tells a test which period is in
// use. The cast to a reference throws if the object's first script is of another type.
float Period(Scene& s) { return dynamic_cast<game::Toggle_Sprite&>(*s.o("f1").scripts.at(0)).onOffAfterTime; }

}  // namespace

TEST(ToggleSprite, OtherPictureAfterOnePeriodRestingPictureAndSoundAfterTwo) {
    Scene s({Blinker({{"onOffAfterTime", S("0.5")}})});
    struct Step { double until; const char* shown; uint32_t taps; };
    // With a period of 0.5 the picture changes at 0.5, 1.0, 1.5 and so on, and the sound comes at
    // each whole second. The times looked at lie 0.05 to either side of a change, which leaves
    // room for a few frames.
    const Step steps[] = {
        {0.45, "box", 0}, {0.55, "wide", 0}, {0.95, "wide", 0}, {1.05, "box", 1},
        {1.55, "wide", 1}, {2.05, "box", 2}, {3.05, "box", 3},
    };
    for (const Step& st : steps) {
        // Runs up to an absolute time, so the rounding to whole frames does not add up from step
        // to step and the fixture's first frame is counted in.
        s.runner().runFor(st.until - s.stage().time());
        SCOPED_TRACE(s.stage().time());
        EXPECT_EQ(Shown(s), st.shown);
        EXPECT_EQ(Taps(s), st.taps);
    }
    EXPECT_EQ(s.errors(), kNoErrors);
}

TEST(ToggleSprite, AnInterfaceImageBlinksWhereThereIsNoSpriteAndNoSoundIsNeeded) {
    // Built by hand because Blinker gives its object a sprite in every case, and here the image
    // must be the only thing to draw on.
    Def d("f1");
    UiImage image;
    image.asset = "box";
    d.def.image = image;
    d.script("Toggle_Sprite", {{"spritesToToggle", L({"box", "wide"})}, {"onOffAfterTime", S("0.5")}});
    Scene s({d});
    s.runner().runFor(0.55);
    EXPECT_EQ(s.o("f1").image->asset, "wide");
    s.runner().runFor(0.5);
    EXPECT_EQ(s.o("f1").image->asset, "box");
    EXPECT_EQ(s.errors(), kNoErrors);
}

TEST(ToggleSprite, RandomPeriodIsDrawnOncePerSwitchOnAndSwitchingOffStopsIt) {
    Scene s({Blinker({{"onOffRandomly", S("true")}, {"minRange", S("2")}, {"maxRange", S("4")}})});
    const float p = Period(s);
    ASSERT_GE(p, 2);
    ASSERT_LE(p, 4);
    // Three whole cycles at that one period: the other picture at p, 3p, 5p.
    for (int change = 1; change <= 6; ++change) {
        // With a period of 3, say, change 1 is looked at just before and just after 3 seconds, and
        // change 2 around 6. Odd changes bring the other picture, even ones the resting picture.
        s.runner().runFor(change * p - 0.05 - s.stage().time());
        EXPECT_EQ(Shown(s), change % 2 ? "box" : "wide") << "before change " << change;
        s.runner().runFor(0.1);
        EXPECT_EQ(Shown(s), change % 2 ? "wide" : "box") << "after change " << change;
    }
    EXPECT_EQ(Period(s), p);
    // Six changes make three cycles, and the sound plays once at the end of each.
    EXPECT_EQ(Taps(s), 3u);

    // The loop ended just after the sixth change, so one more period lands just after the seventh.
    s.runner().runFor(p);  // the other picture is showing
    ASSERT_EQ(Shown(s), "wide");
    s.ops().SetActive("f1", false);
    // Ten seconds is longer than two periods can be, at most 8, so a cycle still running would
    // have brought back the resting picture and played the sound.
    s.runner().runFor(10);
    EXPECT_EQ(Shown(s), "wide");
    EXPECT_EQ(Taps(s), 3u);

    s.ops().SetActive(s.id("f1"), true);  // switched off, it is found by handle only
    const float q = Period(s);
    EXPECT_NE(q, p);
    EXPECT_GE(q, 2);
    EXPECT_LE(q, 4);
    // A new cycle from the switch-on: the resting picture comes back after 2q.
    const double on = s.stage().time();
    s.runner().runFor(2 * q - 0.05);
    EXPECT_EQ(Shown(s), "wide");
    // Measured from the switch-on, not from the last check. With q at 3, the other picture still
    // shows at 5.95 seconds and the resting one is back at 6.05, with the fourth sound.
    s.runner().runFor(on + 2 * q + 0.05 - s.stage().time());
    EXPECT_EQ(Shown(s), "box");
    EXPECT_EQ(Taps(s), 4u);
}

TEST(ToggleSprite, MissingPicturesOrNothingToDrawOnAreContentErrors) {
    struct Case { const char* what; Def object; const char* error; };
    // Each of the two objects lacks one thing only: this one has both pictures but nothing to draw
    // them on, the next has a sprite but a single picture.
    Def bare("f1");
    bare.script("Toggle_Sprite", {{"spritesToToggle", L({"box", "wide"})}});
    Def one("f1");
    one.sprite("box").script("Toggle_Sprite", {{"spritesToToggle", L({"wide"})}});
    const Case cases[] = {
        {"one picture", one, "needs two pictures"},
        {"no sprite or image", bare, "needs a sprite or an interface image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s({c.object});
        s.runner().runFor(5);
        const auto errors = s.errors();
        // Has to be an assertion that stops the test, because the lines below read the first
        // error.
        ASSERT_EQ(errors.size(), 1u);  // once, however many cycles
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        // The message must also name the object in quotes, so that whoever wrote the scene can
        // find it.
        EXPECT_NE(errors[0].find("\"f1\""), std::string::npos) << errors[0];
    }
}

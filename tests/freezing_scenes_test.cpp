// The three freezing scenes on their real content: the fridge's arrival, the door, the
// sweet dragged in, every step of the freezing clock for every sweet, the back key in
// the middle of it, and a scene whose content lacks its objects.
#include "scenes/freezing/freezing_scenes.h"

#include <functional>

#include "flow_fixture.h"

using flow_test::GameRun;
using stage::SoundSource;
using stage::Vec3;

namespace {

const game::FreezingRecipe* const kRecipes[] = {&game::kLollipopFreezing, &game::kJellyFreezing,
                                                &game::kChocolateFreezing};

class Freezing : public flow_test::ScenePlay {
public:
    explicit Freezing(const game::FreezingRecipe& r) : recipe(r) {
        run.enter(r.scene);
        run.addGroupProbe("20");
        run.addGroupProbe("2");
        run.runner().runFor(2);  // the fridge has landed and offers its door
    }
    int drags(std::string_view name) {
        int n = 0;
        for (const auto& s : obj(name)->scripts) n += s->className() == "Drag";
        return n;
    }
    void tapDoor() {
        runner().tap(centre("dor1"));
        runner().step();
    }
    // Drags the sweet into the fridge; the time `co` ran is the clock's zero.
    void intoTheFridge() {
        runner().press(centre(recipe.sweet));
        runner().step();
        runner().move(centre("frig"));
        while (obj("dor1")->sprite->order != 10) runner().step();
        t0 = stage().time();
        runner().release();
    }
    double soundDue(std::string_view name) {
        const SoundSource& s = *obj(name)->sound;
        return s.state == SoundSource::State::Scheduled ? s.startAt - t0 : -1;
    }

    const game::FreezingRecipe& recipe;
};

void ExpectNear(Vec3 got, Vec3 want, float eps = 2e-3f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
}

// The door: closed until tapped, the sweet not draggable before; the tap opens it,
// swaps the hints and gives the sweet one controller, a second tap no second one. A
// sweet let go outside the fridge goes back; one brought in starts the clock.
TEST(FreezingScene, TheDoorOpensOnceAndTheSweetGoesIn) {
    for (const game::FreezingRecipe* r : kRecipes) {
        SCOPED_TRACE(r->scene);
        Freezing f(*r);
        ExpectNear(f.runner().position("frig"), game::kFridgeInPlace);
        EXPECT_EQ(f.obj("dor1")->sprite->sprite, "door1");
        EXPECT_TRUE(f.obj("f1")->sprite->drawn);
        const Vec3 start = f.runner().position(r->sweet);
        f.runner().press(start);
        f.runner().step();
        f.runner().move({start.x - 2, start.y, 0});
        f.runner().steps(3);
        ExpectNear(f.runner().position(r->sweet), start);
        EXPECT_EQ(f.drags(r->sweet), 0) << "no drag before the door opens";
        f.runner().release();
        f.runner().step();

        f.tapDoor();
        EXPECT_EQ(f.obj("dor1")->sprite->sprite, "dooropen");
        EXPECT_FALSE(f.obj("f1")->sprite->drawn);
        EXPECT_TRUE(f.obj(r->sweetHint)->sprite->drawn);
        EXPECT_EQ(f.drags(r->sweet), 1);
        EXPECT_TRUE(f.obj("dor1")->button->on);
        f.tapDoor();
        EXPECT_EQ(f.drags(r->sweet), 1) << "a second tap adds no second controller";

        // Let go outside the fridge: back where the press began, the door still open.
        f.runner().press(start);
        f.runner().step();
        f.runner().move({start.x, start.y + 1.5f, 0});
        f.runner().steps(3);
        EXPECT_FALSE(f.obj(r->sweetHint)->sprite->drawn);
        f.runner().release();
        f.runner().step();
        ExpectNear(f.runner().position(r->sweet), start);
        EXPECT_EQ(f.obj("dor1")->sprite->sprite, "dooropen");

        f.intoTheFridge();
        EXPECT_EQ(f.drags(r->sweet), 0);
        EXPECT_TRUE(f.run.logged("in corotation"));
        f.runner().step();
        EXPECT_TRUE(f.played("20"));
        EXPECT_EQ(f.run.errors(), flow_test::kNoErrors);
    }
}

// On a 4:3 tablet, the narrowest screen, the landed fridge with its door open and the
// sweet stand wholly in view; the fridge waits off even a 21:9 screen before it hops in.
TEST(FreezingScene, ThePlayFitsATabletAndTheFridgeWaitsOffEveryScreen) {
    for (const game::FreezingRecipe* r : kRecipes) {
        SCOPED_TRACE(r->scene);
        GameRun run;
        run.enter(r->scene);
        EXPECT_LT(run.stage().spriteBounds(run.stage().find("frig")).maxX, -35.0f / 3);
        run.runner().runFor(2);
        run.call(r->scene, "freez");
        for (std::string_view name : {std::string_view("frig"), std::string_view("dor1"), r->sweet})
            flow_test::ExpectOnATablet(run.stage(), name);
    }
}

// Every step of the freezing clock at its second, for every sweet: checks just before and
// just after each time (a frame is 1/60 s).
TEST(FreezingScene, EveryStepOfTheClockComesAtItsSecond) {
    for (const game::FreezingRecipe* r : kRecipes) {
        SCOPED_TRACE(r->scene);
        Freezing f(*r);
        f.tapDoor();
        const Vec3 dAt = f.runner().position("D");
        const std::string sweetSprite = f.obj(r->sweet)->sprite->sprite;
        f.intoTheFridge();
        const float slideEnd = 2.5f + r->slideSeconds;

        struct Step {
            double at;
            std::function<void()> before, after;
        };
        const std::vector<Step> clock = {
            {0.5,
             [&] {
                 EXPECT_EQ(f.obj("dor1")->sprite->sprite, "dooropen");
                 EXPECT_TRUE(f.obj("dor1")->button->on);
             },
             [&] {
                 EXPECT_EQ(f.obj("dor1")->sprite->sprite, "door1");
                 EXPECT_FALSE(f.obj("dor1")->button->on);
             }},
            {0.52, [] {},
             [&] {
                 ExpectNear(f.runner().position(r->sweet), {-0.1266346f, 0.5471445f, 0});
             }},
            {1.0,
             [&] {
                 if (r->fadesBar1) EXPECT_FLOAT_EQ(f.obj("bar1")->sprite->alpha, 0);
             },
             [&] {
                 if (r->fadesBar1) EXPECT_GT(f.obj("bar1")->sprite->alpha, 0);
             }},
            {1.5,
             [&] {
                 EXPECT_FALSE(f.obj("b")->particles->playing);
                 EXPECT_FLOAT_EQ(f.obj("dor2")->sprite->alpha, 0);
             },
             [&] {
                 EXPECT_TRUE(f.obj("b")->particles->playing);
                 EXPECT_GT(f.obj("dor2")->sprite->alpha, 0);
                 EXPECT_NEAR(f.soundDue("cl"), 2.0, 0.02);
             }},
            {2.5, [&] { EXPECT_FLOAT_EQ(f.runner().position("D").x, dAt.x); },
             [&] { EXPECT_GT(f.runner().position("D").x, dAt.x); }},
            {5.5, [&] { EXPECT_LT(f.obj("dor2")->sprite->alpha, 1); },
             [&] { EXPECT_FLOAT_EQ(f.obj("dor2")->sprite->alpha, 1); }},
            {6.0,
             [&] {
                 if (r->fadesBar1) EXPECT_LT(f.obj("bar1")->sprite->alpha, 1);
                 EXPECT_EQ(f.obj("don")->sound->state, SoundSource::State::Stopped);
             },
             [&] {
                 if (r->fadesBar1) EXPECT_FLOAT_EQ(f.obj("bar1")->sprite->alpha, 1);
                 EXPECT_NEAR(f.soundDue("don"), 6.2, 0.02);
             }},
            {8.0, [&] { EXPECT_TRUE(f.run.active("frig/bar")); },
             [&] { EXPECT_FALSE(f.run.active("frig/bar")); }},
            {10.0,
             [&] {
                 EXPECT_EQ(f.obj("dor1")->sprite->sprite, "door1");
                 EXPECT_FLOAT_EQ(f.obj("dor2")->localScale.x, 1);
                 EXPECT_FALSE(f.obj("co")->particles->playing);
                 EXPECT_EQ(f.obj(r->sweet)->sprite->sprite, sweetSprite);
             },
             [&] {
                 EXPECT_EQ(f.obj("dor1")->sprite->sprite, "dooropen");
                 EXPECT_FLOAT_EQ(f.obj("dor2")->localScale.x, 0);
                 EXPECT_TRUE(f.obj("co")->particles->playing);
                 EXPECT_NEAR(f.soundDue("mg"), 10.5, 0.02);
                 EXPECT_EQ(f.obj(r->sweet)->sprite->sprite, r->afterFreeze ? "after-freeze" : sweetSprite);
             }},
            {12.5,
             [&] {
                 ExpectNear(f.runner().position(r->sweet), {-0.1266346f, 0.5471445f, 0});
                 EXPECT_FALSE(f.obj("m")->particles->playing);
                 if (slideEnd > 12.5f) EXPECT_LT(f.runner().position("D").x, 8);
             },
             [&] {
                 EXPECT_TRUE(f.obj("m")->particles->playing);
                 EXPECT_LT(f.runner().position(r->sweet).y, 0.5471445f);
                 if (slideEnd <= 12.5f) EXPECT_FLOAT_EQ(f.runner().position("D").x, 8);
             }},
            {13.0, [] {}, [&] { ExpectNear(f.runner().position(r->sweet), game::kOutOfTheFridge); }},
            {14.5,
             [&] {
                 ExpectNear(f.runner().position("frig"), game::kFridgeInPlace);
                 if (slideEnd > 12.5f) EXPECT_LT(f.runner().position("D").x, 8);
             },
             [&] {
                 EXPECT_GT(f.runner().position("frig").x, game::kFridgeInPlace.x);
                 EXPECT_FLOAT_EQ(f.runner().position("D").x, 8);
             }},
            {15.0, [] {}, [&] { EXPECT_NEAR(f.runner().position("frig").x, 10, 1e-3); }},
            {15.5,
             [&] {
                 EXPECT_FALSE(f.played("2"));
                 EXPECT_FLOAT_EQ(f.obj(r->sweet)->localScale.x, 1);
             },
             [&] {
                 EXPECT_TRUE(f.played("2"));
                 EXPECT_GT(f.obj(r->sweet)->localScale.x, 1);
             }},
            {16.0, [] {},
             [&] {
                 ExpectNear(f.runner().position(r->sweet), game::kShownGrown);
                 EXPECT_FLOAT_EQ(f.obj(r->sweet)->localScale.x, 1.8f);
                 EXPECT_EQ(f.run.scene(), r->scene);
             }},
        };
        for (const Step& s : clock) {
            SCOPED_TRACE("at " + std::to_string(s.at) + " s");
            f.until(s.at - 0.02);
            s.before();
            f.until(s.at + 0.02);
            s.after();
        }
        // The content lets the grown sweet shine, then calls `next`: stars, a breath, decoration.
        f.runner().runFor(3);
        EXPECT_EQ(f.run.scene(), r->next);
        EXPECT_EQ(f.run.errors(), flow_test::kNoErrors);
    }
}

// The back key in the middle of the freezing leaves for the moulding scene at once; the
// sequence ends with its scene and never finishes.
TEST(FreezingScene, BackKeyMidSequenceLeavesAndTheSequenceEnds) {
    for (const game::FreezingRecipe* r : kRecipes) {
        SCOPED_TRACE(r->scene);
        Freezing f(*r);
        const int index = f.stage().sceneIndex();
        f.tapDoor();
        f.intoTheFridge();
        f.until(5);
        f.run.backFrames(1);
        f.runner().step();
        EXPECT_EQ(f.stage().sceneIndex(), index - 1);
        f.runner().runFor(14);
        EXPECT_EQ(f.stage().sceneIndex(), index - 1);
        EXPECT_EQ(f.run.errors(), flow_test::kNoErrors) << "nothing of the sequence ran on";
    }
}

// `comp` and `finger1` may be called any time: stars with the chime 0.7 s later, the
// door's finger.
TEST(FreezingScene, CompAndFinger1DoWhatTheySay) {
    Freezing f(game::kJellyFreezing);
    f.obj("f1")->sprite->drawn = false;
    f.run.call("jellyfreezing", "finger1");
    EXPECT_TRUE(f.obj("f1")->sprite->drawn);
    const double at = f.stage().time();
    f.run.call("jellyfreezing", "comp");
    EXPECT_TRUE(f.obj("co")->particles->playing);
    EXPECT_NEAR(f.obj("mg")->sound->startAt - at, 0.7, 1e-6);
}

// A scene with the script and nothing else: the arrival, the door and the whole sequence
// name scene, object and operation, and the sequence still runs to its end.
TEST(FreezingScene, MissingObjectsAreContentErrorsNamingSceneObjectAndOperation) {
    GameRun run;
    run.enterBare("chocolatefreezing");
    run.call("chocolatefreezing", "freez");
    run.call("chocolatefreezing", "co");
    run.runner().runFor(16);
    const std::vector<std::string> want{
        "content: scene \"bare\": no object \"frig\" for Jump",
        "content: scene \"bare\": no object \"fdd\" for PlaySoundAfter",
        "content: scene \"bare\": no object \"dor1\" for SetSprite",
        "content: scene \"bare\": no object \"loli1\" for AttachDrag",
        "content: scene \"bare\": no object \"bar1\" for FadeTo",
        "content: scene \"bare\": no object \"D\" for MoveXTo",
        "content: scene \"bare\": no object \"bar\" for SetActive",
        "content: scene \"bare\": no object \"loli1\" for ScaleTo",
    };
    for (const std::string& w : want) EXPECT_TRUE(run.logged(w)) << w;
    EXPECT_TRUE(run.logged("in corotation"));
}

}  // namespace

// The three eating scenes on their real content: the picked pictures on the sweet, the
// ways on, and the bite script's area, marks, cheer and subscriber lists.
#include <algorithm>
#include <cmath>
#include <functional>

#include "ads/ads_ids.h"
#include "flow/game_manager.h"
#include "flow_fixture.h"
#include "scenes/eating/eat_script.h"
#include "stage/core/ops.h"

using flow_test::GameRun;
using game::GameManager;

namespace {

struct Meal {
    const char* scene;
    const char* candyDefault;  // the content's own picture of "candy"
    const char* candyPick;
};
const Meal kMeals[] = {
    {"eatcandy", "lolly1", "lolly4"},
    {"eatjelly", "jelly1", "jelly3"},
    {"eatchocolate", "choco1", "choco6"},
};

void Pick(const char* candy, const char* eye, const char* sprinkles, const char* sauce) {
    GameManager& gm = GameManager::Instance();
    auto set = [](std::optional<std::string>& field, const char* v) {
        if (v)
            field = v;
        else
            field.reset();
    };
    set(gm.lolipop, candy);
    set(gm.eye, eye);
    set(gm.sprinkl, sprinkles);
    set(gm.sauce, sauce);
}

class Eating : public flow_test::ScenePlay {
public:
    // `picked` runs once the run's state is fresh, before the scene starts.
    explicit Eating(const char* scene, const std::function<void()>& picked = {}) {
        if (picked) picked();
        run.enter(scene);
    }
    std::string shown(const char* object) { return ops().CurrentSpriteName(object); }
    size_t marks() { return run.object("meal/cont")->children.size(); }
    uint32_t crunches() { return run.object("setting/e")->sound->playCount; }
    void bite(float x, float y) { run.runner().tap({x, y, 0}); }
};

}  // namespace

TEST(EatingScene, ShowsEveryPickedPictureOnItsObject) {
    for (const Meal& m : kMeals) {
        SCOPED_TRACE(m.scene);
        Eating e(m.scene, [&] { Pick(m.candyPick, "eyes3", "sprinkles5", "sauce2"); });
        EXPECT_EQ(e.shown("candy"), m.candyPick);
        EXPECT_EQ(e.shown("eye"), "eyes3");
        EXPECT_EQ(e.shown("spr"), "sprinkles5");
        EXPECT_EQ(e.shown("sau"), "sauce2");
        EXPECT_EQ(e.run.errors(), std::vector<std::string>{});
        EXPECT_FALSE(GameManager::Instance().eye->empty()) << "the eating scene only reads the choice";
    }
}

// A category never picked, or picked under a name the pictures lack, shows the content's
// own picture: never an empty hole. The other choices still show.
TEST(EatingScene, AChoiceWithoutAPictureKeepsTheContentsOwn) {
    struct Case {
        const char* what;
        const char* candy;
        const char* eye;
        const char* eyeShown;
        bool error;
    };
    const Case cases[] = {
        {"no candy picked", nullptr, "eyes2", "eyes2", false},
        {"an empty name", "", "eyes2", "eyes2", false},
        {"nothing at all", nullptr, nullptr, "eyes1", false},
        {"a name the pictures lack", "mint99", "eyes4", "eyes4", true},
    };
    for (const Meal& m : kMeals)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(m.scene) + ": " + c.what);
            Eating e(m.scene, [&] { Pick(c.candy, c.eye, "sprinkles3", nullptr); });
            EXPECT_EQ(e.shown("candy"), m.candyDefault);
            EXPECT_EQ(e.shown("eye"), c.eyeShown);
            EXPECT_EQ(e.shown("spr"), "sprinkles3");
            EXPECT_EQ(e.shown("sau"), "sauce1");
            EXPECT_TRUE(e.run.object("meal/candy")->sprite->drawn);
            EXPECT_EQ(e.run.errors().size(), c.error ? 1u : 0u);
        }
}

TEST(EatingScene, TheWaysOn) {
    for (const Meal& m : kMeals) {
        SCOPED_TRACE(m.scene);
        {
            Eating e(m.scene);
            e.run.tap("wayOn/rateus");
            EXPECT_TRUE(e.run.runner().passGate()) << "the store waits for a grown-up";
            EXPECT_EQ(e.run.services().opened,
                      std::vector<std::string>{game::StorePageAddress(e.run.services().appId)});
            e.run.runner().steps(2);
            EXPECT_EQ(e.run.scene(), m.scene) << "rating keeps the scene";
            e.run.tap("wayOn/home");
            e.run.runner().steps(2);
            EXPECT_EQ(e.run.scene(), "Scene1");
        }
        Eating e(m.scene);
        e.run.tap("wayOn/replay");
        e.run.runner().steps(2);
        EXPECT_EQ(e.run.scene(), "selection") << "another sweet, not the same one again";
    }
}

// The ways on are a finger wide from the start, and at every shape they keep clear of
// each other and of the pause button: small, and again once eight bites bring them
// forward and "replay" pulses at its largest.
TEST(EatingScene, TheWaysOnAreFingerWideAndClearOfEachOtherAtEveryShape) {
    const stage::Vec2 shapes[] = {{1024, 768}, {1280, 720}, {2520, 1080}};
    const char* const buttons[] = {"pause", "wayOn/home", "wayOn/replay", "wayOn/rateus"};
    for (const stage::Vec2 pixels : shapes) {
        SCOPED_TRACE(std::to_string(int(pixels.x)) + "x" + std::to_string(int(pixels.y)));
        GameRun run;
        run.services().screen = pixels;
        run.enter("eatjelly");
        auto expectApart = [&](const char* when) {
            SCOPED_TRACE(when);
            for (size_t i = 0; i < std::size(buttons); ++i)
                for (size_t j = i + 1; j < std::size(buttons); ++j) {
                    const stage::Rect a = run.stage().spriteBounds(run.object(buttons[i])->id);
                    const stage::Rect b = run.stage().spriteBounds(run.object(buttons[j])->id);
                    EXPECT_TRUE(a.maxY < b.minY || b.maxY < a.minY || a.maxX < b.minX || b.maxX < a.minX)
                        << buttons[i] << " touches " << buttons[j];
                }
        };
        run.runner().runFor(1);
        for (const char* b : {"wayOn/home", "wayOn/replay", "wayOn/rateus"}) {
            const stage::Rect r = run.stage().spriteBounds(run.object(b)->id);
            EXPECT_GE(r.maxX - r.minX, 1.2f) << b;
        }
        expectApart("small");
        for (int i = 0; i < 8; ++i) run.runner().tap({-0.5f + 0.3f * i, 1, 0});
        float pulse = 0;
        for (int f = 0; f < 180; ++f) {
            run.runner().step();
            const stage::Rect r = run.stage().spriteBounds(run.object("wayOn/replay")->id);
            if (r.maxX - r.minX > pulse) {
                pulse = r.maxX - r.minX;
                expectApart("forward");
            }
        }
        EXPECT_GT(pulse, 1.4f) << "replay pulses";
    }
}

// Presses beside each edge of the bite area, a thousandth of a unit in or out (a pixel
// is a seventieth; the edge itself is below what a touch can tell): every press
// crunches, only those inside leave a mark and count.
TEST(BiteScript, OnlyPressesInsideTheAreaBite) {
    struct Case {
        float x, y;
        bool bites;
    };
    constexpr float d = 1e-3f;
    const stage::Rect a = game::kBiteArea;
    const Case cases[] = {
        {a.minX - d, 1, false},         {a.minX + d, 1, true},     {a.maxX - d, 1, true},
        {a.maxX + d, 1, false},         {0.5f, a.minY - d, false}, {0.5f, a.minY + d, true},
        {0.5f, a.maxY - d, true},       {0.5f, a.maxY + d, false}, {a.minX - d, a.minY - d, false},
        {a.maxX - d, a.maxY - d, true}, {0.5f, 0.93f, true},       {3.4f, 2.8f, false},
    };
    Eating e("eatjelly");
    uint32_t crunches = e.crunches();
    size_t bites = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        e.bite(c.x, c.y);
        EXPECT_EQ(e.crunches(), ++crunches);
        bites += c.bites;
        EXPECT_EQ(e.marks(), bites);
        EXPECT_EQ(e.run.runner().log().count("Started Eating"), bites);
    }
    EXPECT_TRUE(e.run.logged("value of j " + std::to_string(bites)));
}

// The edges themselves, which no touch can hit exactly: a point on a border is outside.
TEST(BiteScript, TheBiteAreaLeavesItsEdgesOut) {
    const stage::Rect a = game::kBiteArea;
    EXPECT_EQ(a.minX, -2.0f);
    EXPECT_EQ(a.maxX, 3.0f);
    EXPECT_EQ(a.minY, -0.57f);
    EXPECT_EQ(a.maxY, 2.43f);
    for (const auto& [x, y] : {std::pair{a.minX, 1.0f}, {a.maxX, 1.0f}, {0.5f, a.minY}, {0.5f, a.maxY}})
        EXPECT_FALSE(a.containsStrict(x, y)) << x << ", " << y;
    EXPECT_TRUE(a.containsStrict(0.5f, 1.0f));
}

// A mark stands where the finger touched, at depth 0, among the holes of the sweet.
TEST(BiteScript, AMarkStandsAtThePressUnderCont) {
    Eating e("eatcandy");
    e.bite(1.5f, 1.7f);
    ASSERT_EQ(e.marks(), 1u);
    const stage::ObjectId mark = e.run.object("meal/cont")->children[0];
    const stage::Vec3 at = e.run.stage().worldPosition(mark);
    EXPECT_NEAR(at.x, 1.5f, 1e-3f);
    EXPECT_NEAR(at.y, 1.7f, 1e-3f);
    EXPECT_EQ(at.z, 0.0f);
    EXPECT_EQ(e.run.stage().object(mark)->name, "DPM");
    EXPECT_EQ(e.run.object("meal")->mask->holes, "cont") << "so the mark cuts the sweet";

    // Holding, moving and lifting the finger bite no more.
    e.run.runner().press({0, 1, 0});
    e.run.runner().steps(3);
    e.run.runner().move({1, 1.5f, 0});
    e.run.runner().steps(3);
    e.run.runner().release();
    e.run.runner().steps(3);
    EXPECT_EQ(e.marks(), 2u);
}

// From the eighth bite on, each bite plays groups "2", "3" and "4": the crumbs, the cheer
// and the ways on come with the eighth; a paused group goes on at the ninth.
TEST(BiteScript, TheEighthBiteCheersAndTheNinthAgain) {
    Eating e("eatchocolate");
    const float homeScale = e.run.object("wayOn/home")->localScale.x;
    for (int i = 0; i < 7; ++i) e.bite(-1 + 0.4f * i, 1);
    e.run.runner().runFor(1);
    EXPECT_EQ(e.run.object("setting/crumbs")->localScale.x, 0.0f) << "seven bites bring nothing yet";
    EXPECT_EQ(e.run.object("wayOn/home")->localScale.x, homeScale);
    EXPECT_FALSE(e.ops().IsParticlesPlaying("co"));

    const float mealScale = e.run.object("meal")->localScale.x;
    e.bite(0.5f, 2);
    float smallest = mealScale, largest = mealScale;  // the wobble keeps the sweet its size
    for (int f = 0; f < 60; ++f) {
        e.run.runner().step();
        smallest = std::min(smallest, e.run.object("meal")->localScale.x);
        largest = std::max(largest, e.run.object("meal")->localScale.x);
    }
    EXPECT_GT(smallest, 0.85f * mealScale);
    EXPECT_GT(largest, mealScale) << "the sweet wobbles";
    EXPECT_LT(largest, 1.2f * mealScale);
    EXPECT_EQ(e.run.object("setting/crumbs")->localScale.x, 1.0f);
    EXPECT_EQ(e.run.object("wayOn/home")->localScale.x, 1.0f) << "the ways on come forward";
    EXPECT_GT(e.run.object("meal/eye")->localScale.x, 1.0f) << "the face cheers";
    EXPECT_TRUE(e.ops().IsParticlesPlaying("co")) << "the cheer calls comp";
    EXPECT_TRUE(e.ops().IsSoundPlaying("mg"));

    e.ops().PauseGroup("4");
    const float pulse = e.run.object("wayOn/replay")->localScale.x;
    e.run.runner().runFor(0.3);
    EXPECT_EQ(e.run.object("wayOn/replay")->localScale.x, pulse);
    e.bite(1, 2);
    e.run.runner().runFor(0.3);
    EXPECT_NE(e.run.object("wayOn/replay")->localScale.x, pulse) << "the ninth bite plays the groups again";
    EXPECT_TRUE(e.run.logged("value of j 9"));
    EXPECT_EQ(e.marks(), 9u);
}

TEST(BiteScript, RaisesTheDownListAfterEveryPressAndNeverTheOthers) {
    Eating e("eatcandy");
    auto* script = dynamic_cast<game::EatScript*>(e.run.stage().findScript("EatScript"));
    ASSERT_NE(script, nullptr);
    int down = 0, other = 0;
    const auto onDown = game::SubscriberList::Make([&] { ++down; });
    const auto onOther = game::SubscriberList::Make([&] { ++other; });
    script->ActionDownEvent.subscribe(onDown);
    script->ActionMoveEvent.subscribe(onOther);
    script->ActionUpEvent.subscribe(onOther);
    e.bite(0.5f, 1);
    e.bite(3.3f, 2.7f);  // beside the area: crunches and raises too
    EXPECT_EQ(down, 2);
    EXPECT_EQ(e.marks(), 1u);
    script->ActionDownEvent.unsubscribe(onDown);
    e.bite(0.5f, 1.2f);
    EXPECT_EQ(down, 2);
    EXPECT_EQ(other, 0);
}

// The mask placer on a small scene of its own: a copy only while the bite flag is up and
// only strictly inside its square.
TEST(FinalScene, AddMaskPlacesACopyOnlyInsideItsSquareWhileTheFlagIsUp) {
    struct Case {
        bool flag;
        float x, y;
        bool placed;
    };
    const Case cases[] = {
        {true, 0, 0, true},   {true, 1.99f, -1.99f, true}, {false, 0, 0, false}, {true, 2, 0, false},
        {true, -2, 0, false}, {true, 0, 2, false},         {true, 0, -2, false}, {true, 3, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + (c.flag ? " flag up" : " flag down"));
        GameRun run;
        const int index = run.addScene("ending", {{"holder", "FinalScene"}, {"DepthMask", ""}});
        run.runner().start(index);
        run.runner().step();
        GameManager::Instance().b_isRateCall = c.flag;
        auto* fs = dynamic_cast<game::FinalScene*>(run.stage().findScript("FinalScene"));
        ASSERT_NE(fs, nullptr);
        fs->AddMask(c.x, c.y);
        run.runner().step();
        size_t copies = 0;
        for (stage::ObjectId r : run.stage().sceneRootList())
            copies += run.stage().object(r)->name == "DepthMask";
        EXPECT_EQ(copies, c.placed ? 2u : 1u);
        EXPECT_EQ(run.logged("In To The Rect Start"), c.placed);
        EXPECT_EQ(run.logged("Rect Start"), c.flag);
        EXPECT_EQ(run.logged("Rect End"), c.flag);
    }
}

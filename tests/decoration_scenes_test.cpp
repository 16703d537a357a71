// The three decoration scenes on their real content: what each pick does and when, the
// way on once every category is on, the start, an early finish, the back key, the
// panel's own run, and what the panel offers.
#include "scenes/decoration/decoration_scenes.h"

#include <cmath>
#include <map>
#include <set>

#include "flow/game_manager.h"
#include "flow_fixture.h"
#include "stage/touch/scroll.h"

using flow_test::GameRun;
using game::GameManager;

namespace {

struct Scene {
    const char* name;
    const char* candy;     // the sweet's own collection stem
    const char* freezing;  // one build index back
    const char* eating;
};
const Scene kScenes[] = {
    {"decoration", "lolly", "freezing", "eatcandy"},
    {"jellydecoration", "jelly", "jellyfreezing", "eatjelly"},
    {"chocolatedecoration", "choco", "chocolatefreezing", "eatchocolate"},
};

struct Category {
    const char* handler;
    const char* object;
    const char* stem;  // "" for the sweet's own
    const char* counter;
    std::optional<std::string> GameManager::*choice;
    stage::Vec3 end;
    bool effectAtOnce;
};
const Category kCategories[] = {
    {"eye_cg", "eye", "eyes", "i", &GameManager::eye, {-0.02999999f, 1.32f, 0}, false},
    {"loli_cg", "candy", "", "j", &GameManager::lolipop, {-0.19f, 0.88f, 0}, true},
    {"sprinkle_cg", "spr", "sprinkles", "k", &GameManager::sprinkl, {-0.13f, 0.56f, 0}, true},
    {"souce_cg", "sau", "sauce", "l", &GameManager::sauce, {-0.13f, 1.01f, 0}, true},
};

class Decorating : public flow_test::ScenePlay {
public:
    explicit Decorating(const Scene& s) : scene(s) {
        run.enter(s.name);
        run.runner().runFor(4);  // the panel has slid in and shown its length
    }
    std::string picture(const Category& c, int n) const {
        return std::string(*c.stem ? c.stem : scene.candy) + std::to_string(n);
    }
    game::DecorationScene& script() {
        return *static_cast<game::DecorationScene*>(run.stage().findScript(scene.name));
    }
    // Scrolls the panel until the item lies wholly in its view, and taps it there.
    void tapItem(const std::string& picture) {
        const stage::ObjectId id = run.stage().find("item_" + picture);
        ASSERT_TRUE(id) << picture;
        for (float v = 1; v >= -0.001f; v -= 0.02f) {
            ops().SetScrollPosition("P", 0, v);
            const auto clip = stage::ScrollClip(run.stage(), id);
            const stage::Rect b = run.stage().spriteBounds(id);
            if (clip && b.minY >= clip->minY && b.maxY <= clip->maxY) break;
        }
        run.runner().tap(run.stage().worldPosition(id));
    }
    // The pick as the item button makes it, without the panel.
    void pick(const Category& c, const std::string& asset) {
        run.stage().invoke(script(), c.handler, &asset);
    }

    const Scene& scene;
};

// Each category of each scene, picked through its real item: full size and the picture at
// once, the choice recorded from what the object shows, the effect at once or when the
// eyes land, two hops onto the sweet in 1 s, and the candy's hand-over groups after it.
TEST(DecorationPick, EachCategoryLandsItsPictureOnTheSweet) {
    for (const Scene& s : kScenes)
        for (const Category& c : kCategories) {
            Decorating d(s);
            const std::string pic = d.picture(c, 3);
            SCOPED_TRACE(std::string(s.name) + " " + pic);
            for (const char* g : {"3", "4", "5"}) d.probe(g);
            d.tapItem(pic);
            d.t0 = d.run.stage().time();
            stage::Object* o = d.obj(c.object);
            EXPECT_FLOAT_EQ(o->localScale.x, 1);
            EXPECT_EQ(d.ops().CurrentSpriteName(c.object), pic);
            EXPECT_EQ(GameManager::Instance().*c.choice, pic);
            EXPECT_TRUE(d.run.logged(pic));
            if (std::string(c.object) == "candy") EXPECT_FLOAT_EQ(d.obj("stick")->localScale.x, 1);
            d.until(0.05);
            EXPECT_EQ(d.ops().IsParticlesPlaying("co"), c.effectAtOnce);
            EXPECT_EQ(d.ops().IsSoundPlaying("mg"), c.effectAtOnce);
            d.until(0.5);
            EXPECT_FALSE(d.played("3"));
            d.until(1.02);
            const stage::Vec3 p = d.run.stage().worldPosition(o->id);
            EXPECT_FLOAT_EQ(p.x, c.end.x);
            EXPECT_FLOAT_EQ(p.y, c.end.y);
            EXPECT_TRUE(d.ops().IsParticlesPlaying("co"));
            for (const char* g : {"3", "4", "5"})
                EXPECT_EQ(d.played(g), std::string(c.object) == "candy") << g;
            EXPECT_EQ(d.run.flowErrors(), flow_test::kNoErrors);
            EXPECT_EQ(d.run.errors(), std::vector<std::string>{});
        }
}

// The last pick of a category wins, every pick counts, and a picture the object's
// collection lacks leaves the picture and the recorded name as they were.
TEST(DecorationPick, TheLastGoodPictureOfACategoryIsTheChoice) {
    Decorating d(kScenes[1]);
    const Category& sauce = kCategories[3];
    d.pick(sauce, "decoration/sauce2");
    d.pick(sauce, "decoration/sauce5");
    EXPECT_EQ(GameManager::Instance().sauce, "sauce5");
    d.pick(sauce, "decoration/eyes1");  // not a sauce
    EXPECT_EQ(d.ops().CurrentSpriteName("sau"), "sauce5");
    EXPECT_EQ(GameManager::Instance().sauce, "sauce5");
    EXPECT_EQ(d.script().l, 3);
    ASSERT_EQ(d.run.errors().size(), 1u);
    EXPECT_NE(d.run.errors()[0].find("no sprite \"eyes1\" in collection \"jelly_sauce\""), std::string::npos);
}

// Three categories, however often, never bring the arrow; the fourth does, from its frame on.
TEST(DecorationFinish, TheArrowComesOnlyOnceEveryCategoryIsOn) {
    for (const Category& last : kCategories) {
        Decorating d(kScenes[0]);
        SCOPED_TRACE(std::string("last ") + last.handler);
        d.probe("2");
        for (int round = 0; round < 2; ++round)
            for (const Category& c : kCategories)
                if (&c != &last) d.pick(c, "decoration/" + d.picture(c, 2 + round));
        d.run.runner().runFor(2);
        EXPECT_FALSE(d.played("2"));
        EXPECT_LT(d.run.stage().worldPosition(d.run.stage().find("next")).x,
                  -11.67f - 0.9f);  // off every screen
        d.pick(last, "decoration/" + d.picture(last, 6));
        d.run.runner().steps(2);  // played in the next frame's test, moving from the one after
        EXPECT_TRUE(d.played("2"));
        d.run.runner().runFor(1);
        const stage::Vec3 next = d.run.stage().worldPosition(d.run.stage().find("next"));
        EXPECT_GT(next.x - 0.9f, -8.89f);  // wholly on this 16:9 screen
        d.run.tap("next");
        d.run.runner().runFor(1.1);
        EXPECT_EQ(d.run.scene(), "eatcandy");
    }
}

// Each visit starts with no choice, so a category not picked now reaches the plate as none.
TEST(DecorationStart, EveryVisitClearsTheChoice) {
    GameManager& gm = GameManager::Instance();
    for (const Scene& s : kScenes) {
        SCOPED_TRACE(s.name);
        GameRun run;
        gm.eye = "eyes2", gm.lolipop = "lolly2", gm.sprinkl = "sprinkles2", gm.sauce = "sauce2";
        run.enter(s.name);
        run.runner().step();
        EXPECT_FALSE(gm.eye || gm.lolipop || gm.sprinkl || gm.sauce);
    }
}

// `next` before every category is on still finishes, 1 s later, with the names so far.
TEST(DecorationFinish, AnEarlyNextStillGoesOnToTheMeal) {
    for (const Scene& s : kScenes) {
        Decorating d(s);
        SCOPED_TRACE(s.name);
        d.pick(kCategories[0], "decoration/eyes4");
        d.run.call(s.name, "next");
        d.t0 = d.run.stage().time();
        EXPECT_TRUE(d.ops().IsParticlesPlaying("star"));
        d.until(0.95);
        EXPECT_EQ(d.run.scene(), s.name);
        d.until(1.05);
        EXPECT_EQ(d.run.scene(), s.eating);
        EXPECT_EQ(GameManager::Instance().eye, "eyes4");
        EXPECT_FALSE(GameManager::Instance().lolipop);
    }
}

// The back key in the middle of a jump (or of the panel's run) goes back to the fridge at
// once; what was picked stays until the next decoration start.
TEST(DecorationBack, TheBackKeyLeavesAtOnceKeepingThePicks) {
    for (const Scene& s : kScenes) {
        SCOPED_TRACE(s.name);
        Decorating d(s);
        d.pick(kCategories[1], std::string("decoration/") + s.candy + "5");
        d.run.call(s.name, "scrolpanal");
        d.run.runner().runFor(0.7);
        d.run.backFrames(1);
        d.run.runner().step();
        EXPECT_EQ(d.run.scene(), s.freezing);
        EXPECT_EQ(GameManager::Instance().lolipop, std::string(s.candy) + "5");
    }
}

// The panel's own run: 0.5 s, then from the top to the bottom over 2 s, ending on exactly
// 0, however the frames fall, one longer than the whole run included.
TEST(DecorationPanel, TheAutoScrollEndsOnExactlyTheBottom) {
    for (double frame : {1.0 / 60, 0.37, 5.0}) {
        SCOPED_TRACE(frame);
        Decorating d(kScenes[0]);
        d.ops().SetScrollPosition("P", 0.5f, 0.5f);
        d.run.call("decoration", "scrolpanal");
        const double start = d.run.stage().time();
        float last = 1;
        int steps = 0;
        while (d.run.stage().time() < start + 3 + frame) {
            d.run.stage().step(frame);
            const stage::ScrollArea& a = *d.obj("P")->scroll;
            if (d.run.stage().time() < start + 0.5 - 1e-9) {
                EXPECT_EQ(a.vertical, 0.5f);  // still waiting
                continue;
            }
            EXPECT_EQ(a.horizontal, a.vertical);
            EXPECT_LE(a.vertical, last);
            last = a.vertical;
            ++steps;
        }
        EXPECT_TRUE(d.run.logged("L"));
        EXPECT_EQ(d.obj("P")->scroll->horizontal, 0);
        EXPECT_EQ(d.obj("P")->scroll->vertical, 0);
        if (frame > 2) EXPECT_GE(steps, 1);
    }
}

// A swipe over the items of the real panel scrolls it and picks nothing.
TEST(DecorationPanel, ASwipeOverTheItemsPicksNothing) {
    Decorating d(kScenes[2]);
    d.ops().SetScrollPosition("P", 0, 1);
    const stage::Vec3 item = d.run.stage().worldPosition(d.run.stage().find("item_eyes1"));
    d.run.runner().press(item);
    d.run.runner().step();
    for (int f = 1; f <= 6; ++f) {
        d.run.runner().move({item.x, item.y + 0.4f * float(f), 0});
        d.run.runner().step();
    }
    d.run.runner().release();
    d.run.runner().runFor(2);
    EXPECT_LT(d.obj("P")->scroll->vertical, 1);
    EXPECT_EQ(d.script().i, 0);
    EXPECT_FALSE(GameManager::Instance().eye);
}

// What the panel offers in every scene: four categories of at least six items, each item
// named uniquely, calling its category's pick with a picture of that category's collection
// (the eating scene's objects use the same collections), and a header picture each.
TEST(DecorationPanel, FourCategoriesOfSixPicturesTheSweetCanShow) {
    GameRun run;
    const std::map<std::string, std::string> objectOf = {
        {"eye_cg", "eye"}, {"loli_cg", "candy"}, {"sprinkle_cg", "spr"}, {"souce_cg", "sau"}};
    for (const Scene& s : kScenes) {
        SCOPED_TRACE(s.name);
        run.enter(s.name);
        stage::Stage& st = run.stage();
        std::map<std::string, int> perHandler;
        std::set<std::string> names;
        int headers = 0;
        for (stage::ObjectId id : st.sceneObjects()) {
            const stage::Object* o = st.object(id);
            if (o->sprite && o->sprite->asset.starts_with("decoration/head_")) ++headers;
            if (!o->button || !stage::ScrollClip(st, id)) continue;
            if (o->name.starts_with("lock_")) continue;  // a padlock over an item, not an item
            SCOPED_TRACE(o->name);
            EXPECT_TRUE(names.insert(o->name).second) << "twice";
            EXPECT_EQ(st.findAny(o->name), id);
            ASSERT_TRUE(objectOf.count(o->button->operation));
            ++perHandler[o->button->operation];
            const stage::Object* target = st.object(st.find(objectOf.at(o->button->operation)));
            const stage::SpriteCollection* c = st.collectionOf(*target);
            ASSERT_TRUE(c);
            EXPECT_TRUE(c->count(game::PictureName(o->button->argument))) << o->button->argument;
        }
        EXPECT_EQ(perHandler.size(), 4u);
        for (const auto& [handler, n] : perHandler) EXPECT_GE(n, 6) << handler;
        EXPECT_EQ(headers, 4);
    }
}

}  // namespace

// Each sweet stays one character from the bowl to the plate: every picture it shows in its
// five scenes is from its own folder of pictures, and whatever a child puts on it stays
// inside its outline, drawn and cut as the eating scene cuts a bite.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "flow_fixture.h"
#include "support/bare_stage.h"
#include "support/renderer_test.h"

namespace {

namespace fs = std::filesystem;
using namespace stage;
using namespace testing_support;

struct SweetLook {
    std::string_view sweet;  // its folder of pictures: assets/sweets/<sweet>/
    std::string_view candy;  // the stem of its six candies
    // The scene and the object that shows the sweet, from the bowl to the plate.
    std::vector<std::pair<std::string_view, std::string_view>> shownBy;
};

const SweetLook kSweets[] = {
    {"jelly", "jelly",
     {{"jelly", "mixl"}, {"jellymoulding", "candy"}, {"jellyfreezing", "loli2"}, {"jellydecoration", "candy"},
      {"jellydecoration", "sau"}, {"jellydecoration", "spr"}, {"eatjelly", "candy"}, {"eatjelly", "sau"},
      {"eatjelly", "spr"}}},
    {"lollipop", "lolly",
     {{"lollipop", "mixl"}, {"moulding", "candy"}, {"freezing", "loli"}, {"decoration", "candy"},
      {"decoration", "sau"}, {"decoration", "spr"}, {"eatcandy", "candy"}, {"eatcandy", "sau"},
      {"eatcandy", "spr"}}},
    {"chocolate", "choco",
     {{"chocolate", "mixl"}, {"chocolatemoulding", "candy"}, {"chocolatefreezing", "loli1"},
      {"chocolatedecoration", "candy"}, {"chocolatedecoration", "sau"}, {"chocolatedecoration", "spr"},
      {"eatchocolate", "candy"}, {"eatchocolate", "sau"}, {"eatchocolate", "spr"}}},
};

TEST(SweetLooks, EverySceneShowsTheSweetFromItsOwnFamily) {
    for (const SweetLook& look : kSweets) {
        const std::string family = "sweets/" + std::string(look.sweet) + "/";
        for (const auto& [scene, name] : look.shownBy) {
            SCOPED_TRACE(std::string(scene) + " " + std::string(name));
            flow_test::GameRun run;
            run.enter(scene);
            const Object* o = run.stage().object(run.stage().findAny(name));
            ASSERT_TRUE(o && o->sprite);
            // What it shows now, and everything its collection lets a script switch it to.
            std::vector<std::string> pictures{o->sprite->asset};
            if (!o->sprite->collection.empty()) {
                const SpriteCollection* c = run.runner().content().collection(o->sprite->collection);
                ASSERT_TRUE(c);
                for (const auto& [sprite, asset] : *c) pictures.push_back(asset);
            }
            for (const std::string& p : pictures) EXPECT_EQ(p.rfind(family, 0), 0u) << p;
        }
    }
}

// Where the scenes put each topping, from the candy, in world units.
struct Topping {
    const char* category;
    std::string folder;  // "" for the eyes, which every sweet shares
    Vec2 at;
};

class ToppingsFit : public RendererTest, protected BareStage {
protected:
    void SetUp() override {
        assets.scan(fs::path(SWEETLAB_SOURCE_DIR) / "assets", {});
        makeStage();
        makeBackend(assets, log);
    }

    ObjectId sprite(const std::string& name, const std::string& asset, Vec2 at, int order, ObjectId parent) {
        ObjectId id = stage->createObject(name, parent);
        Object* o = stage->object(id);
        o->localPosition = {at.x, at.y, 0};
        o->sprite.emplace();
        o->sprite->asset = asset;
        o->sprite->order = order;
        return id;
    }

    // Pixels of the frame that are not the background.
    int shown(const Shot& shot) {
        int n = 0;
        for (int y = 0; y < shot.s->h; ++y)
            for (int x = 0; x < shot.s->w; ++x)
                if (!near(shot.at(x, y), {250, 237, 217}, 24)) ++n;
        return n;
    }
};

// Each candy cuts its own shape out of all six pictures of a category laid on it: what is
// left is whatever of them lies outside the sweet.
TEST_P(ToppingsFit, EachToppingStaysInsideItsSweet) {
    ObjectId last;
    for (const SweetLook& look : kSweets) {
        const std::string folder = "sweets/" + std::string(look.sweet) + "/";
        const Topping toppings[] = {{"sauce", folder, {0.06f, 0.13f}},
                                    {"sprinkles", folder, {0.06f, -0.32f}},
                                    {"eyes", "decoration/", {0.16f, 0.44f}}};
        for (int candy = 1; candy <= 6; ++candy) {
            const std::string candyAsset = folder + std::string(look.candy) + std::to_string(candy);
            for (const Topping& t : toppings) {
                SCOPED_TRACE(candyAsset + " with " + t.folder + t.category);
                if (last) stage->object(last)->activeSelf = false;
                ObjectId group = last = stage->createObject("group");
                stage->object(group)->mask.emplace().holes = "cut";
                for (int i = 1; i <= 6; ++i)
                    sprite(t.category + std::to_string(i), t.folder + t.category + std::to_string(i), t.at, 2, group);
                ObjectId cut = stage->createObject("cut", group);
                sprite("candy", candyAsset, {0, 0}, 1, cut);

                Shot shot = shoot(*stage);
                ASSERT_TRUE(shot.s);
                EXPECT_LE(shown(shot), 12);
            }
        }
    }
}

// The same road shows a topping that does not fit: one a sweet's width to the side.
TEST_P(ToppingsFit, AToppingBesideTheSweetIsSeen) {
    ObjectId group = stage->createObject("group");
    stage->object(group)->mask.emplace().holes = "cut";
    sprite("sau", "sweets/jelly/sauce1", {3, 0}, 2, group);
    sprite("candy", "sweets/jelly/jelly1", {0, 0}, 1, stage->createObject("cut", group));
    Shot shot = shoot(*stage);
    ASSERT_TRUE(shot.s);
    EXPECT_GT(shown(shot), 2000);
}

INSTANTIATE_TEST_SUITE_P(Renderers, ToppingsFit, ::testing::Values("", "software"), RendererName);

}  // namespace

// The scene catalogue and what every scene carries.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "flow/scene_flow.h"
#include "flow_fixture.h"

using flow_test::GameRun;
using game::kSceneCatalogue;
using game::kStageRules;

// Equal counts plus a matching index for every name make the build list and the catalogue the same
// list in the same order. The menu and selection are also checked against their constants, which
// would otherwise go stale when a scene is inserted before them.
TEST(SceneCatalogue, BuildListHasEveryScenePlacedAsTheScriptsExpect) {
    GameRun run;
    auto& content = run.runner().content();
    ASSERT_EQ(content.sceneCount(), int(kSceneCatalogue.size()));
    for (size_t i = 0; i < kSceneCatalogue.size(); ++i)
        EXPECT_EQ(content.indexOf(kSceneCatalogue[i]), int(i)) << kSceneCatalogue[i];
    EXPECT_EQ(content.indexOf("Scene1"), game::kMainMenuIndex);
    EXPECT_EQ(content.indexOf("selection"), game::kSelectionIndex);
    // Stepping back one index must be stepping back one stage.
    for (const auto& r : kStageRules) {
        // An empty next marks the eating scene that ends a chain, so it has no following index to
        // compare. For the others, a stage at index 5 needs its next stage at 6.
        if (r.next.empty()) continue;
        EXPECT_EQ(content.indexOf(r.next), content.indexOf(r.script) + 1) << r.script;
    }
}

// What a resting scene prepares: every scene it names exists, and from the splash the
// likeliest ways lead to every scene a child plays (the rest scene comes only by the clock).
TEST(SceneCatalogue, TheScenesThatComeNextLeadThroughEveryChain) {
    // A walk over the scene graph: reached holds every scene seen so far, open those whose
    // followers are still to be visited. A scene enters open only on its first insertion into
    // reached, so loops back to the menu can't keep the walk going.
    std::set<std::string> reached{"splash"}, open{"splash"};
    while (!open.empty()) {
        // Copied, not referenced, because the erase below destroys the set's element.
        const std::string scene = *open.begin();
        open.erase(open.begin());
        for (const std::string& next : game::ScenesAfter(scene)) {
            EXPECT_NE(std::find(kSceneCatalogue.begin(), kSceneCatalogue.end(), next), kSceneCatalogue.end())
                << scene << " -> " << next;
            if (reached.insert(next).second) open.insert(next);
        }
    }
    for (std::string_view scene : kSceneCatalogue)
        EXPECT_EQ(reached.count(std::string(scene)), scene == "rest" ? 0u : 1u) << scene;
    EXPECT_EQ(game::ScenesAfter("jellydecoration"), std::vector<std::string>{"eatjelly"});
    EXPECT_TRUE(game::ScenesAfter("rest").empty());
}

TEST(SceneCatalogue, EveryStageSceneCarriesItsScriptAndTheSharedParts) {
    for (const auto& r : kStageRules) {
        SCOPED_TRACE(std::string(r.script));
        GameRun run;
        run.enter(r.script);
        run.runner().steps(2);
        ASSERT_EQ(run.scene(), r.script);
        EXPECT_NE(run.stage().findScript(r.script), nullptr);
        const stage::Object* star = run.object("star");
        ASSERT_NE(star, nullptr);
        EXPECT_TRUE(star->particles.has_value());
        EXPECT_TRUE(run.active("pause"));
        EXPECT_FALSE(run.active("pausePanel"));
        // The three checks that follow compare presence with a condition, so they fail both when a
        // script is missing where it belongs and when it turns up elsewhere. The last one depends
        // on the back rule, not on the eating scene.
        const bool eating = r.next.empty();
        EXPECT_EQ(run.stage().findScript("LastScene") != nullptr, eating);
        EXPECT_EQ(run.stage().findScript("RateUSDailouge") != nullptr, eating);
        EXPECT_EQ(run.stage().findScript("RateUs") != nullptr, r.back == game::BackRule::ToMainMenu);
        EXPECT_EQ(run.flowErrors(), flow_test::kNoErrors);
    }
}

// Small fingers: every button is at least 1.1 world units across, and clicks.
TEST(SceneCatalogue, EveryButtonIsBigEnoughAndGivesASound) {
    GameRun run;
    for (std::string_view name : kSceneCatalogue) {
        run.runner().start(run.runner().content().indexOf(name));
        for (stage::ObjectId id : run.stage().sceneObjects()) {
            const stage::Object* o = run.stage().object(id);
            if (!o->button) continue;
            SCOPED_TRACE(std::string(name) + ": " + run.stage().pathOf(id));
            ASSERT_TRUE(o->touch.has_value());
            // World scale includes the parents' scaling, and its sign is dropped because a
            // mirrored object is no smaller. The narrowest extent counts: a circle of radius 0.5
            // scaled 1.2 by 1 measures 2 * 0.5 * 1 = 1.0 and fails, while a 2 by 1 box scaled 1 by
            // 1.2 measures 1.2 and passes.
            const stage::Vec3 s = run.stage().worldScale(id);
            const float across = o->touch->shape == stage::TouchArea::Shape::Circle
                                     ? 2 * o->touch->radius * std::min(std::abs(s.x), std::abs(s.y))
                                     : std::min(o->touch->size.x * std::abs(s.x), o->touch->size.y * std::abs(s.y));
            EXPECT_GE(across, 1.1f);
            ASSERT_TRUE(o->sound.has_value());
            EXPECT_FALSE(o->sound->clip.empty());
            bool clicks = false;
            for (const auto& sc : o->scripts) clicks |= sc->className() == "ButtonSound";
            EXPECT_TRUE(clicks);
        }
    }
}

// The sound is checked one step after the press, before a short clip could have played out and
// stopped again.
TEST(SceneCatalogue, APressedButtonClicks) {
    GameRun run;
    run.enter("jelly");
    run.runner().press(run.stage().worldPosition(run.stage().find("pause")));
    run.runner().step();
    EXPECT_TRUE(run.stage().object(run.stage().find("pause"))->sound->state != stage::SoundSource::State::Stopped);
}

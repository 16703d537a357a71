// The presentation helpers in our own scenes: the touch burst in every scene, the
// music that outlives scene loads, and the splash and menu logos.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "flow_fixture.h"

using flow_test::GameRun;

namespace {

// Looks through the scene's own objects first and then the kept ones, so an object that outlived a
// load and a fresh copy of the same name both turn up in the result.
std::vector<stage::ObjectId> AllNamed(stage::Stage& st, std::string_view name) {
    std::vector<stage::ObjectId> out;
    for (auto list : {st.sceneObjects(), st.keptObjects()})
        for (stage::ObjectId id : list)
            if (st.object(id)->name == name) out.push_back(id);
    return out;
}

// An id that gives no object, or an object without a sound, counts as not playing, so the
// expectation fails instead of a null being dereferenced.
bool Playing(stage::Stage& st, stage::ObjectId id) {
    const stage::Object* o = st.object(id);
    return o && o->sound && o->sound->state == stage::SoundSource::State::Playing;
}

// Keeps just the error lines that contain the name, so a complaint about some other object in the
// same scene does not fail the test. The match is a plain substring search.
std::vector<std::string> ErrorsAbout(GameRun& run, std::string_view name) {
    std::vector<std::string> out;
    for (const auto& e : run.errors())
        if (e.find(name) != std::string::npos) out.push_back(e);
    return out;
}

}  // namespace

TEST(WidgetContent, EverySceneHasTheTouchBurstAboveEverything) {
    GameRun run;
    for (int i = 0; i < run.runner().content().sceneCount(); ++i) {
        const std::string name = run.runner().content().scene(i)->name;
        SCOPED_TRACE(name);
        // The load is only requested here and the step after it carries it out, so the burst is
        // looked up after that step, afresh for each scene.
        run.stage().requestLoad(i);
        run.runner().step();
        const stage::Object* burst = run.object("Click_Particale");
        ASSERT_NE(burst, nullptr);
        ASSERT_TRUE(burst->particles);
        // The offscreen drawing test brackets this same order with squares at 19 and 21 on the
        // same layer, so a change here has to be matched there.
        EXPECT_EQ(burst->particles->order, 20);
        EXPECT_EQ(burst->particles->layer, "Top");
        // A press on an empty corner: the burst goes there and plays.
        run.runner().press({-8.5f, -4.6f, 0});
        // The step sits between press and release so that the scripts get a frame with the pointer
        // down.
        run.runner().step();
        run.runner().release();
        const stage::Vec3 at = run.object("Click_Particale")->localPosition;
        EXPECT_NEAR(at.x, -8.5f, 1e-3);
        EXPECT_NEAR(at.y, -4.6f, 1e-3);
        // The press was made at z 0, so this shows that the burst takes x and y from the touch and
        // keeps a depth of its own.
        EXPECT_EQ(at.z, -5);
        EXPECT_TRUE(run.object("Click_Particale")->particles->playing);
    }
    EXPECT_EQ(ErrorsAbout(run, "Click_Particale"), flow_test::kNoErrors);
}

TEST(WidgetContent, TheMusicOutlivesSceneLoadsAndStaysAloneAtHome) {
    GameRun run;
    run.enter("Scene1");
    const stage::ObjectId music = run.stage().find("BGS");
    ASSERT_TRUE(music);
    EXPECT_TRUE(run.stage().object(music)->kept);
    for (const char* scene : {"selection", "jellymoulding", "jellyfreezing", "eatjelly"}) {
        SCOPED_TRACE(scene);
        run.load(scene);
        // Comparing ids rather than names proves that it is the same object, not a new one that
        // happens to be called the same.
        EXPECT_EQ(run.stage().find("BGS"), music);
        EXPECT_TRUE(Playing(run.stage(), music));
    }
    // Home from a stage scene (not the selection's back key): the kept music goes on,
    // and the menu's own copy goes.
    run.load("Scene1");
    // Comparing the whole list checks two things at once: a second copy would make it longer, and
    // a new object in place of the old one would have another id.
    EXPECT_EQ(AllNamed(run.stage(), "BGS"), std::vector<stage::ObjectId>{music});
    EXPECT_TRUE(Playing(run.stage(), music));
    EXPECT_EQ(ErrorsAbout(run, "BGS"), flow_test::kNoErrors);
}

TEST(WidgetContent, SplashLogoGrowsFromNothingThenRocks) {
    GameRun run;
    run.runner().start(0);
    run.runner().step();
    const stage::Object* logo = run.object("logo");
    EXPECT_LT(logo->localScale.x, 0.05f);
    run.runner().runFor(1.15);
    EXPECT_NEAR(logo->localScale.x, 1, 1e-3);
    EXPECT_NEAR(logo->localScale.y, 1, 1e-3);
    // The rocking goes between -4 and 4 degrees: it is at one end once the logo has its full size,
    // and at the other 1.4 seconds later.
    EXPECT_NEAR(logo->localRotation.z, -4, 0.1);
    run.runner().runFor(1.4);
    EXPECT_NEAR(logo->localRotation.z, 4, 0.3);
    EXPECT_EQ(ErrorsAbout(run, "logo"), flow_test::kNoErrors);
}

TEST(WidgetContent, MenuLogoDropsInOnTheFirstMenuOfTheRunOnly) {
    GameRun run;
    // Where the menu places its logo; the drop ends there.
    stage::Vec3 rest;
    for (const stage::ObjectDef& d : run.runner().content().scene("Scene1")->objects)
        if (d.name == "logo") rest = d.position;
    // Guards the lookup above: without a resting place above the middle, the comparisons below
    // would say little about the drop.
    ASSERT_GT(rest.y, 0);
    // Finds the logo by name at each call, because the loads below replace the menu's objects and
    // an id taken earlier would be out of date.
    auto logoAt = [&] { return run.stage().worldPosition(run.stage().find("logo")); };
    run.enter("Scene1");
    EXPECT_GT(logoAt().y, 7);  // starts from above the screen
    EXPECT_NEAR(logoAt().x, rest.x, 1e-3f);
    run.runner().runFor(1.3);
    EXPECT_NEAR(logoAt().y, rest.y, 0.15f);
    run.load("selection");
    run.load("Scene1");
    // On the way back the logo must be in place at once, within 0.001 instead of the 0.15 allowed
    // after the drop. The same check 1.3 seconds later catches a drop that starts late.
    EXPECT_NEAR(logoAt().y, rest.y, 1e-3f);
    run.runner().runFor(1.3);
    EXPECT_NEAR(logoAt().y, rest.y, 1e-3f);
}

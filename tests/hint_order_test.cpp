// A hint finger points into the scene: every panel that opens over the scene (the pause
// panel, the rate prompt and call-out) covers it, in every scene of the build list.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

#include "flow_fixture.h"

namespace {

using flow_test::GameRun;

TEST(HintOrder, EveryPanelDrawsOverEveryHintFinger) {
    GameRun run;
    run.services().screen = {1024, 768};
    run.enter("Scene1");
    const int scenes = run.runner().content().sceneCount();
    int compared = 0;
    for (int i = 0; i < scenes; ++i) {
        const std::string name = run.runner().content().scene(i)->name;
        SCOPED_TRACE(name);
        run.load(name);
        stage::Stage& st = run.stage();
        auto rankOf = [&](stage::ObjectId id) {
            const stage::Object* o = st.object(id);
            return std::pair{st.layerRank(o->sprite->layer), o->sprite->order};
        };
        for (const char* panel : {"pausePanel/dim", "rateUs/panel/dim", "rateCall/callOut"}) {
            const stage::ObjectId p = st.findPath(panel);
            if (!p || !st.object(p)->sprite) continue;
            for (const stage::ObjectId id : st.sceneObjects()) {
                const stage::Object* o = st.object(id);
                const std::string& n = o->name;
                if (!o->sprite || !(n == "f1" || n == "f2" || n == "f3")) continue;
                EXPECT_LT(rankOf(id), rankOf(p)) << n << " under " << panel;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 20) << "the fingers and panels were not found";
}

// The pause panel holds the scene: nothing of the scene (a call-out offered while it is
// open among them) may stand over its dim. Only the rate prompt, which the back key opens
// over everything, is left out.
TEST(PanelOrder, ThePausePanelCoversEverythingTheSceneDraws) {
    GameRun run;
    run.services().screen = {1024, 768};
    run.enter("Scene1");
    const int scenes = run.runner().content().sceneCount();
    int checked = 0;
    for (int i = 0; i < scenes; ++i) {
        const std::string name = run.runner().content().scene(i)->name;
        run.load(name);
        stage::Stage& st = run.stage();
        const stage::ObjectId dim = st.findPath("pausePanel/dim");
        if (!dim) continue;
        SCOPED_TRACE(name);
        const stage::Object* d = st.object(dim);
        const std::pair dimRank{st.layerRank(d->sprite->layer), d->sprite->order};
        for (const stage::ObjectId id : st.sceneObjects()) {
            const stage::Object* o = st.object(id);
            const std::string path = st.pathOf(id);
            if (!o->sprite || path.starts_with("pausePanel") || path.starts_with("rateUs")) continue;
            EXPECT_LT(std::pair(st.layerRank(o->sprite->layer), o->sprite->order), dimRank) << path;
        }
        ++checked;
    }
    EXPECT_GE(checked, 15) << "the stage scenes were not found";
}

}  // namespace

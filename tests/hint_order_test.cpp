// A hint finger points into the scene: every panel that opens over the scene (the pause
// panel, the rate prompt and call-out) covers it, in every scene of the build list.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

#include "flow_fixture.h"

namespace {

using flow_test::GameRun;

// Loads every scene of the build list in turn on a 4:3 tablet and hands it to `check`.
template <class F>
void EveryScene(F check) {
    GameRun run;
    run.services().screen = {1024, 768};
    run.enter("Scene1");
    for (int i = 0; i < run.runner().content().sceneCount(); ++i) {
        const std::string name = run.runner().content().scene(i)->name;
        SCOPED_TRACE(name);
        run.load(name);
        check(run.stage());
    }
}

TEST(HintOrder, EveryPanelDrawsOverEveryHintFinger) {
    int compared = 0;
    EveryScene([&](stage::Stage& st) {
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
    });
    EXPECT_GT(compared, 20) << "the fingers and panels were not found";
}

// The pause panel holds the scene: nothing of the scene (a call-out offered while it is
// open among them) may stand over its dim. Only the rate prompt, which the back key opens
// over everything, is left out.
TEST(PanelOrder, ThePausePanelCoversEverythingTheSceneDraws) {
    int checked = 0;
    EveryScene([&](stage::Stage& st) {
        const stage::ObjectId dim = st.findPath("pausePanel/dim");
        if (!dim) return;
        const stage::Object* d = st.object(dim);
        const std::pair dimRank{st.layerRank(d->sprite->layer), d->sprite->order};
        for (const stage::ObjectId id : st.sceneObjects()) {
            const stage::Object* o = st.object(id);
            const std::string path = st.pathOf(id);
            if (!o->sprite || path.starts_with("pausePanel") || path.starts_with("rateUs")) continue;
            EXPECT_LT(std::pair(st.layerRank(o->sprite->layer), o->sprite->order), dimRank) << path;
        }
        ++checked;
    });
    EXPECT_GE(checked, 15) << "the stage scenes were not found";
}

}  // namespace

// The sweet selection: the jumps, the music, and a tap starting a chain.
#include "flow_fixture.h"

using flow_test::GameRun;

namespace {

// Logs each time its object is switched on, standing in for the interstitial trigger.
class EnableProbe : public stage::Script {
public:
    void OnEnable() override { Log("probe: " + stage().object(object())->name + " on"); }
};
void AddProbe(stage::ScriptRegistry& r) { r.add<EnableProbe>("EnableProbe"); }

}  // namespace

TEST(Selection, SweetsJumpIntoPlaceAndTheMusicQuietens) {
    GameRun run;
    run.enter("selection");
    EXPECT_FLOAT_EQ(run.object("BGS")->sound->volume, 0.6f);
    struct End { std::string_view sweet; stage::Vec3 at; };
    const End ends[] = {{"lolli", {0, 0.48f, 0}}, {"jelly", {-3.36f, -0.88f, 0}}, {"coco", {2.95f, -0.82f, 0}}};
    run.runner().runFor(3.1);
    for (const End& e : ends) {
        const stage::Vec3 p = run.runner().position(e.sweet);
        EXPECT_NEAR(p.x, e.at.x, 1e-3) << e.sweet;
        EXPECT_NEAR(p.y, e.at.y, 1e-3) << e.sweet;
    }
    EXPECT_EQ(run.errors(), flow_test::kNoErrors);
}

TEST(Selection, ATapSwitchesTheTriggerOnOnceAndStartsThatChain) {
    struct Case { std::string_view sweet, chain; double after; };
    const Case cases[] = {
        {"jelly", "jelly", 3.1},
        {"lolli", "lollipop", 3.1},
        {"coco", "chocolate", 3.1},
        {"lolli", "lollipop", 1.0},  // still in the air
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sweet) + " after " + std::to_string(c.after));
        GameRun run(nullptr, AddProbe);
        run.enter("selection");
        run.stage().addScript(run.stage().findAny("ads_call"), "EnableProbe");
        run.runner().runFor(c.after);
        if (c.after < 2) run.call("selection", c.sweet), run.runner().step();
        else run.tap(c.sweet);
        EXPECT_EQ(run.scene(), c.chain);
        EXPECT_EQ(run.runner().log().count("probe: ads_call on"), 1u);
        // The music keeps the selection's volume into the chain.
        EXPECT_FLOAT_EQ(run.object("BGS")->sound->volume, 0.6f);
    }
}

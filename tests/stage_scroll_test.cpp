// Scroll areas under a finger: a swipe scrolls and never taps, a still finger taps, the
// content coasts and springs back inside its ends, and only what lies in the view can be
// hit or counts as drawn.
#include <cmath>

#include "stage/record/dump.h"
#include "stage/touch/scroll.h"
#include "support/support.h"

using namespace stage;
using namespace testing_support;

namespace {

class Picker : public Script {
public:
    void pick(const std::string& item) { Note("pick " + item); }
    static void Describe(ScriptClass<Picker>& c) { c.op("pick", &Picker::pick); }
};

// A panel 2 wide and 4 high at the origin, onto a column of eight items 1.2 apart: the
// first two show at the top position, the last at the bottom one.
class ScrollTest : public StageTest {
protected:
    void registerScripts(ScriptRegistry& r) override { r.add<Picker>("Picker"); }

    void SetUp() override {
        std::vector<Def> items;
        for (int i = 0; i < 8; ++i)
            items.push_back(Def("item" + std::to_string(i))
                                .at(0, 1.4f - 1.2f * float(i))
                                .sprite("box")
                                .touch(1, 1)
                                .button("pick", "picker", "item" + std::to_string(i)));
        Def panel("P", std::move(items));
        panel.def.scroll = ScrollArea{{2, 9.6f}, {2, 4}};
        addScene("a", {Def("picker").script("Picker"), panel,
                       Def("cover").at(1.2f, 0).sprite("box", "UI").touch(1, 1)});
        runner().start(0);
        runner().step();
        Journal().clear();
    }

    ScrollArea& area() { return *obj("P")->scroll; }
    float vertical() { return area().vertical; }
    Vec3 at(const char* name) { return stage().worldPosition(find(name)); }
    // Finger down at `from`, moved to `to` in `frames` even steps, then lifted.
    void swipe(Vec3 from, Vec3 to, int frames) {
        runner().press(from);
        runner().step();
        for (int f = 1; f <= frames; ++f) {
            const float t = float(f) / float(frames);
            runner().move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, 0});
            runner().step();
        }
        runner().release();
        runner().step();
    }
    // Steps until the area lies still (or ten seconds went by).
    void settle() {
        for (int i = 0; i < 600 && ScrollMoving(area()); ++i) runner().step();
    }
};

TEST_F(ScrollTest, ItemsStandWhereThePositionMovesThem) {
    EXPECT_FLOAT_EQ(at("item0").y, 1.4f);
    Ops(&stage()).SetScrollPosition("P", 0, 0);  // the bottom: the content rose by 9.6 - 4
    EXPECT_FLOAT_EQ(at("item0").y, 1.4f + 5.6f);
    EXPECT_NEAR(at("item7").y, 1.4f - 8.4f + 5.6f, 1e-5f);
    // Put somewhere in world terms, an item stays there whatever the area shows.
    stage().setWorldPosition(find("item3"), {0.5f, -1, 0});
    EXPECT_NEAR(at("item3").y, -1, 1e-5f);
    Ops(&stage()).SetScrollPosition("P", 0, 2);  // clamped to the ends
    EXPECT_FLOAT_EQ(vertical(), 1);
    EXPECT_NEAR(at("item3").y, -1 - 5.6f, 1e-5f);
}

TEST_F(ScrollTest, AStillFingerTapsAndASwipeOnlyScrolls) {
    struct Case {
        const char* what;
        Vec3 to;
        bool taps;
    };
    const Case cases[] = {
        {"no move", {0, 1.4f, 0}, true},
        {"inside the slop", {0.05f, 1.4f + 0.08f, 0}, true},
        {"up past the slop", {0, 1.4f + 0.3f, 0}, false},
        {"sideways past the slop, where nothing scrolls", {0.3f, 1.4f, 0}, false},
        {"away and back over the item", {0, 1.4f, 0}, false},  // through 2.4 first, below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ops(&stage()).SetScrollPosition("P", 0, 1);
        Journal().clear();
        runner().press({0, 1.4f, 0});
        runner().step();
        if (std::string(c.what).starts_with("away")) {
            runner().move({0, 2.4f, 0});
            runner().step();
        }
        runner().move(c.to);
        runner().step();
        runner().release();
        runner().step();
        EXPECT_EQ(Noted("pick item0"), c.taps);
    }
    // A swipe that starts on an item scrolls the panel under it.
    Ops(&stage()).SetScrollPosition("P", 0, 1);
    Journal().clear();
    swipe({0, 1.4f, 0}, {0, 3.4f, 0}, 6);
    EXPECT_TRUE(Journal().empty());
    EXPECT_LT(vertical(), 1);
}

TEST_F(ScrollTest, ContentFollowsTheFingerThenCoastsAndRestsInsideItsEnds) {
    runner().press({0, -1, 0});
    runner().step();
    runner().move({0, 0.5f, 0});  // past the slop: the drag counts from here
    runner().step();
    runner().move({0, 1.5f, 0});
    runner().step();
    EXPECT_NEAR(vertical(), 1 - 1 / 5.6f, 1e-4f);  // one unit of the 5.6 it can travel
    // A quick flick goes on after the finger lets go, slower and slower.
    runner().move({0, 2.5f, 0});
    runner().step();
    runner().release();
    runner().step();
    const float released = vertical(), speed = area().velocity.y;
    ASSERT_LT(speed, 0);
    runner().steps(10);
    const float later = vertical();
    EXPECT_LT(later, released);
    EXPECT_LT(std::fabs(area().velocity.y), std::fabs(speed));  // slower and slower
    settle();
    // This flick was hard enough to run past the bottom: it comes back to rest on it.
    EXPECT_LT(later, 0);
    EXPECT_FALSE(ScrollMoving(area()));
    EXPECT_EQ(vertical(), 0);
}

TEST_F(ScrollTest, PastAnEndTheContentLagsTheFingerAndSpringsBack) {
    // At the top, pulled down by three units: only part of the way, and no further than the view.
    runner().press({0, 1, 0});
    runner().step();
    runner().move({0, 0.8f, 0});
    runner().step();
    runner().move({0, -2.2f, 0});
    runner().steps(5);  // held still: no flick at release
    const float shownPast = (vertical() - 1) * 5.6f;
    EXPECT_GT(shownPast, 0.3f);
    EXPECT_LT(shownPast, 3.0f);
    EXPECT_GT(at("item0").y, 1.4f - 3.0f);
    EXPECT_LT(at("item0").y, 1.4f - 0.3f);
    runner().release();
    settle();
    EXPECT_EQ(vertical(), 1);
    EXPECT_FLOAT_EQ(at("item0").y, 1.4f);
    EXPECT_FALSE(stage().busy());
}

TEST_F(ScrollTest, AFingerThatStopsACoastingPanelDoesNotTap) {
    swipe({0, -1.5f, 0}, {0, 1.5f, 0}, 3);
    ASSERT_TRUE(ScrollMoving(area()));
    // The item nearest the middle: the press stops the panel before it moves again.
    std::string nearest;
    for (int i = 0; i < 8; ++i) {
        const std::string name = "item" + std::to_string(i);
        if (nearest.empty() || std::fabs(at(name.c_str()).y) < std::fabs(at(nearest.c_str()).y))
            nearest = name;
    }
    const Vec3 centre = at(nearest.c_str());
    runner().tap(centre);
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(ScrollMoving(area()));
    EXPECT_EQ(at(nearest.c_str()).y, centre.y);
    // Now it lies still, the same tap picks.
    runner().tap(centre);
    EXPECT_TRUE(Noted("pick " + nearest));
}

TEST_F(ScrollTest, OnlyWhatLiesInTheViewIsHitAndDrawn) {
    // item3 stands at -2.2, below the view (which ends at -2): neither tapped nor drawn.
    runner().tap(Vec3{0, -2.1f, 0});
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(ScrolledOutOfView(stage(), find("item4")));
    EXPECT_FALSE(ScrolledOutOfView(stage(), find("item3")));  // its top edge shows
    runner().tap(Vec3{0, -1.9f, 0});
    EXPECT_TRUE(Noted("pick item3"));
    const std::string dump = DumpState(stage());
    auto drawnOf = [&](const std::string& name) {
        const size_t at = dump.find("\"name\":\"" + name + "\"");
        return dump.substr(dump.find("\"drawn\":", at), 13);
    };
    EXPECT_EQ(drawnOf("item0"), "\"drawn\":true,");
    EXPECT_EQ(drawnOf("item5"), "\"drawn\":false");
    EXPECT_NE(dump.find(R"("buttonCall":{"operation":"pick","target":"picker","argument":"item5"})"),
              std::string::npos);
    EXPECT_NE(dump.find(R"("name":"picker")"), std::string::npos);
    EXPECT_NE(dump.find(R"("buttonCall":null)"), std::string::npos);
    EXPECT_NE(dump.find(R"("scroll":{"horizontal":0,"vertical":1})"), std::string::npos);
}

TEST_F(ScrollTest, TheWheelScrollsTheAreaUnderThePointerWithinItsEnds) {
    InputFrame in;
    in.pointer = stage().worldToScreen({0, 0, 0});
    in.wheel = -2;  // towards the user: what lies below
    stage().setInput(in);
    stage().step(Runner::kStep);
    EXPECT_NEAR(vertical(), 1 - 2 * ScrollFinger::kWheelStep / 5.6f, 1e-5f);
    in.wheel = 30;
    stage().setInput(in);
    stage().step(Runner::kStep);
    EXPECT_EQ(vertical(), 1);
    // Not over the panel, or over something drawn on top of it: nothing moves.
    for (Vec3 p : {Vec3{-3, 0, 0}, Vec3{0.85f, 0, 0}}) {  // "cover" reaches into the view's edge
        in.pointer = stage().worldToScreen(p);
        in.wheel = -3;
        stage().setInput(in);
        stage().step(Runner::kStep);
        EXPECT_EQ(vertical(), 1);
    }
}

TEST_F(ScrollTest, APanelThatOpensMidSwipeTakesTheFinger) {
    runner().press({0, -1, 0});
    runner().step();
    runner().move({0, 0, 0});
    runner().step();
    runner().move({0, 0.5f, 0});
    runner().step();
    const float before = vertical();
    ASSERT_LT(before, 1);
    obj("cover")->blockTouches = true;  // drawn over the panel, it now takes every touch
    runner().move({0, 1.5f, 0});
    runner().step();
    EXPECT_EQ(vertical(), before);
    runner().release();
    runner().step();
    EXPECT_FALSE(area().held);
}

TEST_F(ScrollTest, AnObjectWithoutAScrollAreaIsAContentError) {
    Ops(&stage()).SetScrollPosition("picker", 0, 0);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("\"picker\" has no scroll area for SetScrollPosition"), std::string::npos);
}

}  // namespace

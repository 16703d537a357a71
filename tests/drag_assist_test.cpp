// Assist mode on the real scenes: a tap on each dragged object plays its drag for the
// child (the whisk stirs, the piping bag pours, the stick slides in, the sweet goes into
// the fridge) through the drag rules, and the scene goes on as after a child's drag.
// With the setting off the same taps leave the scene where it was.
#include "drag/drag.h"

#include "flow_fixture.h"

namespace {

// One tap, once its hint finger shows (or its button is on).
struct AssistTap {
    std::string_view object, shownBy;
};
struct AssistRow {
    std::string_view scene;
    std::vector<AssistTap> taps;
    std::string_view nextScene;
    double within;  // seconds after the last tap
};

const AssistRow kAssistRows[] = {
    {"jelly", {{"water", ""}, {"suger", ""}, {"powder", ""}, {"mixer2", "f2"}}, "jellymoulding", 12},
    {"lollipop", {{"water", ""}, {"suger", ""}, {"syrup", ""}, {"mixer", "f2"}}, "moulding", 12},
    {"chocolate", {{"water", ""}, {"suger", ""}, {"chock", ""}, {"mixer1", "f2"}}, "chocolatemoulding", 12},
    {"jellymoulding", {{"pipe2", "f1"}}, "jellyfreezing", 14},
    {"moulding", {{"pipe", "f1"}, {"s1", "f2"}}, "freezing", 6},
    {"chocolatemoulding", {{"pipe1", "f1"}}, "chocolatefreezing", 14},
    {"jellyfreezing", {{"dor1", "f1"}, {"loli2", "f2"}}, "jellydecoration", 20},
    {"freezing", {{"dor1", "f1"}, {"loli", "f3"}}, "decoration", 20},
    {"chocolatefreezing", {{"dor1", "f1"}, {"loli1", "f3"}}, "chocolatedecoration", 20},
};

class Assisted : public flow_test::ScenePlay {
public:
    Assisted(std::string_view scene, bool assist) {
        run.enter("Scene1");
        run.settings().setInt(game::kAssistSetting, assist ? 1 : 0);
        run.load(scene);
    }
    // Steps until the object can be tapped: its hint is shown, or its button is on.
    bool ready(const AssistTap& t, double within = 20) {
        const double until = stage().time() + within;
        while (stage().time() < until) {
            const stage::Object* o = obj(t.object);
            if (o && !ops().IsArriving(t.object) &&
                (t.shownBy.empty() ? o->button && o->button->on : ops().IsSpriteShown(t.shownBy)))
                return true;
            runner().step();
        }
        return false;
    }
    bool reaches(std::string_view scene, double within) {
        const double until = stage().time() + within;
        while (stage().time() < until && run.scene() != scene) runner().step();
        return run.scene() == scene;
    }
};

TEST(AssistMode, ATapPlaysTheDragOfEveryDraggedObject) {
    for (const AssistRow& row : kAssistRows) {
        SCOPED_TRACE(row.scene);
        Assisted a(row.scene, true);
        for (const AssistTap& t : row.taps) {
            SCOPED_TRACE(t.object);
            ASSERT_TRUE(a.ready(t));
            a.runner().tap(a.centre(t.object));
        }
        EXPECT_TRUE(a.reaches(row.nextScene, row.within)) << "still in " << a.run.scene();
        EXPECT_EQ(a.run.errors(), flow_test::kNoErrors);
    }
}

// Off (the default), a tap on a dragged object is a press too short to do anything: it
// stays where it stood and the scene waits.
TEST(AssistMode, OffATapOnADraggedObjectDoesNothing) {
    for (const AssistRow& row : kAssistRows) {
        SCOPED_TRACE(row.scene);
        Assisted a(row.scene, false);
        for (const AssistTap& t : row.taps) {
            ASSERT_TRUE(a.ready(t));
            const stage::Object* o = a.obj(t.object);
            const bool dragged = !o->button;
            const stage::Vec3 before = a.runner().position(t.object);
            a.runner().tap(a.centre(t.object));
            if (!dragged) continue;  // the buttons on the way do their own work
            EXPECT_FALSE(a.reaches(row.nextScene, row.within));
            const stage::Vec3 after = a.runner().position(t.object);
            EXPECT_NEAR(after.x, before.x, 1e-3f);
            EXPECT_NEAR(after.y, before.y, 1e-3f);
            break;
        }
    }
}

}  // namespace

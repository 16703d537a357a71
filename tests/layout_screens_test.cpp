// Every scene of the build list on every screen shape from a 4:3 tablet to a 21:9 phone:
// each button a child can press stands wholly on the screen, and a button that is not on
// the narrowest screen is either kept to an edge or parked off every screen, so no shape
// shows half a button or one that waits to come in.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "flow_fixture.h"
#include "stage/touch/scroll.h"
#include "stage/store/settings.h"

namespace {

using flow_test::GameRun;

struct Shape {
    const char* name;
    stage::Vec2 pixels;
};
const Shape kShapes[] = {
    {"Tablet4x3", {1024, 768}},  {"Tablet16x10", {1280, 800}}, {"Phone16x9", {1280, 720}},
    {"Phone20x9", {2400, 1080}}, {"Phone21x9", {2520, 1080}},
};

stage::Rect screenOf(stage::Vec2 pixels) {
    const float halfW = stage::Stage::kCameraHalfHeight * pixels.x / pixels.y;
    return {-halfW, -stage::Stage::kCameraHalfHeight, halfW, stage::Stage::kCameraHalfHeight};
}
const stage::Rect kNarrowest = screenOf({4, 3});
const stage::Rect kWidest = screenOf({21, 9});

bool inside(const stage::Rect& r, const stage::Rect& screen) {
    constexpr float e = 1e-4f;
    return r.minX >= screen.minX - e && r.maxX <= screen.maxX + e && r.minY >= screen.minY - e &&
           r.maxY <= screen.maxY + e;
}
bool outside(const stage::Rect& r, const stage::Rect& screen) {
    return r.maxX <= screen.minX || r.minX >= screen.maxX || r.maxY <= screen.minY || r.minY >= screen.maxY;
}
std::string text(const stage::Rect& r) {
    std::ostringstream s;
    s << "[" << r.minX << ", " << r.minY << ", " << r.maxX << ", " << r.maxY << "]";
    return s.str();
}

// What a finger can hit and what the eye sees of a button: its touch area and picture.
stage::Rect buttonBox(const stage::Stage& st, const stage::Object& o) {
    stage::Rect r{1e30f, 1e30f, -1e30f, -1e30f};
    auto grow = [&](float x, float y) {
        r.minX = std::min(r.minX, x), r.maxX = std::max(r.maxX, x);
        r.minY = std::min(r.minY, y), r.maxY = std::max(r.maxY, y);
    };
    if (st.spriteSize(o)) {
        const stage::Rect b = st.spriteBounds(o.id);
        grow(b.minX, b.minY), grow(b.maxX, b.maxY);
    }
    if (o.touch) {
        const stage::Vec3 p = st.worldPosition(o.id), s = st.worldScale(o.id);
        const bool circle = o.touch->shape == stage::TouchArea::Shape::Circle;
        const float hw = (circle ? o.touch->radius : o.touch->size.x / 2) * std::fabs(s.x);
        const float hh = (circle ? o.touch->radius : o.touch->size.y / 2) * std::fabs(s.y);
        const float cx = p.x + o.touch->offset.x * s.x, cy = p.y + o.touch->offset.y * s.y;
        grow(cx - hw, cy - hh), grow(cx + hw, cy + hh);
    }
    if (r.minX > r.maxX) grow(st.worldPosition(o.id).x, st.worldPosition(o.id).y);
    // In a scroll area only what lies in its view can be seen and hit.
    if (const auto clip = stage::ScrollClip(st, o.id))
        r = {std::max(r.minX, clip->minX), std::max(r.minY, clip->minY), std::min(r.maxX, clip->maxX),
             std::min(r.maxY, clip->maxY)};
    return r;
}

// Kept to an edge itself, or riding on something that is (a call-out's buttons).
bool atAnEdge(const stage::Stage& st, const stage::Object* o) {
    for (; o; o = st.object(o->parent))
        if (o->anchor) return true;
    return false;
}

struct Seen {
    stage::ObjectId id;
    stage::Vec3 at;
};

class ScreenWalk : public ::testing::TestWithParam<Shape> {
protected:
    // Buttons still flying in (they moved over the last frame) are checked once they land.
    void checkButtons(GameRun& run, const std::string& scene, double time) {
        stage::Stage& st = run.stage();
        std::vector<Seen> before;
        for (stage::ObjectId id : st.sceneObjects())
            if (st.object(id)->button) before.push_back({id, st.worldPosition(id)});
        run.runner().step();
        if (st.sceneName() != scene) return;
        const stage::Rect screen = screenOf(GetParam().pixels);
        for (const Seen& s : before) {
            const stage::Object* o = st.object(s.id);
            if (!o || !st.activeInHierarchy(s.id)) continue;
            const stage::Vec3 now = st.worldPosition(s.id);
            if (now.x != s.at.x || now.y != s.at.y) continue;
            if (stage::ScrolledOutOfView(st, s.id)) continue;  // scrolled away inside its panel
            const stage::Rect box = buttonBox(st, *o);
            const std::string where =
                scene + " at " + std::to_string(time) + " s: " + st.pathOf(s.id) + " " + text(box);
            // One still waiting to come in (below the screen, beyond its side) is off every screen.
            if (o->button->on)
                EXPECT_TRUE(inside(box, screen) || outside(box, kWidest))
                    << where << " is not wholly on the screen";
            // Waiting or done: on the narrowest screen, at an edge, or off every screen.
            if (!atAnEdge(st, o))
                EXPECT_TRUE(inside(box, kNarrowest) || outside(box, kWidest))
                    << where << " neither fits a 4:3 screen nor stands off a 21:9 one";
        }
        ++checks;
    }
    int checks = 0;
};

TEST_P(ScreenWalk, EveryButtonOfEverySceneIsWhollyOnTheScreen) {
    const int scenes = GameRun().runner().content().sceneCount();
    ASSERT_EQ(scenes, 19);
    for (int i = 0; i < scenes; ++i) {
        stage::MemorySettings settings;
        settings.setInt("ratecount", 1);  // the eating scenes offer their rate call-out
        GameRun run(&settings);
        run.services().screen = GetParam().pixels;
        const std::string scene = run.runner().content().scene(i)->name;
        SCOPED_TRACE(scene);
        if (scene == "splash")
            run.runner().start(0), run.runner().step();
        else
            run.enter(scene);
        checks = 0;
        for (double t = 0.5; t <= 8 && run.stage().sceneName() == scene; t += 0.5) {
            run.runner().runFor(0.5 - stage::Runner::kStep);
            checkButtons(run, scene, t);
        }
        EXPECT_GT(checks, 0) << "the scene left before it was looked at";
        // The pause panel's buttons too, where the scene has one.
        const stage::ObjectId pause = run.stage().find("pause");
        if (run.stage().sceneName() == scene && pause && run.stage().object(pause)->button) {
            run.tap("pause");
            run.runner().runFor(1);
            checkButtons(run, scene, 9);
            EXPECT_TRUE(run.active("pausePanel"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenWalk, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

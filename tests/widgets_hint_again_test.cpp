// Hints that come back, in every scene that waits for a child: once the finger has gone
// and nothing is touched for five seconds while the step is still to do, it shows again;
// the next touch puts it away, and once the step is done it stays away.
#include <cmath>
#include <functional>
#include <string>

#include "flow_fixture.h"

using flow_test::ScenePlay;
using stage::Vec3;

namespace {

constexpr double kQuiet = 5;

struct Waiting {
    const char* scene;
    const char* finger;
    std::function<void(ScenePlay&)> leave;  // the child did something, and the finger went
    std::function<void(ScenePlay&)> finish;  // the step the finger shows is done
};

bool Shown(ScenePlay& p, const char* finger) {
    const stage::Object* o = p.obj(finger);
    return o && o->sprite->drawn && o->sprite->alpha > 0.05f;
}

// A short drag of an object that does not bring it where it goes.
void Nudge(ScenePlay& p, const char* name) {
    const Vec3 at = p.centre(name);
    p.runner().press(at);
    p.runner().step();
    p.runner().move({at.x + 0.6f, at.y + 0.3f, 0});
    p.runner().steps(3);
    p.runner().release();
    p.runner().step();
}

// The pipe held over its mould until it is full.
void Pour(ScenePlay& p, const char* pipe) {
    const Vec3 grip = p.centre(pipe), tip = p.runner().position(pipe), mould = p.centre("candy");
    p.runner().press(grip);
    p.runner().step();
    p.runner().move({mould.x + grip.x - tip.x, mould.y + grip.y - tip.y, 0});
    p.runner().runFor(9.5);
    p.runner().release();
    p.runner().step();
}

void DragOnto(ScenePlay& p, const char* what, const char* onto) {
    p.runner().press(p.centre(what));
    p.runner().step();
    p.runner().move(p.centre(onto));
    p.runner().steps(40);
    p.runner().release();
    p.runner().step();
}

void Decorate(ScenePlay& p, const char* scene) {
    stage::Script* s = p.stage().findScript(scene);
    const std::pair<const char*, std::string> picks[] = {{"eye_cg", "decoration/eyes1"},
                                                         {"loli_cg", std::string("decoration/") +
                                                                         (std::string(scene) == "decoration" ? "lolly1"
                                                                          : std::string(scene) == "jellydecoration"
                                                                              ? "jelly1"
                                                                              : "choco1")},
                                                         {"sprinkle_cg", "decoration/sprinkles1"},
                                                         {"souce_cg", "decoration/sauce1"}};
    for (const auto& [op, picture] : picks) p.stage().invoke(*s, op, &picture);
    p.runner().runFor(2);  // the arrow comes in
}

void OpenTheDoor(ScenePlay& p) {
    p.runner().runFor(2);
    p.runner().tap(p.centre("dor1"));
    p.runner().step();
}

std::vector<Waiting> Scenes() {
    std::vector<Waiting> w;
    for (auto [scene, pipe] : {std::pair{"moulding", "pipe"}, {"jellymoulding", "pipe2"}, {"chocolatemoulding", "pipe1"}})
        w.push_back({scene, "f1", [pipe](ScenePlay& p) { p.runner().runFor(1.5); Nudge(p, pipe); },
                     [pipe](ScenePlay& p) { Pour(p, pipe); }});
    w.push_back({"moulding", "f2",
                 [](ScenePlay& p) {
                     p.runner().runFor(1.5);
                     Pour(p, "pipe");
                     p.runner().runFor(2);  // the stick slides in with its finger
                     Nudge(p, "s1");
                 },
                 [](ScenePlay& p) { DragOnto(p, "s1", "stick"); }});
    for (auto [scene, sweet, finger] : {std::tuple{"freezing", "loli", "f3"}, {"jellyfreezing", "loli2", "f2"},
                                        {"chocolatefreezing", "loli1", "f3"}})
        w.push_back({scene, finger, [sweet](ScenePlay& p) { OpenTheDoor(p); Nudge(p, sweet); },
                     [sweet](ScenePlay& p) { DragOnto(p, sweet, "frig"); }});
    for (const char* scene : {"decoration", "jellydecoration", "chocolatedecoration"})
        w.push_back({scene, "f1", [](ScenePlay& p) { p.runner().runFor(8.2); },  // its first showing is over
                     [scene](ScenePlay& p) { Decorate(p, scene); }});
    for (const char* scene : {"eatcandy", "eatjelly", "eatchocolate"})
        w.push_back({scene, "f1", [](ScenePlay&) {},
                     [](ScenePlay& p) {
                         p.runner().tap(Vec3{0.5f, 1.0f, 0});
                         p.runner().step();
                     }});
    return w;
}

TEST(HintAgain, AFingerComesBackAfterAQuietWhileUntilItsStepIsDone) {
    for (const Waiting& w : Scenes()) {
        SCOPED_TRACE(std::string(w.scene) + " " + w.finger);
        ScenePlay p;
        p.run.enter(w.scene);
        w.leave(p);
        EXPECT_FALSE(Shown(p, w.finger)) << "the child's touch put it away";
        p.runner().runFor(kQuiet - 1);
        EXPECT_FALSE(Shown(p, w.finger)) << "not before a quiet while";
        p.runner().runFor(1.5);
        EXPECT_TRUE(Shown(p, w.finger)) << "back after a quiet while";
        p.runner().tap(Vec3{0, -4.6f, 0});  // anywhere the scene has nothing
        p.runner().step();
        EXPECT_FALSE(Shown(p, w.finger)) << "a touch puts it away again";
        w.finish(p);
        // Done, it stays away for as long as its scene lasts (a moulding goes on by itself).
        bool back = false;
        for (int i = 0; i < 2 * kQuiet * 60 && !back && p.run.scene() == w.scene; ++i) {
            p.runner().step();
            back = p.run.scene() == w.scene && Shown(p, w.finger);
        }
        EXPECT_FALSE(back) << "back after its step was done";
        EXPECT_EQ(p.run.errors(), flow_test::kNoErrors);
    }
}

// Once the arrow is in and the child waits, a finger shows it.
TEST(HintAgain, TheArrowGetsAFingerWhenTheChildWaits) {
    for (const char* scene : {"decoration", "jellydecoration", "chocolatedecoration"}) {
        SCOPED_TRACE(scene);
        ScenePlay p;
        p.run.enter(scene);
        p.runner().runFor(2 * kQuiet);
        EXPECT_FALSE(Shown(p, "f4")) << "no arrow yet";
        p.runner().tap(Vec3{0, -4.6f, 0});  // the child's last pick
        Decorate(p, scene);
        EXPECT_FALSE(Shown(p, "f4")) << "the child has just touched";
        p.runner().runFor(kQuiet - 1.5);
        EXPECT_TRUE(Shown(p, "f4"));
        const stage::Rect arrow = p.stage().spriteBounds(p.stage().find("next"));
        const Vec3 at = p.runner().position("f4");
        EXPECT_LT(std::hypot(at.x - (arrow.minX + arrow.maxX) / 2, at.y - (arrow.minY + arrow.maxY) / 2), 2.5f)
            << "beside the arrow";
    }
}

}  // namespace

// Touch for small fingers: a tap counts on a button that moved under a still finger, on
// one still on its way in (given once it is switched on), and on things drawn smaller
// than a fingertip; a finger that wandered off, or a thing shrunk to nothing, still not.
#include <string>
#include <vector>

#include "stage/touch/forgiving.h"
#include "support/support.h"

using namespace stage;
using namespace testing_support;

namespace {

class Tapped : public Script {
public:
    void tapped() { Note("tapped " + stage().object(object())->name); }
    static void Describe(ScriptClass<Tapped>& c) { c.op("tapped", &Tapped::tapped); }
};

class ForgivingTouch : public StageTest {
protected:
    void registerScripts(ScriptRegistry& r) override { r.add<Tapped>("Tapped"); }
    void SetUp() override {
        Journal().clear();
        auto button = [](Def d) { return d.sprite("box").button("tapped").script("Tapped"); };
        runner().start(addScene("a", {button(Def("hop")),
                                      button(Def("small").at(4, 0).touch(0.2f, 0.2f)),
                                      button(Def("tiny").at(-4, 0).scaled(0.3f)),
                                      button(Def("gone").at(0, -3).scaled(0.01f)),
                                      button(Def("coming").at(4, 3))}));
        runner().step();
    }
    std::vector<std::string> taps() { return Journal(); }
    void tapOn(Vec3 p) {
        runner().tap(p);
        runner().step();
    }
};

// What lands where, on buttons that stand still or move under a still finger.
TEST_F(ForgivingTouch, ATapLandsOnWhatTheFingerMeant) {
    struct Case {
        const char* what;
        Vec3 down, up;
        Vec3 hopTo;  // where "hop" is put while the finger is down (its own place: stays)
        const char* expect;
    };
    const Case cases[] = {
        {"the button hops away under a still finger", {0, 0, 0}, {0.1f, 0, 0}, {0, 2.5f, 0}, "tapped hop"},
        {"the finger follows the hopping button", {0, 0, 0}, {0, 2.5f, 0}, {0, 2.5f, 0}, "tapped hop"},
        {"the finger wanders off a still button", {0, 0, 0}, {0, 2.5f, 0}, {0, 0, 0}, nullptr},
        {"beside a touch area smaller than a fingertip", {4.45f, 0.4f, 0}, {4.45f, 0.4f, 0}, {0, 0, 0}, "tapped small"},
        {"beside a picture smaller than a fingertip", {-4.45f, 0, 0}, {-4.45f, 0, 0}, {0, 0, 0}, "tapped tiny"},
        {"a fingertip beyond the smallest touch", {4.6f, 0, 0}, {4.6f, 0, 0}, {0, 0, 0}, nullptr},
        {"a thing shrunk to nothing", {0, -2.8f, 0}, {0, -2.8f, 0}, {0, 0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ops().SetPosition("hop", {0, 0, 0});
        Journal().clear();
        runner().press(c.down);
        runner().step();
        ops().SetPosition("hop", c.hopTo);
        runner().move(c.up);
        runner().step();
        runner().release();
        runner().step();
        if (c.expect) EXPECT_EQ(taps(), std::vector<std::string>{c.expect});
        else EXPECT_EQ(taps(), std::vector<std::string>{});
    }
}

// A button switched off while it slides in keeps the child's tap and takes it once it
// is switched on; a button that is simply off, or comes on too late, does not.
TEST_F(ForgivingTouch, ATapOnAButtonStillArrivingIsGivenWhenItArrives) {
    struct Case {
        const char* what;
        bool moving;
        int taps;
        double onAfter;  // seconds after the tap the button is switched on
        bool expect;
    };
    const Case cases[] = {
        {"tapped while sliding in", true, 1, 0.6, true},
        {"tapped twice while sliding in", true, 2, 0.6, true},
        {"switched on only after the child gave up", true, 1, kEarlyTapWait + 0.5, false},
        {"off and standing still", false, 1, 0.6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ops().SetButton("coming", false);
        ops().SetPosition("coming", {4, 3, 0});
        if (c.moving) ops().MoveTo("coming", {4, 1, 0}, 0.5f);
        runner().step();
        Journal().clear();
        for (int i = 0; i < c.taps; ++i) tapOn(runner().position("coming"));
        EXPECT_EQ(taps(), std::vector<std::string>{}) << "not before it is on";
        runner().runFor(c.onAfter);
        ops().SetButton("coming", true);
        runner().step();
        if (c.expect) EXPECT_EQ(taps(), std::vector<std::string>{"tapped coming"});
        else EXPECT_EQ(taps(), std::vector<std::string>{});
        runner().runFor(kEarlyTapWait + 0.5);  // nothing left over for the next case
    }
}

}  // namespace

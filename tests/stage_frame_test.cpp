// A warm frame must not touch the heap: every step of a busy scene reuses what the
// first frames made.
#include "support/heap_count.h"
#include "support/support.h"

using namespace stage;
using testing_support::Def;

namespace {

// Does what scene scripts do every frame: back key, finds by name, positions, a
// ticking sequence and a delayed call that re-arms itself.
class Busy : public Script {
public:
    void Start() override {
        StartSequence(tick());
        CallLater("again", 0.05);
    }
    void Update() override {
        if (BackKeyHeld() && CurrentSceneIndex() < 0) LoadScene(0);
        if (Find("bowl")) SetPosition("bowl", GetPosition("bowl"));
        ObjectId flap = stage().findAny("flap");  // switched on and off every frame
        SetActive(flap, !IsActive(flap));
    }
    void OnPressMove() override { SetPosition(object(), ScreenToWorld(PointerPosition().x, PointerPosition().y, 0)); }
    void again() { CallLater("again", 0.05); }
    static void Describe(ScriptClass<Busy>& c) { c.op("again", &Busy::again); }

private:
    Sequence tick() {
        for (;;) {
            co_await Wait(0.1);
            co_await NextFrame();
        }
    }
};

class FrameTest : public testing_support::StageTest {
protected:
    void registerScripts(ScriptRegistry& r) override { r.add<Busy>("Busy"); }
};

TEST_F(FrameTest, WarmFramesDoNotAllocate) {
    std::vector<Def> objects;
    for (int i = 0; i < 20; ++i)
        objects.push_back(Def("item" + std::to_string(i), {Def("part").script("Busy")}).at(float(i % 8), 0));
    objects.push_back(Def("bowl", {Def("lid").script("Busy"), Def("flap")}).touch(2, 2).script("Busy"));
    addScene("busy", std::move(objects));
    runner().start(0);
    runner().holdBack(true);
    runner().press({0, 0, 0});
    runner().steps(120);

    testing_support::HeapCount heap;
    for (int i = 0; i < 300; ++i) {
        runner().move({float(i % 7) * 0.1f, 0, 0});
        runner().step();
    }
    EXPECT_EQ(heap.count(), 0);
    for (const auto& l : log().lines()) EXPECT_EQ(l.text, "stage: scene 0 \"busy\" loaded");
}

}  // namespace

// Scripts that only the app's fixture scenes use: enough behaviour to check that a
// replay's taps and drags reach the game and that dumps show the result.
#include "app/app.h"
#include "stage/core/script.h"

namespace app {

namespace {

// A tap button's handler: counts the taps, stores the count, shows the prize.
class FixtureButton final : public stage::Script {
public:
    int taps = 0;
    stage::ObjectId prize;  // set in the scene: it starts switched off, so Find cannot see it

    static void Describe(stage::ScriptClass<FixtureButton>& c) {
        c.op("tapped", &FixtureButton::tapped).field("taps", &FixtureButton::taps).field("prize", &FixtureButton::prize);
    }
    void tapped() {
        ++taps;
        SetInt("fixtureTaps", taps);
        SetActive(prize, true);
        Log("fixture: tapped " + std::to_string(taps));
    }
};

// Follows the pointer while its touch area is pressed.
class FollowPointer final : public stage::Script {
public:
    int presses = 0;

    static void Describe(stage::ScriptClass<FollowPointer>& c) { c.field("presses", &FollowPointer::presses); }
    void OnPressBegin() override { ++presses; }
    void OnPressMove() override {
        stage::Vec2 p = PointerPosition();
        stage::Vec3 w = ScreenToWorld(p.x, p.y, 0);
        SetPosition(object(), stage::Vec3{w.x, w.y, GetPosition(object()).z});
    }
};

}  // namespace

void RegisterFixtureScripts(stage::ScriptRegistry& registry) {
    registry.add<FixtureButton>("FixtureButton");
    registry.add<FollowPointer>("FollowPointer");
}

}  // namespace app

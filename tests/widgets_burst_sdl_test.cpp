// The touch burst drawn by the SDL backend offscreen: it shows over the scene's
// pictures of lower order on its layer, and under one of higher order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <unistd.h>

#include "flow/game.h"
#include "stage/content/content.h"
#include "stage/core/script.h"
#include "stage/sdl/backend.h"
#include "stage/store/settings.h"
#include "stage/core/stage.h"
#include "support/bare_stage.h"
#include "support/screenshot.h"

namespace {

namespace fs = std::filesystem;
using namespace stage;
using namespace testing_support;

// The colour under a world point of a screenshot; -1s when it cannot be read.
Rgb PixelAt(const fs::path& png, float worldX, float worldY) {
    const Shot shot(png);
    if (!shot.s) return {-1, -1, -1};
    return shot.world(worldX, worldY);
}

bool Reddish(Rgb c) { return c.r > 200 && c.b < 80; }
bool Bluish(Rgb c) { return c.b > 200 && c.r < 80; }

struct BurstScene : BareStage {
    BurstScene() {
        game::RegisterWidgetScripts(registry);
        const fs::path fixtures = fs::path(SWEETLAB_FIXTURES) / "render";
        assets.addSprite("blue", {2, 2}, fixtures / "blue.svg");
        makeStage();
    }

    // A blue square on the top layer with the given order, the burst (red dots, still,
    // long-lived) on the same layer, and one press on the square's middle.
    fs::path shootBurstOver(int squareOrder) {
        const ObjectId square = stage->createObject("square");
        Object* sq = stage->object(square);
        sq->sprite.emplace();
        sq->sprite->asset = "blue";
        sq->sprite->layer = "Top";
        sq->sprite->order = squareOrder;

        const ObjectId burst = stage->createObject("Click_Particale");
        Object* b = stage->object(burst);
        b->localPosition = {3, 3, -5};
        ParticleEmitter e;
        e.bursts = {{0, 30}};
        e.rate = 0;
        e.speed = 0;
        e.lifetime = 5;
        e.startSize = e.endSize = 1.2f;
        e.startAlpha = e.endAlpha = 1;
        e.startColor = e.endColor = {1, 0, 0, 1};
        e.layer = "Top";
        b->particles = e;
        stage->addScript(burst, "Click_Particle_Script");

        stage->step(1.0 / 60);  // Start: the burst takes its order
        InputFrame press;
        press.pointerDown = true;
        press.touches = 1;
        press.pointer = stage->worldToScreen({0, 0, 0});
        stage->setInput(press);
        stage->step(1.0 / 60);
        stage->step(1.0 / 60);

        sdl::BackendOptions options;
        options.headless = true;
        auto backend = sdl::Backend::create(options, assets, log);
        EXPECT_TRUE(backend);
        const fs::path png = fs::temp_directory_path() /
                             ("sweetlab_burst_" + std::to_string(::getpid()) + "_" + std::to_string(squareOrder) + ".png");
        EXPECT_TRUE(backend && backend->screenshot(*stage, png));
        return png;
    }
};

}  // namespace

TEST(BurstDrawn, OverPicturesOfLowerOrderUnderHigherOnes) {
    struct Case { int squareOrder; bool burstOnTop; };
    for (const Case c : {Case{19, true}, Case{21, false}}) {
        SCOPED_TRACE(c.squareOrder);
        BurstScene scene;
        const fs::path png = scene.shootBurstOver(c.squareOrder);
        const Rgb mid = PixelAt(png, 0, 0);
        EXPECT_TRUE(c.burstOnTop ? Reddish(mid) : Bluish(mid)) << mid.r << "," << mid.g << "," << mid.b;
        EXPECT_TRUE(Bluish(PixelAt(png, 0.9f, 0.9f)));  // the square's corner, away from the burst
        std::error_code ec;
        fs::remove(png, ec);
    }
}

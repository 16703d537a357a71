// --bench sprites N: N sprites of one SVG texture drawn through our renderer as fast as
// it goes; prints frames per second twice. First the work SDL's own sprite test draws by
// default (upright 32 px sprites that glide and bounce, blended, nearest filtering), so the
// two compare; then the game's own (turning as they circle, linear filtering). Both go
// through the painter as the game's pictures do, see-through margin left out included.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/app.h"
#include "stage/loader/loader.h"
#include "stage/sdl/backend.h"
#include "stage/core/stage.h"

namespace app {

namespace {

// Our own candy, written next to the data folder so the bench needs no game art.
constexpr const char* kCandySvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"60\" viewBox=\"0 0 60 60\">"
    "<circle cx=\"30\" cy=\"30\" r=\"26\" fill=\"#ff8fb8\" stroke=\"#b0407a\" stroke-width=\"4\"/>"
    "<path d=\"M14 30 Q30 10 46 30 Q30 50 14 30 Z\" fill=\"#fff3a8\"/></svg>";

constexpr double kBenchSeconds = 6;  // each row
// The same on-screen size as SDL's sprite test draws its 32x32 icon at, so the two compare:
// at 720 drawable pixels one world unit is 72 px.
constexpr float kSpritePixels = 32;

struct Work {
    const char* name;
    bool turning, smooth;
};

int RunRow(const Options& options, const Work& work) {
    stage::Logger log;
    log.addSink([](stage::Logger::Level, std::string_view text) { std::cerr << text << "\n"; });

    std::error_code ec;
    const auto dir = std::filesystem::temp_directory_path() / "sweetlab-bench";
    std::filesystem::create_directories(dir, ec);
    const auto svg = dir / "candy.svg";
    std::ofstream(svg) << kCandySvg;

    stage::AssetCatalog assets;
    const int width = 1280, height = 720;
    const float side = kSpritePixels * 2 * stage::Stage::kCameraHalfHeight / float(height);
    assets.addSprite("bench/candy", {side, side}, svg);
    stage::ScriptRegistry registry;
    stage::ContentLibrary content;
    stage::SceneDef scene;
    scene.name = "bench";
    for (int i = 0; i < options.benchSprites; ++i) {
        stage::ObjectDef o;
        o.name = "candy" + std::to_string(i);
        o.sprite = stage::SpriteRenderer{};
        o.sprite->asset = "bench/candy";
        o.sprite->order = i;
        scene.objects.push_back(std::move(o));
    }
    content.addScene(std::move(scene));

    stage::sdl::BackendOptions bo;
    bo.headless = options.headless;
    bo.width = width;
    bo.height = height;
    bo.vsync = false;  // measure the renderer, not the display
    bo.smooth = work.smooth;
    auto backend = stage::loader::OpenBackend(bo, assets, log);
    if (!backend) return 1;

    stage::MemorySettings settings;
    stage::Stage::Config config;
    config.content = &content;
    config.registry = &registry;
    config.assets = &assets;
    config.settings = &settings;
    config.services = &backend->services();
    config.log = &log;
    config.seed = options.seed;
    stage::Stage stage(config);
    stage.start(0);
    const std::vector<stage::ObjectId> ids = stage.sceneObjects();

    stage::InputFrame input;
    using Clock = std::chrono::steady_clock;
    const auto begin = Clock::now();
    uint64_t frames = 0;
    double elapsed = 0;
    const float halfW = stage::Stage::kCameraHalfHeight * width / height, halfH = stage::Stage::kCameraHalfHeight;
    // Where each sprite starts and how it goes, worked out once: the frame's own work is
    // then what the peer's is, a step and a bounce per sprite.
    struct Path {
        stage::Vec2 at, speed;
        float phase;
    };
    std::vector<Path> paths(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        const float k = float(i) * 0.61803f;
        paths[i] = {{std::fmod(k * 7.3f, 16.f) - 8.f, std::fmod(k * 3.7f, 9.f) - 4.5f},
                    {1 + std::fmod(k, 3.f), 1 + std::fmod(k * 1.7f, 3.f)},
                    k};
    }
    const float edgeX = halfW - side / 2, edgeY = halfH - side / 2;
    double last = 0;
    while (elapsed < kBenchSeconds) {
        if (!backend->pollInput(input)) break;
        const float t = float(elapsed), dt = float(elapsed - last);
        last = elapsed;
        for (size_t i = 0; i < ids.size(); ++i) {
            stage::Object* o = stage.object(ids[i]);
            if (!o) continue;
            Path& p = paths[i];
            if (work.turning) {
                // Each sprite circles its own spot and turns; the phases spread them over the screen.
                o->localPosition = {p.at.x + std::cos(t * 1.3f + p.phase) * 0.8f,
                                    p.at.y + std::sin(t * 1.7f + p.phase) * 0.8f, 0};
                o->localRotation = {0, 0, std::fmod(t * 90.f + p.phase * 40.f, 360.f)};
            } else {
                // A straight glide at its own speed, bouncing off the edges of the screen.
                p.at.x += p.speed.x * dt;
                p.at.y += p.speed.y * dt;
                if (p.at.x < -edgeX || p.at.x > edgeX) p.speed.x = -p.speed.x, p.at.x = std::clamp(p.at.x, -edgeX, edgeX);
                if (p.at.y < -edgeY || p.at.y > edgeY) p.speed.y = -p.speed.y, p.at.y = std::clamp(p.at.y, -edgeY, edgeY);
                o->localPosition = {p.at.x, p.at.y, 0};
            }
        }
        stage.step(1.0 / 60);
        backend->render(stage);
        ++frames;
        elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    }
    // The size as drawn: a window that came out at another height scales the sprite with it.
    const stage::Vec2 screen = backend->screenSize();
    const float drawn = side * screen.y / (2 * stage::Stage::kCameraHalfHeight);
    std::printf("bench sprites %d, %s: %llu frames in %.2f s = %.1f fps (%s, %dx%d, sprites %.0fx%.0f px)\n",
                options.benchSprites, work.name, static_cast<unsigned long long>(frames), elapsed,
                frames / elapsed, backend->stats().renderer.c_str(), int(screen.x), int(screen.y), drawn, drawn);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int RunSpriteBench(const Options& options) {
    for (const Work& work : {Work{"peer's work (upright, blended, nearest)", false, false},
                             Work{"our work (turning, linear)", true, true}})
        if (const int failed = RunRow(options, work)) return failed;
    return 0;
}

}  // namespace app

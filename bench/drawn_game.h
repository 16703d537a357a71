// The real game drawn on a headless backend, for the *_sdl_bench files: its content and
// assets loaded, on the accelerated renderer or, with `software`, SDL's own.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "flow/game.h"
#include "stage/core/runner.h"
#include "stage/sdl/backend.h"

namespace bench_support {

struct DrawnGame {
    std::unique_ptr<stage::Runner> runner;
    std::unique_ptr<stage::sdl::Backend> backend;  // null when no renderer could be made

    explicit DrawnGame(bool software) {
        if (software)
            setenv("SDL_RENDER_DRIVER", "software", 1);
        else
            unsetenv("SDL_RENDER_DRIVER");
        game::ResetRunState();
        stage::Runner::Options o;
        o.registerScripts = [](stage::ScriptRegistry& r) { game::RegisterGameScripts(r); };
        runner = std::make_unique<stage::Runner>(std::move(o));
        runner->assets().scan(std::filesystem::path(SWEETLAB_SOURCE_DIR) / "assets",
                              std::filesystem::path(SWEETLAB_BUILD_DIR) / "share/sweetlab/sounds");
        runner->content().load(std::filesystem::path(SWEETLAB_SOURCE_DIR) / "content", runner->registry(),
                               runner->assets());
        stage::sdl::BackendOptions options;
        options.headless = true;
        backend = stage::sdl::Backend::create(options, runner->assets(), runner->log());
    }
    ~DrawnGame() { unsetenv("SDL_RENDER_DRIVER"); }
    DrawnGame(const DrawnGame&) = delete;
    DrawnGame& operator=(const DrawnGame&) = delete;

    void frame() {
        runner->step();
        backend->render(runner->stage());
    }
};

}  // namespace bench_support

#include <iostream>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/app.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::Options options;
    try {
        options = app::ParseArgs(args);
    } catch (const app::UsageError& e) {
        std::cerr << "sweetlab: " << e.what() << "\n" << app::UsageText();
        return 2;
    }
#ifdef __GLIBC__
    // In a window, each helper thread (the scene readers, the rasterisers, the preparer,
    // the disk writer) would get a heap of its own, which keeps its free room after the
    // work is done. They share one; the main thread, which draws, keeps its own. A
    // headless run keeps a heap a thread: its scene readers are its start, and in one
    // heap they wait on each other. Set before any thread starts.
    if (!options.headless) mallopt(M_ARENA_MAX, 2);
#endif
    if (options.help) {
        std::cout << app::UsageText();
        return 0;
    }
    if (options.benchSprites > 0) return app::RunSpriteBench(options);
    return app::Run(options);
}

#include <iostream>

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
    if (options.help) {
        std::cout << app::UsageText();
        return 0;
    }
    if (options.benchSprites > 0) return app::RunSpriteBench(options);
    return app::Run(options);
}

// The app's pieces: the command line, the run loop, the sprite bench, fixture scripts.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace stage {
class ScriptRegistry;
}

namespace app {

struct TimedFile {
    double time = 0;
    std::string file;
};

struct Options {
    bool headless = false;
    int width = 1280, height = 720;  // --size: the window, or the headless frame, in pixels
    std::optional<double> seconds;
    std::string scene;  // name or build index; empty = 0
    std::string replay, record, logFile, dataDir, contentDir;
    std::vector<TimedFile> screenshots, dumps;
    uint64_t seed = 1;
    bool fixtures = false;
    bool logTimes = false;  // every log line starts with the game time
    std::string ads;      // off | house | fill | fail; empty: the setting, else house (headless: off)
    std::string network;  // on | off forces the answer; empty: ask the system
    std::optional<uint64_t> monkey;  // --monkey SEED: random input instead of the player's
    std::string autoplay;  // --autoplay jelly|lollipop|chocolate|all: the game plays itself
    int benchSprites = 0;  // > 0: run the sprite bench instead of the game
    bool benchSwitches = false;  // every scene in turn, each frame drawn and timed
    // For measuring a window: quit after this much real time; hide the window after this much.
    std::optional<double> wallSeconds, hideAfter;
    bool help = false;
    bool check = false;  // read every scene, say what is wrong, and run nothing
    std::string compileContent;  // then write it, compiled, to this file
};

// Bad arguments: the message says which.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Options ParseArgs(const std::vector<std::string>& args);  // args without the program name
std::string UsageText();                                  // ends with the game's scenes
std::string SceneList(const std::vector<std::string>& names);  // numbered, as --scene takes them

// Where content/, assets/ and sounds/ live: next to the executable, build tree or installed.
std::filesystem::path FindShareRoot();

int Run(Options options);
int RunSpriteBench(const Options& options);

// Test-only scripts for fixture scenes, registered with --fixtures.
void RegisterFixtureScripts(stage::ScriptRegistry& registry);

}  // namespace app

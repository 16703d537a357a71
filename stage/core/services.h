// What the stage asks of the system around it. The app provides the real ones; tests
// provide scriptable ones.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "stage/core/types.h"

namespace stage {

// The textures the renderer holds now: what a dump reports.
struct TextureFigures {
    size_t count = 0;
    uint64_t bytes = 0;
};

class SystemServices {
public:
    virtual ~SystemServices() = default;
    virtual void OpenUrl(std::string_view address) = 0;  // already checked to be http(s)
    virtual std::string AppIdentifier() const = 0;
    virtual bool NetworkReachable() const = 0;
    virtual void Quit() = 0;
    virtual Vec2 ScreenSize() const = 0;  // pixels
    virtual void ShowPointer() {}
    virtual TextureFigures Textures() const { return {}; }
    // The system's preferred language as a locale ("de_DE", "fr"); empty when unknown.
    virtual std::string Language() const { return {}; }
};

// The system's services with the network's answer forced (replays, tests): everything
// else is asked of the system.
class ForcedNetwork final : public SystemServices {
public:
    ForcedNetwork(SystemServices& system, bool reachable) : system_(system), reachable_(reachable) {}
    void OpenUrl(std::string_view address) override { system_.OpenUrl(address); }
    std::string AppIdentifier() const override { return system_.AppIdentifier(); }
    bool NetworkReachable() const override { return reachable_; }
    void Quit() override { system_.Quit(); }
    Vec2 ScreenSize() const override { return system_.ScreenSize(); }
    void ShowPointer() override { system_.ShowPointer(); }
    TextureFigures Textures() const override { return system_.Textures(); }
    std::string Language() const override { return system_.Language(); }

private:
    SystemServices& system_;
    bool reachable_;
};

// Services for tests and headless runs: records what it was asked.
class RecordingServices : public SystemServices {
public:
    void OpenUrl(std::string_view address) override { opened.emplace_back(address); }
    std::string AppIdentifier() const override { return appId; }
    bool NetworkReachable() const override { return network; }
    void Quit() override { quitAsked = true; }
    Vec2 ScreenSize() const override { return screen; }
    void ShowPointer() override { pointerShown = true; }
    std::string Language() const override { return language; }

    std::vector<std::string> opened;
    std::string appId = "com.sweetlab.game";
    std::string language;
    bool network = false;
    bool quitAsked = false;
    bool pointerShown = false;
    Vec2 screen{1280, 720};
};

// The run's log: info and error lines, passed on to sinks as they come (stderr, the log
// file). Only the most recent lines are kept, for tests and dumps: a line written every
// frame (a held drag) must not grow the game's memory for as long as it is held.
class Logger {
public:
    enum class Level { Info, Error };
    struct Line {
        Level level;
        std::string text;
    };
    using Sink = std::function<void(Level, std::string_view)>;
    static constexpr size_t kRecentLines = 1000;

    explicit Logger(size_t keep = kRecentLines) : keep_(keep < 1 ? 1 : keep) {}
    void info(std::string_view text);
    void error(std::string_view text);
    void addSink(Sink sink) { sinks_.push_back(std::move(sink)); }
    const std::deque<Line>& lines() const { return lines_; }  // the most recent, oldest first
    bool contains(std::string_view fragment) const;           // among the recent lines
    size_t count(std::string_view fragment) const;
    void clear() { lines_.clear(); }

private:
    void write(Level level, std::string_view text);
    size_t keep_;
    std::deque<Line> lines_;
    std::vector<Sink> sinks_;
};

}  // namespace stage

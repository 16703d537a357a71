// Replay files: scripted input for headless runs and tests, one event per line.
//
//   # a comment
//   0.5 tap-object play          times are seconds of game time, counted from the
//   wait-scene selection 5       start or from the last wait line that held
//   0 drag-object mixer 2 -1 1.5 coordinates are world units
//   0 press-object pipe2         a press that stays down until a later `up`
//
// The player turns the events into one InputFrame per frame.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "stage/core/stage.h"
#include "stage/core/types.h"

namespace stage {

struct ReplayEvent {
    enum class Kind {
        Down, Move, Up, Tap, TapObject, Drag, DragObject, DragObjectTo, HoldObject, PressObject, MoveToObject, Back,
        Dump, Screenshot, Quit, WaitScene, WaitVisible, WaitButton
    };
    Kind kind = Kind::Quit;
    double time = 0;                // after the anchor; unused by wait lines
    Vec2 from, to;                  // world points
    double seconds = 0;             // drag, hold and back length
    double timeout = kDefaultTimeout;  // wait lines
    std::string name, target;       // object names (wait: scene or object)
    std::string file;               // dump and screenshot
    std::string place;              // "file:line" for messages

    static constexpr double kDefaultTimeout = 10;
};

// A bad line: what() is "file:line: what is wrong".
class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::vector<ReplayEvent> ParseReplay(std::string_view text, const std::string& fileName);
std::vector<ReplayEvent> LoadReplay(const std::filesystem::path& file);  // throws ReplayError

// Feeds the events to a stage frame by frame. Call next() before every step.
class ReplayPlayer {
public:
    // What the run must do besides input in this frame.
    struct Actions {
        std::vector<std::string> dumps, screenshots;
        bool quit = false;
        std::optional<std::string> failure;  // a wait timed out or an object was missing
    };

    explicit ReplayPlayer(std::vector<ReplayEvent> events);

    InputFrame next(const Stage& stage, Actions& actions);
    bool finished() const;  // every event done and no gesture left

private:
    struct Gesture {
        ReplayEvent::Kind kind;
        double start = 0, seconds = 0;
        Vec2 from, to;  // world
        bool released = false;
        uint64_t startFrame = 0;
        bool glide = false;  // moves the pointer as it is (held or not) and lets nothing go
    };

    bool startEvent(const ReplayEvent& e, const Stage& stage, double now, Actions& actions);
    bool waitHolds(const ReplayEvent& e, const Stage& stage) const;

    std::vector<ReplayEvent> events_;
    size_t next_ = 0;
    double anchor_ = 0;
    std::optional<double> waitSince_;
    std::optional<Gesture> gesture_;
    std::optional<double> backUntil_;
    uint64_t backFrame_ = 0;  // held at least the frame it began
    bool rawDown_ = false;
    bool pressStarted_ = false;  // a press began in this frame
    bool lastDown_ = false;      // the frame given last time
    Vec2 lastWorld_;
    Vec2 rawPointer_;  // world
    uint64_t frames_ = 0;
};

}  // namespace stage

/*
 * Turns replay text into input, one frame at a time. ParseReplay checks each line against a table
 * of verbs and argument shapes and builds a list of events; LoadReplay puts file checks in front
 * of it. ReplayPlayer walks that list by stage time, and a wait line that holds moves the anchor
 * from which later times count. Each call to next first fires the due events through startEvent,
 * which sets the shared pointer, gesture and back state, and then derives one InputFrame from that
 * state. Requests to dump, take a screenshot or quit, and failures, go out through Actions.
 */
#include "stage/record/replay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "stage/touch/scroll.h"

namespace stage {

namespace {

using Kind = ReplayEvent::Kind;

// 64 MiB, or 67108864 bytes. A file of exactly this size is still accepted.
constexpr uintmax_t kMaxReplayBytes = 64u << 20;

// Fires a moment early: times written with few digits must not slip a frame.
constexpr double kSlack = 1e-6;

// One row of the line grammar. `args` drives both the argument check and the usage text, and the
// switch in ParseReplay picks arguments by position, so a changed shape needs its case changed
// too.
struct Verb {
    std::string_view word;
    Kind kind;
    std::string_view args;  // n = number, s = name; the usage shown on a bad line
};

// The argument shapes after the time (or after the word, for wait lines).
const Verb kVerbs[] = {
    {"down", Kind::Down, "n n"},
    {"move", Kind::Move, "n n"},
    {"up", Kind::Up, ""},
    {"tap", Kind::Tap, "n n"},
    {"tap-object", Kind::TapObject, "s"},
    {"drag", Kind::Drag, "n n n n n"},
    {"drag-object", Kind::DragObject, "s n n n"},
    {"drag-object-to", Kind::DragObjectTo, "s s n"},
    {"hold-object", Kind::HoldObject, "s n"},
    {"press-object", Kind::PressObject, "s"},
    {"move-to-object", Kind::MoveToObject, "s n"},
    {"back", Kind::Back, "n"},
    {"dump", Kind::Dump, "s"},
    {"screenshot", Kind::Screenshot, "s"},
    {"quit", Kind::Quit, ""},
};

// Kept apart from kVerbs because these lines carry no time: they are matched on the first word,
// timed events on the second.
const Verb kWaits[] = {
    {"wait-scene", Kind::WaitScene, "s"},
    {"wait-visible", Kind::WaitVisible, "s"},
    {"wait-button", Kind::WaitButton, "s"},
};

// The whole word must be a number: "1.5x" is refused, and so is "1e999", which overflows.
// from_chars ignores the locale, so the decimal sign is a point on every machine.
std::optional<double> number(const std::string& word) {
    double v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    // "inf" and "nan" read as numbers but make no time or place.
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Splits on white space, so a carriage return before the line end disappears and a name cannot
// contain a blank.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Does not clamp t; the callers do. From x 2 to x 4 at t 0.25 gives 2.5.
Vec2 lerp(Vec2 a, Vec2 b, double t) {
    return {float(a.x + (b.x - a.x) * t), float(a.y + (b.y - a.y) * t)};
}

Vec2 centre(const Rect& r) { return {(r.minX + r.maxX) / 2, (r.minY + r.maxY) / 2}; }

}  // namespace

// Stops with a ReplayError at the first bad line. Events keep the order of the file and are not
// sorted by time: one with an earlier time than the line before it simply fires right after that
// line.
std::vector<ReplayEvent> ParseReplay(std::string_view text, const std::string& fileName) {
    std::vector<ReplayEvent> events;
    int lineNo = 0;
    size_t pos = 0;
    // `<=` lets the last line count without a newline. After a final newline one empty line is
    // left, which is skipped below.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // Cuts at a '#' anywhere in the line, so names cannot contain one.
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        std::vector<std::string> w = words(line);
        if (w.empty()) continue;

        const std::string place = fileName + ":" + std::to_string(lineNo);
        // Throws and never returns, which is why the code after each check may use the value
        // without testing it again.
        auto fail = [&](const std::string& what) { throw ReplayError(place + ": " + what); };

        ReplayEvent e;
        e.place = place;
        const Verb* verb = nullptr;
        size_t first = 0;  // index of the first argument
        bool isWait = false;
        for (const Verb& v : kWaits)
            if (w[0] == v.word) verb = &v, first = 1, isWait = true;
        if (!verb) {
            auto t = number(w[0]);
            if (!t) fail("expected a time or a wait line, got \"" + w[0] + "\"");
            if (*t < 0) fail("negative time " + w[0]);
            if (w.size() < 2) fail("no event after the time");
            e.time = *t;
            for (const Verb& v : kVerbs)
                if (w[1] == v.word) verb = &v;
            if (!verb) fail("unknown event \"" + w[1] + "\"");
            first = 2;
        }
        e.kind = verb->kind;

        std::vector<std::string> shape = words(verb->args);
        // Cannot wrap below zero: a wait line has at least its own word, and a timed line was
        // checked for two.
        size_t given = w.size() - first;
        // "wait-scene selection 5" has two words after the verb and a shape of one, so the extra
        // one is the timeout.
        size_t optional = isWait ? 1 : 0;  // a wait's timeout
        if (given < shape.size() || given > shape.size() + optional) {
            std::string usage = std::string(verb->word);
            for (const auto& s : shape) usage += s == "n" ? " NUMBER" : " NAME";
            if (isWait) usage += " [TIMEOUT]";
            fail("\"" + std::string(verb->word) + "\" takes " + std::to_string(shape.size()) +
                 (isWait ? " or " + std::to_string(shape.size() + 1) : std::string()) +
                 " argument(s): " + usage);
        }
        // Numbers and names are collected apart, each in line order. "0 drag-object mixer 2 -1
        // 1.5" gives the name mixer and the numbers 2, -1 and 1.5, so `to` is (2, -1) and the
        // length is 1.5 s.
        std::vector<double> nums;
        std::vector<std::string> names;
        for (size_t i = 0; i < shape.size(); ++i) {
            const std::string& arg = w[first + i];
            if (shape[i] == "n") {
                auto v = number(arg);
                if (!v) fail("\"" + std::string(verb->word) + "\": \"" + arg + "\" is not a number");
                nums.push_back(*v);
            } else {
                names.push_back(arg);
            }
        }
        if (isWait && given > shape.size()) {
            auto v = number(w.back());
            if (!v || *v <= 0) fail("timeout \"" + w.back() + "\" is not a positive number");
            e.timeout = *v;
        }

        switch (e.kind) {
        case Kind::Down: case Kind::Move: case Kind::Tap:
            e.from = {float(nums[0]), float(nums[1])};
            break;
        case Kind::Drag:
            e.from = {float(nums[0]), float(nums[1])};
            e.to = {float(nums[2]), float(nums[3])};
            e.seconds = nums[4];
            break;
        case Kind::DragObject:
            e.name = names[0];
            e.to = {float(nums[0]), float(nums[1])};
            e.seconds = nums[2];
            break;
        case Kind::DragObjectTo:
            e.name = names[0];
            e.target = names[1];
            e.seconds = nums[0];
            break;
        case Kind::HoldObject: case Kind::MoveToObject:
            e.name = names[0];
            e.seconds = nums[0];
            break;
        case Kind::Back:
            e.seconds = nums[0];
            break;
        case Kind::Dump: case Kind::Screenshot:
            e.file = names[0];
            break;
        case Kind::TapObject: case Kind::PressObject: case Kind::WaitScene: case Kind::WaitVisible: case Kind::WaitButton:
            e.name = names[0];
            break;
        case Kind::Up: case Kind::Quit:
            break;
        }
        // One check serves all kinds, since those without a length keep the default 0.
        if (e.seconds < 0) fail("negative length");
        events.push_back(std::move(e));
    }
    return events;
}

std::vector<ReplayEvent> LoadReplay(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    auto refuse = [&](const std::string& why) { return ReplayError(file.string() + ":0: " + why); };
    // A pipe or a device would block or never end: only a plain file is read, and only so much.
    std::error_code ec;
    // Follows links, so a link to a plain file is accepted. With `ec` given, a failure shows in
    // the status and does not throw.
    const fs::file_status st = fs::status(file, ec);
    if (!fs::exists(st)) throw refuse("no such replay file");
    if (fs::is_directory(st)) throw refuse("is a folder, not a replay file");
    if (!fs::is_regular_file(st))
        throw refuse(std::string("is ") + (fs::is_fifo(st) ? "a pipe" : "a device or other special file") +
                     ", not a replay file");
    const uintmax_t size = fs::file_size(file, ec);
    if (!ec && size > kMaxReplayBytes)
        throw refuse("is " + std::to_string(size) + " bytes; a replay file may hold at most " +
                     std::to_string(kMaxReplayBytes));
    std::ifstream in(file, std::ios::binary);
    if (!in) throw refuse("cannot read the replay file");
    std::stringstream text;
    // An empty file sets the fail bit on `text`, not on `in`, so it passes the check below and
    // gives an empty list of events.
    text << in.rdbuf();
    if (in.bad()) throw refuse("cannot read the replay file");
    return ParseReplay(text.str(), file.string());
}

ReplayPlayer::ReplayPlayer(std::vector<ReplayEvent> events) : events_(std::move(events)) {}

// A press held by `down` or `press-object` does not count, so a script may finish with the pointer
// still down.
bool ReplayPlayer::finished() const {
    return next_ >= events_.size() && !gesture_ && !backUntil_;
}

bool ReplayPlayer::waitHolds(const ReplayEvent& e, const Stage& stage) const {
    switch (e.kind) {
    case Kind::WaitScene:
        return stage.sceneName() == e.name;
    case Kind::WaitVisible: {
        ObjectId id = stage.find(e.name);
        const Object* o = stage.object(id);
        if (!o) return false;
        if (ScrolledOutOfView(stage, id)) return false;  // scrolled away inside its panel
        // The sprite decides when there is one, then the image. An object with neither counts as
        // visible once it is found.
        if (o->sprite) return o->sprite->drawn;
        if (o->image) return o->image->drawn;
        return true;
    }
    case Kind::WaitButton: {
        const Object* o = stage.object(stage.find(e.name));
        return o && o->button && o->button->on;
    }
    default:
        return true;
    }
}

// Starts one event at `now`; false when it cannot (the run then fails).
bool ReplayPlayer::startEvent(const ReplayEvent& e, const Stage& stage, double now, Actions& actions) {
    // A missing object sets actions.failure here, so callers only need to return false.
    auto boxCentre = [&](const std::string& name) -> std::optional<Vec2> {
        ObjectId id = stage.find(name);
        if (!id) {
            actions.failure = "replay: " + e.place + ": no active object \"" + name + "\"";
            return std::nullopt;
        }
        // In a scroll area, the middle of the part its view shows.
        Rect box = stage.spriteBounds(id);
        // A box from x 0 to 10 under a view from 4 to 20 is cut to 4 to 10, so the press lands at
        // 7 and not at 5. An object scrolled out of view keeps its whole box, as there is no
        // visible part to take.
        if (const auto clip = ScrollClip(stage, id); clip && !ScrolledOutOfView(stage, id))
            box = {std::max(box.minX, clip->minX), std::max(box.minY, clip->minY), std::min(box.maxX, clip->maxX),
                   std::min(box.maxY, clip->maxY)};
        return centre(box);
    };
    // Replaces any gesture still running. rawDown_ is cleared because the gesture now decides
    // whether the pointer is down, and must not leave it pressed when it ends.
    auto gesture = [&](Vec2 from, Vec2 to, double seconds) {
        gesture_ = Gesture{e.kind, now, seconds, from, to, false, frames_};
        rawDown_ = false;
        pressStarted_ = true;
    };
    switch (e.kind) {
    case Kind::Down:
        gesture_.reset();
        rawDown_ = true;
        pressStarted_ = true;
        rawPointer_ = e.from;
        break;
    case Kind::Move:
        rawPointer_ = e.from;
        // The gesture had cleared rawDown_, so it is set again here; otherwise taking over a drag
        // would lift the pointer. pressStarted_ stays false because this is the same press going
        // on.
        if (gesture_) gesture_.reset(), rawDown_ = true;
        break;
    case Kind::Up:
        gesture_.reset();
        rawDown_ = false;
        break;
    case Kind::Tap:
        gesture(e.from, e.from, 0);
        break;
    case Kind::TapObject: {
        auto c = boxCentre(e.name);
        if (!c) return false;
        gesture(*c, *c, 0);
        break;
    }
    case Kind::Drag:
        gesture(e.from, e.to, e.seconds);
        break;
    case Kind::DragObject: {
        auto c = boxCentre(e.name);
        if (!c) return false;
        gesture(*c, e.to, e.seconds);
        break;
    }
    case Kind::DragObjectTo: {
        auto c = boxCentre(e.name);
        if (!c) return false;
        auto t = boxCentre(e.target);
        if (!t) return false;
        gesture(*c, *t, e.seconds);
        break;
    }
    case Kind::HoldObject: {
        auto c = boxCentre(e.name);
        if (!c) return false;
        gesture(*c, *c, e.seconds);
        break;
    }
    case Kind::PressObject: {
        // A press that stays down: later lines move it and `up` lets go.
        auto c = boxCentre(e.name);
        if (!c) return false;
        gesture_.reset();
        rawDown_ = true;
        pressStarted_ = true;
        rawPointer_ = *c;
        break;
    }
    case Kind::MoveToObject: {
        auto t = boxCentre(e.name);
        if (!t) return false;
        // Starts from the current pointer and leaves rawDown_ and pressStarted_ alone, so an
        // object held by `press-object` is carried along without a new press.
        gesture_ = Gesture{e.kind, now, e.seconds, rawPointer_, *t, false, frames_, true};
        break;
    }
    case Kind::Back:
        backUntil_ = now + e.seconds;
        // Lets `back 0` still give one frame with the button down.
        backFrame_ = frames_;
        break;
    case Kind::Dump:
        actions.dumps.push_back(e.file);
        break;
    case Kind::Screenshot:
        actions.screenshots.push_back(e.file);
        break;
    case Kind::Quit:
        actions.quit = true;
        break;
    default:
        break;
    }
    return true;
}

// Call once per frame, before the step. It adds to `actions` and does not empty it first.
InputFrame ReplayPlayer::next(const Stage& stage, Actions& actions) {
    const double now = stage.time();
    ++frames_;
    pressStarted_ = false;

    // Events due by now, in order; a wait line holds the rest back until it holds.
    while (next_ < events_.size() && !actions.failure && !actions.quit) {
        const ReplayEvent& e = events_[next_];
        bool isWait = e.kind == Kind::WaitScene || e.kind == Kind::WaitVisible || e.kind == Kind::WaitButton;
        if (isWait) {
            // The timeout therefore does not run while a drag or a back press is still being
            // played out.
            if (gesture_ || backUntil_) break;  // a wait starts once the hands are free
            if (!waitSince_) waitSince_ = now;
            if (waitHolds(e, stage)) {
                // If the wait holds at 7.2 s, a following "0.5 tap" fires at 7.7 s. The loop goes
                // on, so events at time 0 fire in this same frame.
                anchor_ = now;
                waitSince_.reset();
                ++next_;
                continue;
            }
            if (now - *waitSince_ > e.timeout + kSlack) {
                std::ostringstream msg;
                msg << "replay: " << e.place << ": " << (e.kind == Kind::WaitScene ? "wait-scene" :
                       e.kind == Kind::WaitVisible ? "wait-visible" : "wait-button")
                    << " " << e.name << " timed out after " << e.timeout << " s";
                actions.failure = msg.str();
            }
            break;
        }
        // With frames of 1/30 s, a line at 0.033334 fires on the frame at 0.0333333; without the
        // slack it would come one frame late.
        if (now + kSlack < anchor_ + e.time) break;
        if (!startEvent(e, stage, now, actions)) break;
        ++next_;
    }

    InputFrame frame;
    Vec2 world = rawPointer_;
    bool down = rawDown_;
    // A press that follows a press in the same frame: let go for one frame first, so
    // the game sees two presses and not one long one.
    const bool upFirst = pressStarted_ && lastDown_;
    // Example: a tap is down in frame 10 and another tap starts in frame 11. Frame 11 is sent as
    // up, the new press goes down in frame 12 and up in frame 13.
    if (upFirst && gesture_) gesture_->startFrame = frames_ + 1;
    if (upFirst) {
        // The release belongs to the old press, so it happens where that press was and not at the
        // new point.
        world = lastWorld_;
        down = false;
    } else if (gesture_ && gesture_->glide) {
        // The pointer glides as it is, down or not, and stays at the end point.
        const Gesture& g = *gesture_;
        const double t = g.seconds > 0 ? (now - g.start) / g.seconds : 1;
        world = lerp(g.from, g.to, std::clamp(t, 0.0, 1.0));
        if (t + kSlack >= 1) {
            rawPointer_ = g.to;
            gesture_.reset();
        }
    } else if (gesture_) {
        Gesture& g = *gesture_;
        // A drag of 0.1 s started at 2.0 is halfway at 2.05, on its end point at 2.1, and let go
        // in the frame after that.
        double t = g.seconds > 0 ? (now - g.start) / g.seconds : 1;
        if (g.released) {
            // The frame after the end: let go where the gesture ended.
            world = g.to;
            down = false;
            gesture_.reset();
            rawPointer_ = world;
        } else if (t + kSlack >= 1 && frames_ > g.startFrame) {
            // The last pressed frame sits exactly on the end point.
            world = g.to;
            down = true;
            // The up waits for the next call, so the game sees the end point while still pressed.
            g.released = true;
        } else {
            if (frames_ == g.startFrame) g.start = now;  // a deferred press starts late
            t = g.seconds > 0 ? (now - g.start) / g.seconds : 1;
            world = frames_ == g.startFrame ? g.from : lerp(g.from, g.to, std::clamp(t, 0.0, 1.0));
            down = true;
            if (g.seconds <= 0) g.released = true;  // a tap: down one frame, up the next
        }
    }
    if (backUntil_) {
        if (now + kSlack < *backUntil_ || frames_ == backFrame_) frame.backDown = true;
        else backUntil_.reset();
    }
    // Saved after every branch has had its say: the next call compares a new press with what was
    // really sent.
    lastDown_ = down;
    lastWorld_ = world;
    frame.pointerDown = down;
    frame.touches = down ? 1 : 0;
    frame.pointer = stage.worldToScreen(Vec3{world.x, world.y, 0});
    return frame;
}

}  // namespace stage

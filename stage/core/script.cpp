/*
 * Runs a script's sequences, which are coroutines, in game time, and converts script fields from
 * content values and to JSON. StartSequence runs a body at once up to its first wait; resumeDue
 * later continues those whose wait is over, going by what the awaiters noted in the promise. A
 * sequence may start or stop others while it is itself on the stack, so `running`, `cancelled` and
 * the resuming_ count put off destroying and erasing until that is possible. The `set` overloads
 * return an error text, or nothing on success.
 */
#include "stage/core/script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "stage/core/stage.h"

namespace stage {

// ---- sequences -------------------------------------------------------------------

void Sequence::promise_type::unhandled_exception() {
    // A throwing sequence ends; the game goes on and the log says which script.
    std::string what = "unknown exception";
    // This runs while the exception is being handled, so a bare throw raises it again and lets its
    // text be read. Anything not derived from std::exception keeps the default text.
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    if (owner) owner->stage().log().error("stage: sequence of " + owner->className() + " ended: " + what);
}

void Wait::await_suspend(Sequence::Handle h) const noexcept {
    auto& p = h.promise();
    // The wait is added to the previous due time and not to the current time, so late frames don't
    // add up: due at 2.0 and resumed at 2.01, a wait of 0.5 ends at 2.5.
    p.due += seconds;
    p.frameWait = false;
    if (p.owner) p.suspendedFrame = p.owner->stage().frame();
}

void NextFrame::await_suspend(Sequence::Handle h) const noexcept {
    auto& p = h.promise();
    // `due` is left alone here; resumeDue sets it to the current time on waking.
    p.frameWait = true;
    if (p.owner) p.suspendedFrame = p.owner->stage().frame();
}

Script::~Script() = default;

void Script::StartSequence(Sequence seq) {
    Sequence::Handle h = seq.handle();
    if (!h || h.done()) return;
    Stage& s = stage();
    if (!s.activeInHierarchy(object())) {
        s.log().error("stage: " + className() + " cannot start a sequence: its object \"" +
                      (s.object(object()) ? s.object(object())->name : std::string()) + "\" is off");
        return;
    }
    auto& p = h.promise();
    // The promise must be filled before the first resume, because a Wait in the body adds to `due`
    // and reads the frame number through `owner`.
    p.owner = this;
    p.due = s.time();
    p.suspendedFrame = s.frame();
    p.running = true;
    // While this count is above zero, finished entries stay in sequences_, since a resumeDue
    // further up the stack may be going through the list by index.
    ++resuming_;
    h.resume();
    --resuming_;
    p.running = false;
    if (h.done() || p.cancelled) return;  // `seq` destroys the frame
    // Only a sequence that stopped at a wait is kept; one that ran to its end never enters the
    // list.
    sequences_.push_back(std::move(seq));
}

void Script::resumeDue() {
    Stage& s = stage();
    const uint64_t frame = s.frame();
    const double now = s.time();
    // By index: a resumed sequence may start others (appended) or stop this script's.
    for (size_t i = 0; i < sequences_.size(); ++i) {
        // The handle is copied because a sequence started during the resume can make the vector
        // grow and move its elements. The coroutine frame itself stays put, so `h` and `p` remain
        // good.
        Sequence::Handle h = sequences_[i].handle();
        if (!h || h.done()) continue;
        auto& p = h.promise();
        if (p.suspendedFrame >= frame) continue;  // never in the frame it suspended in
        if (p.frameWait) {
            p.due = now;  // later waits count from this frame
        } else if (now < p.due - 1e-9) {
            // The tolerance of 1e-9 s absorbs rounding in summed frame times: due at 0.5, a clock
            // at 0.4999999999 already counts as there.
            continue;
        }
        p.frameWait = false;
        p.running = true;
        ++resuming_;
        h.resume();
        --resuming_;
        p.running = false;
        // Emptied in place and not erased, so the indexes of the loop still hold. The element is
        // looked up again because it may have moved.
        if (h.done() || p.cancelled) sequences_[i].reset();
    }
    if (resuming_ == 0) dropFinished();
}

void Script::dropFinished() {
    std::erase_if(sequences_, [](const Sequence& q) { return q.done(); });
}

void Script::StopSequences() {
    for (Sequence& q : sequences_) {
        Sequence::Handle h = q.handle();
        if (!h) continue;
        // A coroutine that is executing must not be destroyed, so it is only marked, and resumeDue
        // resets it once it has suspended.
        if (h.promise().running) h.promise().cancelled = true;  // it is on the stack: drop on yield
        else q.reset();
    }
    if (resuming_ == 0) dropFinished();
}

void Script::CallLater(std::string_view operation, double seconds) {
    stage().callLater(id(), std::string(operation), seconds);
}

// ---- registry --------------------------------------------------------------------

const ScriptClassInfo* ScriptRegistry::find(std::string_view name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : &it->second;
}

ScriptClassInfo* ScriptRegistry::find(std::string_view name) {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : &it->second;
}

std::vector<std::string> ScriptRegistry::names() const {
    std::vector<std::string> out;
    out.reserve(classes_.size());
    for (const auto& [name, info] : classes_) out.push_back(name);
    return out;
}

// ---- fields ----------------------------------------------------------------------

namespace fields {
namespace {

std::string shown(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null: return "nothing";
        case Value::Kind::Scalar: return "\"" + v.text() + "\"";
        case Value::Kind::List: return "a list";
        case Value::Kind::Map: return "a map";
    }
    return "?";
}

std::string number(double d) {
    // Whole numbers below 1e15 are written in full: 1234567890 stays so, where nine significant
    // digits would give 1.23456789e+09. Others get those nine digits, enough to restore a float
    // exactly, so 0.1f becomes 0.100000001.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return buf;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", d);
    return buf;
}

std::optional<std::string> objectPath(ObjectId& out, const Value& v, FieldContext& c) {
    // Null or an empty text means no object, which is a valid value and clears the field.
    if (v.isNull() || (v.isScalar() && v.text().empty())) {
        out = {};
        return std::nullopt;
    }
    if (!v.isScalar()) return "expected an object path, got " + shown(v);
    ObjectId id = c.resolveObject ? c.resolveObject(v.text()) : ObjectId{};
    // `out` is not touched on an error, so the field keeps its earlier value.
    if (!id) return "no object \"" + v.text() + "\"";
    out = id;
    return std::nullopt;
}

// Takes a converted value, or says what was wanted and what came.
template <class T, class U>
std::optional<std::string> take(T& out, const std::optional<U>& got, const char* wanted, const Value& v) {
    // A failed conversion returns before `out` is written, so the field's default survives a bad
    // value.
    if (!got) return std::string(wanted) + ", got " + shown(v);
    out = T(*got);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> set(bool& out, const Value& v, FieldContext&) {
    return take(out, v.asBool(), "expected true or false", v);
}

std::optional<std::string> set(int& out, const Value& v, FieldContext&) {
    return take(out, v.asInt(), "expected a whole number", v);
}

std::optional<std::string> set(float& out, const Value& v, FieldContext&) {
    return take(out, v.asNumber(), "expected a number", v);
}

std::optional<std::string> set(double& out, const Value& v, FieldContext&) {
    return take(out, v.asNumber(), "expected a number", v);
}

std::optional<std::string> set(std::string& out, const Value& v, FieldContext&) {
    if (v.isNull()) {
        out.clear();
        return std::nullopt;
    }
    // Any scalar is accepted by its text, so a bare 12 in the content becomes "12".
    if (!v.isScalar()) return "expected a text, got " + shown(v);
    out = v.text();
    return std::nullopt;
}

std::optional<std::string> set(Vec3& out, const Value& v, FieldContext&) {
    return take(out, v.asVec3(), "expected [x, y] or [x, y, z]", v);
}

std::optional<std::string> set(Color& out, const Value& v, FieldContext&) {
    return take(out, v.asColor(), "expected a colour ([r, g, b, a] in 0..1 or \"#rrggbb\")", v);
}

std::optional<std::string> set(ObjectId& out, const Value& v, FieldContext& c) {
    return objectPath(out, v, c);
}

std::optional<std::string> set(std::vector<ObjectId>& out, const Value& v, FieldContext& c) {
    if (v.isNull()) {
        out.clear();
        return std::nullopt;
    }
    if (!v.isList()) return "expected a list of object paths, got " + shown(v);
    // Collected aside and moved over at the end, so one bad item leaves the whole field unchanged.
    // An empty item adds an empty handle, which keeps later items at their positions.
    std::vector<ObjectId> ids;
    for (const Value& item : v.items()) {
        ObjectId id;
        if (auto err = objectPath(id, item, c)) return err;
        ids.push_back(id);
    }
    out = std::move(ids);
    return std::nullopt;
}

std::optional<std::string> set(std::vector<std::string>& out, const Value& v, FieldContext&) {
    if (v.isNull()) {
        out.clear();
        return std::nullopt;
    }
    if (!v.isList()) return "expected a list of texts, got " + shown(v);
    std::vector<std::string> texts;
    for (const Value& item : v.items()) {
        // A null item is an error here, unlike in a list of objects.
        if (!item.isScalar()) return "expected a text in the list, got " + shown(item);
        texts.push_back(item.text());
    }
    out = std::move(texts);
    return std::nullopt;
}

std::string json(bool v) { return v ? "true" : "false"; }
std::string json(int v) { return std::to_string(v); }
// JSON has no way to write infinity or NaN, so both become null.
std::string json(float v) { return std::isfinite(v) ? number(v) : "null"; }
std::string json(double v) { return std::isfinite(v) ? number(v) : "null"; }

std::string json(const std::string& v) {
    std::string out = "\"";
    for (char ch : v) {
        switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default:
                if (static_cast<unsigned char>(ch) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", ch);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

std::string json(Vec3 v) { return "[" + json(v.x) + "," + json(v.y) + "," + json(v.z) + "]"; }
std::string json(Color v) {
    return "[" + json(v.r) + "," + json(v.g) + "," + json(v.b) + "," + json(v.a) + "]";
}
std::string json(ObjectId v) {
    if (!v) return "null";
    // Both numbers are written, since the index alone would not tell a handle from one of another
    // generation.
    return "{\"index\":" + std::to_string(v.index) + ",\"generation\":" + std::to_string(v.generation) + "}";
}
std::string json(const std::vector<ObjectId>& v) {
    std::string out = "[";
    for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + json(v[i]);
    return out + "]";
}
std::string json(const std::vector<std::string>& v) {
    std::string out = "[";
    for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + json(v[i]);
    return out + "]";
}

}  // namespace fields
}  // namespace stage

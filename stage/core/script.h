// Scripts: the base class, timed sequences (coroutines) and the class registry that
// lets content, buttons, SendByName, CallLater and on-done call operations by name.
#pragma once

#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "stage/core/ops.h"
#include "stage/core/types.h"
#include "stage/content/value.h"

namespace stage {

class Stage;
class Script;

// Identifies one script instance: its object, its slot on the object, and a serial
// that is never reused, so a stale id finds nothing.
struct ScriptId {
    ObjectId object;
    uint32_t slot = 0;
    uint64_t serial = 0;
    explicit operator bool() const { return serial != 0; }
    friend bool operator==(ScriptId, ScriptId) = default;
};

// ---- Timed sequences -------------------------------------------------------------
// A sequence is a coroutine owned by its script. Due times add up from the previous
// due time (not from the frame that happened to resume it), so waits of 0.5, 3, 1, 1
// resume at exactly 0.5, 3.5, 4.5, 5.5 s: on the first frame at or after each.
class Sequence {
public:
    struct promise_type {
        Script* owner = nullptr;   // set by Script::StartSequence before the first step
        double due = 0;            // game time this sequence waits for
        uint64_t suspendedFrame = 0;
        bool frameWait = false;    // waiting for the next frame only
        bool running = false;      // on the call stack right now: must not be destroyed
        bool cancelled = false;    // stopped while running: dropped once it yields
        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) { reset(); h_ = std::exchange(o.h_, {}); }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { reset(); }

    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }
    void reset() { if (h_) { h_.destroy(); h_ = {}; } }

private:
    Handle h_;
};

// co_await Wait(seconds): go on after this much game time.
struct Wait {
    double seconds;
    explicit Wait(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// co_await NextFrame(): go on in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// ---- The script base -------------------------------------------------------------
// Every game script derives from this. The stage operations are available as members
// under their own names, so a script reads like its algorithm.
class Script : public Ops {
public:
    virtual ~Script();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnPressBegin() {}
    virtual void OnPressMove() {}  // every frame after the press began, moved or not
    virtual void OnPressEnd() {}

    ObjectId object() const { return id_.object; }
    ScriptId id() const { return id_; }
    const std::string& className() const { return class_; }
    bool enabled() const { return enabled_; }

    // Runs the sequence at once up to its first wait; it then belongs to this script
    // and ends when the script's object is switched off or destroyed.
    void StartSequence(Sequence seq);
    // Calls the named operation of this script later; survives switching the object
    // off, dies with its destruction or the scene.
    void CallLater(std::string_view operation, double seconds);
    // Stops this script's sequences (the object went off or away).
    void StopSequences();

protected:
    const Script* self() const override { return this; }

private:
    friend class Stage;
    friend struct Wait;
    friend struct NextFrame;
    void resumeDue();  // the stage's step: resumes the sequences whose wait is over
    void dropFinished();
    ScriptId id_;
    std::string class_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;          // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    std::vector<Sequence> sequences_;
    int resuming_ = 0;           // sequences of this script on the call stack
    uint64_t updatedFrame_ = 0;  // guards against a second Update in one frame
};

// ---- Registry --------------------------------------------------------------------
// Content sets authored fields; object references are given as object paths and
// resolved when the scene is made.
struct FieldContext {
    std::function<ObjectId(const std::string& path)> resolveObject;  // {} if not found
};

namespace fields {
// Each returns an error message, or nothing on success.
std::optional<std::string> set(bool& out, const Value& v, FieldContext&);
std::optional<std::string> set(int& out, const Value& v, FieldContext&);
std::optional<std::string> set(float& out, const Value& v, FieldContext&);
std::optional<std::string> set(double& out, const Value& v, FieldContext&);
std::optional<std::string> set(std::string& out, const Value& v, FieldContext&);
std::optional<std::string> set(Vec3& out, const Value& v, FieldContext&);
std::optional<std::string> set(Color& out, const Value& v, FieldContext&);
std::optional<std::string> set(ObjectId& out, const Value& v, FieldContext&);
std::optional<std::string> set(std::vector<ObjectId>& out, const Value& v, FieldContext&);
std::optional<std::string> set(std::vector<std::string>& out, const Value& v, FieldContext&);
template <class E>
    requires std::is_enum_v<E>
std::optional<std::string> set(E& out, const Value& v, FieldContext& c) {
    int n = 0;
    if (auto err = set(n, v, c)) return err;
    out = static_cast<E>(n);
    return std::nullopt;
}
// JSON text of a field, for state dumps.
std::string json(bool v);
std::string json(int v);
std::string json(float v);
std::string json(double v);
std::string json(const std::string& v);
std::string json(Vec3 v);
std::string json(Color v);
std::string json(ObjectId v);
std::string json(const std::vector<ObjectId>& v);
std::string json(const std::vector<std::string>& v);
template <class E>
    requires std::is_enum_v<E>
std::string json(E v) { return json(static_cast<int>(v)); }
}  // namespace fields

struct ScriptClassInfo {
    using Operation = std::function<void(Script&, const std::string* argument)>;
    using FieldSetter = std::function<std::optional<std::string>(Script&, const Value&, FieldContext&)>;
    using FieldJson = std::function<std::string(const Script&)>;

    std::string name;
    std::function<std::unique_ptr<Script>()> make;
    std::map<std::string, Operation, std::less<>> operations;
    std::map<std::string, bool, std::less<>> takesArgument;
    std::map<std::string, FieldSetter, std::less<>> fields;
    std::vector<std::pair<std::string, FieldJson>> fieldJson;  // in declaration order
    // What the class's code finds by name, checked when a scene that gives the class is
    // loaded: objects of that scene, objects that may also come kept from another scene
    // of the build list, and tween groups of the scene it plays.
    std::vector<std::string> looksUp, looksUpKept, playsGroups;
    // The same for a class whose names follow from the object it stands on (the drag
    // controller's rule for that object): objects, then tween groups.
    std::function<void(std::string_view object, std::vector<std::string>& objects,
                       std::vector<std::string>& groups)>
        looksUpOn;
};

template <class T>
class ScriptClass {
public:
    explicit ScriptClass(ScriptClassInfo& info) : info_(info) {}

    ScriptClass& op(const std::string& name, void (T::*fn)()) {
        info_.operations[name] = [fn](Script& s, const std::string*) { (static_cast<T&>(s).*fn)(); };
        info_.takesArgument[name] = false;
        return *this;
    }
    ScriptClass& op(const std::string& name, void (T::*fn)(const std::string&)) {
        info_.operations[name] = [fn](Script& s, const std::string* arg) {
            static const std::string kNone;
            (static_cast<T&>(s).*fn)(arg ? *arg : kNone);
        };
        info_.takesArgument[name] = true;
        return *this;
    }
    template <class F>
    ScriptClass& field(const std::string& name, F T::*member) {
        info_.fields[name] = [member](Script& s, const Value& v, FieldContext& c) {
            return fields::set(static_cast<T&>(s).*member, v, c);
        };
        info_.fieldJson.emplace_back(name, [member](const Script& s) {
            return fields::json(static_cast<const T&>(s).*member);
        });
        return *this;
    }

private:
    ScriptClassInfo& info_;
};

class ScriptRegistry {
public:
    // Registers T under `name`; T may have `static void Describe(ScriptClass<T>&)`
    // to list its operations and authored fields.
    template <class T>
    ScriptClassInfo& add(const std::string& name) {
        ScriptClassInfo& info = classes_[name];
        info.name = name;
        info.make = [] { return std::unique_ptr<Script>(new T()); };
        if constexpr (requires(ScriptClass<T>& c) { T::Describe(c); }) {
            ScriptClass<T> c(info);
            T::Describe(c);
        }
        return info;
    }
    const ScriptClassInfo* find(std::string_view name) const;
    ScriptClassInfo* find(std::string_view name);
    std::vector<std::string> names() const;

private:
    std::map<std::string, ScriptClassInfo, std::less<>> classes_;
};

}  // namespace stage

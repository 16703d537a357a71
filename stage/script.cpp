/*
 * Gives the script layer its out-of-line definitions: coroutine hooks, sequence calls, registry
 * lookups and field conversion. None of them keeps state: lookups answer with null or an empty
 * list.
 */
#include "stage/script.h"

#include "stage/stage.h"

namespace stage {

// With an empty body, an exception that leaves the coroutine ends here, and the coroutine goes on
// to its final suspend point.
void Sequence::promise_type::unhandled_exception() {}
// Returning void keeps the coroutine suspended and hands control back to whoever resumed it. The
// handle is not stored.
void Wait::await_suspend(Sequence::Handle h) const noexcept {}
void NextFrame::await_suspend(Sequence::Handle h) const noexcept {}
Script::~Script() = default;
void Script::StartSequence(Sequence seq) {}
void Script::CallLater(std::string_view operation, double seconds) {}
void Script::StopSequences() {}

const ScriptClassInfo* ScriptRegistry::find(std::string_view name) const { return nullptr; }
std::vector<std::string> ScriptRegistry::names() const { return {}; }

namespace fields {
// In these overloads `{}` is an empty optional, not an empty message, and `out` keeps the value it
// had.
std::optional<std::string> set(bool& out, const Value& v, FieldContext&) { return {}; }
std::optional<std::string> set(int& out, const Value& v, FieldContext&) { return {}; }
std::optional<std::string> set(float& out, const Value& v, FieldContext&) { return {}; }
std::optional<std::string> set(double& out, const Value& v, FieldContext&) { return {}; }
std::optional<std::string> set(std::string& out, const Value& v, FieldContext&) { return {}; }
std::optional<std::string> set(Vec3& out, const Value& v, FieldContext&) { return {}; }
std::optional<std::string> set(Color& out, const Value& v, FieldContext&) { return {}; }
std::optional<std::string> set(ObjectId& out, const Value& v, FieldContext&) { return {}; }
std::optional<std::string> set(std::vector<ObjectId>& out, const Value& v, FieldContext&) { return {}; }
std::optional<std::string> set(std::vector<std::string>& out, const Value& v, FieldContext&) { return {}; }
// In the json overloads, by contrast, `{}` is an empty string.
std::string json(bool v) { return {}; }
std::string json(int v) { return {}; }
std::string json(float v) { return {}; }
std::string json(double v) { return {}; }
std::string json(const std::string& v) { return {}; }
std::string json(Vec3 v) { return {}; }
std::string json(Color v) { return {}; }
std::string json(ObjectId v) { return {}; }
std::string json(const std::vector<ObjectId>& v) { return {}; }
std::string json(const std::vector<std::string>& v) { return {}; }
}  // namespace fields

}  // namespace stage

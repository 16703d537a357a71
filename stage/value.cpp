/*
 * Builds and reads values without keeping any input: each builder returns a default Value whatever
 * text, items or place it is given, key lookup gives null, and the typed reads come back as empty
 * optionals.
 */
#include "stage/value.h"

namespace stage {

std::string SourcePlace::str() const { return {}; }
Value Value::scalar(std::string text, SourcePlace at) { return {}; }
Value Value::list(std::vector<Value> items, SourcePlace at) { return {}; }
Value Value::map(std::vector<std::pair<std::string, Value>> entries, SourcePlace at) { return {}; }
const Value* Value::get(const std::string& key) const { return nullptr; }
std::optional<double> Value::asNumber() const { return {}; }
std::optional<int> Value::asInt() const { return {}; }
std::optional<bool> Value::asBool() const { return {}; }
std::optional<Vec3> Value::asVec3() const { return {}; }
std::optional<Color> Value::asColor() const { return {}; }

}  // namespace stage

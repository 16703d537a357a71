// A content value as read from a scene file: a scalar, a list or a map, each with
// the place it came from so that every error can name file:line:column.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stage/core/types.h"

namespace stage {

struct SourcePlace {
    std::string file;
    int line = 0;    // 1-based; 0 when made in code
    int column = 0;  // 1-based
    std::string str() const;  // "file:line:column"
    bool operator==(const SourcePlace&) const = default;
};

class Value {
public:
    enum class Kind { Null, Scalar, List, Map };

    Value() = default;
    static Value scalar(std::string text, SourcePlace at = {});
    static Value list(std::vector<Value> items, SourcePlace at = {});
    static Value map(std::vector<std::pair<std::string, Value>> entries, SourcePlace at = {});

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isScalar() const { return kind_ == Kind::Scalar; }
    bool isList() const { return kind_ == Kind::List; }
    bool isMap() const { return kind_ == Kind::Map; }
    const SourcePlace& at() const { return at_; }

    const std::string& text() const { return text_; }  // scalar text
    const std::vector<Value>& items() const { return items_; }
    const std::vector<std::pair<std::string, Value>>& entries() const { return entries_; }
    const Value* get(const std::string& key) const;  // map lookup, nullptr if absent

    // Typed reads; nullopt when the value has another type.
    std::optional<double> asNumber() const;
    std::optional<int> asInt() const;
    std::optional<bool> asBool() const;
    std::optional<Vec3> asVec3() const;   // [x, y] or [x, y, z]
    std::optional<Color> asColor() const; // [r, g, b] / [r, g, b, a] in 0..1, or "#rrggbb[aa]"

    bool operator==(const Value&) const = default;

private:
    Kind kind_ = Kind::Null;
    SourcePlace at_;
    std::string text_;
    std::vector<Value> items_;
    std::vector<std::pair<std::string, Value>> entries_;
};

// Thrown by the content loader; what() is "file:line:column: message".
class ContentError : public std::runtime_error {
public:
    ContentError(const SourcePlace& at, const std::string& message)
        : std::runtime_error(at.str() + ": " + message), place(at) {}
    SourcePlace place;
};

}  // namespace stage

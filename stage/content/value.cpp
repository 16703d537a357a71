/*
 * Builds scalar, list and map values and reads them as numbers, flags, vectors and colours. Each
 * factory fills one payload field beside the kind and the place, so the readers test the kind
 * before they use a payload. A scalar stays raw text until a typed read parses it, afresh on each
 * call, and gives nullopt for text that does not fit. Whole numbers, vectors and list colours go
 * through asNumber and share its parsing rules.
 */
#include "stage/content/value.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace stage {

std::string SourcePlace::str() const {
    std::string f = file.empty() ? "<code>" : file;
    if (line <= 0) return f;
    return f + ":" + std::to_string(line) + ":" + std::to_string(column);
}

Value Value::scalar(std::string text, SourcePlace at) {
    Value v;
    v.kind_ = Kind::Scalar;
    v.text_ = std::move(text);
    v.at_ = std::move(at);
    return v;
}

Value Value::list(std::vector<Value> items, SourcePlace at) {
    Value v;
    v.kind_ = Kind::List;
    v.items_ = std::move(items);
    v.at_ = std::move(at);
    return v;
}

Value Value::map(std::vector<std::pair<std::string, Value>> entries, SourcePlace at) {
    Value v;
    v.kind_ = Kind::Map;
    v.entries_ = std::move(entries);
    v.at_ = std::move(at);
    return v;
}

// Scans in entry order, so the first of two equal keys wins. The pointer aims into entries_ and
// lasts no longer than this value.
const Value* Value::get(const std::string& key) const {
    if (kind_ != Kind::Map) return nullptr;
    for (const auto& [k, v] : entries_)
        if (k == key) return &v;
    return nullptr;
}

namespace {

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<double> Value::asNumber() const {
    if (kind_ != Kind::Scalar) return std::nullopt;
    std::string t = trimmed(text_);
    if (t.empty()) return std::nullopt;
    const char* begin = t.c_str();
    char* end = nullptr;
    double d = std::strtod(begin, &end);
    // strtod must consume the whole text, so "12px" is refused; the finite test turns away "nan",
    // "inf" and an overflow such as "1e999".
    if (end != begin + t.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<int> Value::asInt() const {
    auto d = asNumber();
    // The range is tested before the cast, since converting an out-of-range double to int is
    // undefined. "1e3" gives 1000 and "3.0" gives 3, but "2.5" is refused.
    if (!d || *d != std::floor(*d) || *d < -2147483648.0 || *d > 2147483647.0) return std::nullopt;
    return int(*d);
}

std::optional<bool> Value::asBool() const {
    if (kind_ != Kind::Scalar) return std::nullopt;
    std::string t = lower(trimmed(text_));
    if (t == "true" || t == "yes" || t == "on" || t == "1") return true;
    if (t == "false" || t == "no" || t == "off" || t == "0") return false;
    return std::nullopt;
}

std::optional<Vec3> Value::asVec3() const {
    if (kind_ != Kind::List || items_.size() < 2 || items_.size() > 3) return std::nullopt;
    double c[3] = {0, 0, 0};
    for (size_t i = 0; i < items_.size(); ++i) {
        auto d = items_[i].asNumber();
        if (!d) return std::nullopt;
        c[i] = *d;
    }
    return Vec3{float(c[0]), float(c[1]), float(c[2])};
}

std::optional<Color> Value::asColor() const {
    if (kind_ == Kind::List) {
        if (items_.size() < 3 || items_.size() > 4) return std::nullopt;
        double c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < items_.size(); ++i) {
            auto d = items_[i].asNumber();
            if (!d || *d < 0 || *d > 1) return std::nullopt;
            c[i] = *d;
        }
        return Color{float(c[0]), float(c[1]), float(c[2]), float(c[3])};
    }
    if (kind_ != Kind::Scalar) return std::nullopt;
    std::string t = trimmed(text_);
    if (t.size() != 7 && t.size() != 9) return std::nullopt;
    if (t[0] != '#') return std::nullopt;
    float c[4] = {1, 1, 1, 1};
    // Digit pairs start at 1, 3, 5 and, in the nine-character form, 7. "#ff8000" gives 1, 128/255
    // and 0, and alpha keeps its preset 1.
    for (size_t i = 0; i * 2 + 1 < t.size(); ++i) {
        int hi = hexDigit(t[1 + i * 2]), lo = hexDigit(t[2 + i * 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        c[i] = float(hi * 16 + lo) / 255.0f;
    }
    return Color{c[0], c[1], c[2], c[3]};
}

}  // namespace stage

#include "stage/sdl/svg_reach.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace stage::sdl {

namespace {

using Attributes = std::vector<std::pair<std::string_view, std::string_view>>;

// A start tag from `at` (its '<'): its name, its attributes, where it ends (after '>').
bool readTag(std::string_view text, size_t at, std::string_view& name, Attributes& attrs, size_t& end,
             bool& closed) {
    size_t p = at + 1;
    while (p < text.size() && !std::isspace(static_cast<unsigned char>(text[p])) && text[p] != '/' &&
           text[p] != '>')
        ++p;
    name = text.substr(at + 1, p - at - 1);
    attrs.clear();
    for (;;) {
        while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
        if (p >= text.size()) return false;
        if (text[p] == '>' || (text[p] == '/' && p + 1 < text.size() && text[p + 1] == '>')) {
            closed = text[p] == '/';
            end = p + (closed ? 2 : 1);
            return !name.empty();
        }
        const size_t eq = text.find('=', p);
        if (eq == std::string_view::npos || eq + 1 >= text.size()) return false;
        const char quote = text[eq + 1];
        const size_t close = text.find(quote, eq + 2);
        if ((quote != '"' && quote != '\'') || close == std::string_view::npos) return false;
        std::string_view attr = text.substr(p, eq - p);
        while (!attr.empty() && std::isspace(static_cast<unsigned char>(attr.back()))) attr.remove_suffix(1);
        attrs.emplace_back(attr, text.substr(eq + 2, close - eq - 2));
        p = close + 1;
    }
}

// Where the element that opens at `at` ends, its children and end tag included.
size_t elementEnd(std::string_view text, size_t at) {
    std::string_view name;
    Attributes attrs;
    size_t end = 0;
    bool closed = false;
    if (!readTag(text, at, name, attrs, end, closed)) return std::string_view::npos;
    int depth = closed ? 0 : 1;
    while (depth > 0) {
        const size_t lt = text.find('<', end);
        if (lt == std::string_view::npos || lt + 1 >= text.size()) return std::string_view::npos;
        if (text.compare(lt, 4, "<!--") == 0) {
            const size_t c = text.find("-->", lt);
            if (c == std::string_view::npos) return c;
            end = c + 3;
        } else if (text[lt + 1] == '/') {
            const size_t gt = text.find('>', lt);
            if (gt == std::string_view::npos) return gt;
            end = gt + 1;
            --depth;
        } else {
            if (!readTag(text, lt, name, attrs, end, closed)) return std::string_view::npos;
            if (!closed) ++depth;
        }
    }
    return end;
}

// A plain number and nothing else (no unit, no percent).
bool plainNumber(std::string_view v, float& out) {
    const std::string s(v);
    char* stop = nullptr;
    const double d = std::strtod(s.c_str(), &stop);
    if (s.empty() || stop != s.c_str() + s.size() || !std::isfinite(d)) return false;
    out = float(d);
    return true;
}

// The x of every point a path's outline passes or bends towards: the curves keep within
// them. Lines and curves only; arcs and smooth curves are not worked out.
bool pathSpan(std::string_view d, float& lo, float& hi) {
    const std::string text(d);
    const char* p = text.c_str();
    char command = 0;
    double x = 0, startX = 0;
    bool any = false;
    auto skip = [&] {
        while (*p && (std::isspace(static_cast<unsigned char>(*p)) || *p == ',')) ++p;
    };
    auto see = [&](double v) {
        lo = any ? std::min(lo, float(v)) : float(v);
        hi = any ? std::max(hi, float(v)) : float(v);
        any = true;
    };
    for (;;) {
        skip();
        if (!*p) return any;
        if (std::isalpha(static_cast<unsigned char>(*p))) {
            command = *p++;
            if (command == 'Z' || command == 'z') {
                x = startX;
                command = 0;
                continue;
            }
            if (!std::strchr("MmLlHhVvCcQq", command)) return false;
            skip();
        }
        if (!command) return false;
        const bool relative = std::islower(static_cast<unsigned char>(command));
        const int pairs = std::strchr("Cc", command) ? 3 : std::strchr("Qq", command) ? 2 : 1;
        const bool single = std::strchr("HhVv", command) != nullptr;
        const int numbers = single ? 1 : 2 * pairs;
        double v[6];
        for (int i = 0; i < numbers; ++i) {
            skip();
            char* stop = nullptr;
            v[i] = std::strtod(p, &stop);
            if (stop == p || !std::isfinite(v[i])) return false;
            p = stop;
        }
        if (command == 'V' || command == 'v') continue;
        const double base = relative ? x : 0;
        if (single) {
            x = base + v[0];
        } else {
            for (int i = 0; i < pairs; ++i) see(base + v[2 * i]);
            x = base + v[2 * (pairs - 1)];
        }
        see(x);
        if (command == 'M' || command == 'm') {
            startX = x;
            command = command == 'M' ? 'L' : 'l';  // pairs after the first are lines
        }
    }
}

// The x a leaf shape can paint, from its attributes alone; false when they say more than
// this knows (a transform, a style, a class a sheet could give a stroke).
bool leafSpan(std::string_view name, const Attributes& attrs, float& lo, float& hi) {
    static constexpr std::string_view kPaint[] = {"fill",           "fill-opacity",   "fill-rule",
                                                  "opacity",        "stroke-opacity", "stroke-linecap",
                                                  "stroke-linejoin"};
    auto get = [&](std::string_view key) -> const std::string_view* {
        for (const auto& [k, v] : attrs)
            if (k == key) return &v;
        return nullptr;
    };
    for (const auto& [k, v] : attrs) {
        const bool geometry = k == "x" || k == "y" || k == "width" || k == "height" || k == "rx" ||
                              k == "ry" || k == "cx" || k == "cy" || k == "r" || k == "d";
        if (!geometry && k != "stroke" && k != "stroke-width" &&
            std::find(std::begin(kPaint), std::end(kPaint), k) == std::end(kPaint))
            return false;
    }
    auto number = [&](std::string_view key, float fallback, float& out) {
        const std::string_view* v = get(key);
        if (!v) {
            out = fallback;
            return true;
        }
        return plainNumber(*v, out);
    };
    float a = 0, b = 0, c = 0;
    if (name == "rect") {
        if (!number("x", 0, a) || !get("width") || !number("width", 0, b)) return false;
        lo = a, hi = a + b;
    } else if (name == "circle" || name == "ellipse") {
        if (!number("cx", 0, a) || !get(name == "circle" ? "r" : "rx") ||
            !number(name == "circle" ? "r" : "rx", 0, c))
            return false;
        lo = a - std::abs(c), hi = a + std::abs(c);
    } else if (name == "path") {
        const std::string_view* d = get("d");
        if (!d || !pathSpan(*d, lo, hi)) return false;
    } else {
        return false;
    }
    // A stroke reaches half its width out, and a mitred corner up to four times that.
    if (const std::string_view* stroke = get("stroke"); stroke && *stroke != "none") {
        float width = 1;
        if (!number("stroke-width", 1, width)) return false;
        lo -= 2 * std::abs(width), hi += 2 * std::abs(width);
    }
    return true;
}

}  // namespace

std::vector<SvgPiece> svgPieces(std::string_view body) {
    std::vector<SvgPiece> pieces;
    size_t at = 0;
    for (;;) {
        const size_t lt = body.find('<', at);
        if (lt == std::string_view::npos || lt + 1 >= body.size()) return {};
        if (body[lt + 1] == '/') return pieces;  // the root's end
        SvgPiece piece;
        piece.at = at;
        size_t end = 0;
        if (body.compare(lt, 4, "<!--") == 0) {
            const size_t c = body.find("-->", lt);
            if (c == std::string_view::npos) return {};
            end = c + 3;
        } else if (std::isalpha(static_cast<unsigned char>(body[lt + 1]))) {
            std::string_view name;
            Attributes attrs;
            bool closed = false;
            if (!readTag(body, lt, name, attrs, end, closed)) return {};
            if (closed)
                piece.everywhere = !leafSpan(name, attrs, piece.left, piece.right);
            else
                end = elementEnd(body, lt);
            if (end == std::string_view::npos) return {};
        } else {
            return {};  // a declaration or a section the rasteriser reads its own way
        }
        piece.size = end - at;
        pieces.push_back(piece);
        at = end;
    }
}

namespace {

bool hexColour(std::string_view v) {
    return (v.size() == 4 || v.size() == 7) && v[0] == '#' && std::all_of(v.begin() + 1, v.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c));
           });
}

// A gradient every stop of which is an opaque colour: what it paints covers.
bool opaqueGradient(std::string_view body, std::string_view id) {
    const size_t named = body.find("id=\"" + std::string(id) + "\"");
    if (named == std::string_view::npos) return false;
    const size_t lt = body.rfind('<', named);
    if (body.compare(lt, 15, "<linearGradient") != 0 && body.compare(lt, 15, "<radialGradient") != 0)
        return false;
    std::string_view name;
    Attributes attrs;
    size_t open = 0;
    bool closed = false;
    if (!readTag(body, lt, name, attrs, open, closed) || closed) return false;  // stops of another
    const size_t close = body.find("Gradient>", open);
    if (close == std::string_view::npos) return false;
    int stops = 0;
    for (size_t at = body.find('<', open); at < close; at = body.find('<', at + 1)) {
        size_t end = 0;
        if (body[at + 1] == '/') continue;
        if (!readTag(body, at, name, attrs, end, closed) || name != "stop") return false;
        for (const auto& [k, v] : attrs)
            if (!(k == "offset" || (k == "stop-color" && hexColour(v)))) return false;
        ++stops;
    }
    return stops > 0;
}

}  // namespace

bool firstPieceCovers(std::string_view body, int w, int h) {
    for (const SvgPiece& piece : svgPieces(body)) {
        const size_t lt = body.find('<', piece.at);
        if (body.compare(lt, 4, "<!--") == 0 || body.compare(lt, 6, "<defs>") == 0) continue;  // draw nothing
        std::string_view name;
        Attributes attrs;
        size_t end = 0;
        bool closed = false;
        if (!readTag(body, lt, name, attrs, end, closed) || !closed || name != "rect") return false;
        bool wide = false, high = false, filled = false;
        for (const auto& [k, v] : attrs) {
            float n = 0;
            if (k == "width") {
                wide = plainNumber(v, n) && n == float(w);
            } else if (k == "height") {
                high = plainNumber(v, n) && n == float(h);
            } else if (k == "x" || k == "y") {
                if (!plainNumber(v, n) || n != 0) return false;
            } else if (k == "fill") {
                filled = hexColour(v) || (v.size() > 6 && v.substr(0, 5) == "url(#" && v.back() == ')' &&
                                          opaqueGradient(body, v.substr(5, v.size() - 6)));
            } else {
                return false;  // an opacity, a stroke's own look, a transform
            }
        }
        return wide && high && filled;
    }
    return false;
}

}  // namespace stage::sdl

/*
 * Scans SVG text by hand, without building a tree, to bound where each top-level element can paint
 * and to tell whether the first one drawn hides everything behind it. svgPieces cuts the body into
 * adjoining pieces: elementBox descends through groups, shapeBox measures each shape, and
 * transforms are applied as the recursion unwinds. Whatever these readers do not know makes them
 * return false, and the piece then keeps its wide default, so an unknown costs time rather than a
 * missing shape. firstPieceCovers walks the same pieces but accepts a much narrower form. Names
 * and attributes are views into the caller's text, which must outlive them.
 */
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
    // Stopping at '/' as well as at a space lets `<g/>` give the name "g".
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
        // Each attribute must be name="value" with the quote right after '='. A space before '='
        // is trimmed below, but one after it, or an attribute without a value, fails the whole
        // tag.
        const size_t eq = text.find('=', p);
        if (eq == std::string_view::npos || eq + 1 >= text.size()) return false;
        const char quote = text[eq + 1];
        const size_t close = text.find(quote, eq + 2);
        if ((quote != '"' && quote != '\'') || close == std::string_view::npos) return false;
        std::string_view attr = text.substr(p, eq - p);
        while (!attr.empty() && std::isspace(static_cast<unsigned char>(attr.back()))) attr.remove_suffix(1);
        attrs.emplace_back(attr, text.substr(eq + 2, close - eq - 2));
        // Jumping past the closing quote means a '>' or '/' inside a value does not end the tag.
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
    // Only depth is counted; end tags are not matched by name. In `<g><path/></g>` the depth
    // starts at 1, the self-closed path leaves it there, and `</g>` brings it to 0.
    int depth = closed ? 0 : 1;
    while (depth > 0) {
        const size_t lt = text.find('<', end);
        if (lt == std::string_view::npos || lt + 1 >= text.size()) return std::string_view::npos;
        // Comments are stepped over whole, since a tag written inside one would upset the depth.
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
    // strtod needs a terminated string, which a view into the middle of the text is not.
    const std::string s(v);
    char* stop = nullptr;
    const double d = std::strtod(s.c_str(), &stop);
    // An empty string has to be refused by name: strtod would stop at its end with 0 and pass the
    // other tests. "10px" stops early and fails. `out` is left alone on failure.
    if (s.empty() || stop != s.c_str() + s.size() || !std::isfinite(d)) return false;
    out = float(d);
    return true;
}

// Starts inside out, so the first point seen sets all four sides. A single point counts as not
// empty.
struct Box {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    void see(double x, double y) {
        x0 = std::min(x0, float(x)), x1 = std::max(x1, float(x));
        y0 = std::min(y0, float(y)), y1 = std::max(y1, float(y));
    }
    // `b` must not be empty: its infinities would stretch this box over the whole plane.
    void add(const Box& b) { see(b.x0, b.y0), see(b.x1, b.y1); }
    bool empty() const { return !(x0 <= x1 && y0 <= y1); }
};

// x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // For translate(10) then scale(2), x = 3 is scaled to 6 and moved to 16; the product has a = 2
    // and e = 10, which gives the same.
    Affine then(const Affine& m) const {  // this, applied after m
        return {a * m.a + c * m.b, b * m.a + d * m.b,     a * m.c + c * m.d,
                b * m.c + d * m.d, a * m.e + c * m.f + e, b * m.e + d * m.f + f};
    }
    // An affine map keeps a shape within its carried corners, so the result may be too wide but
    // not too narrow. A square of side 10 at the origin turned by 45 degrees spans about -7.07 to
    // 7.07 in x.
    Box of(const Box& in) const {  // the box round the four corners carried over
        Box out;
        for (const double x : {in.x0, in.x1})
            for (const double y : {in.y0, in.y1}) out.see(a * x + c * y + e, b * x + d * y + f);
        return out;
    }
};

// Numbers as a path or a transform lists them, after `p`; false at the first that is not one.
bool readNumbers(const char*& p, double* v, int n) {
    for (int i = 0; i < n; ++i) {
        while (*p && (std::isspace(static_cast<unsigned char>(*p)) || *p == ',')) ++p;
        char* stop = nullptr;
        v[i] = std::strtod(p, &stop);
        if (stop == p || !std::isfinite(v[i])) return false;
        p = stop;
    }
    return true;
}

// translate, scale, rotate and matrix, in a list; a skew is not worked out.
bool readTransform(std::string_view text, Affine& out) {
    const std::string t(text);
    const char* p = t.c_str();
    // Starting from the identity makes an empty list valid and without effect.
    out = {};
    for (;;) {
        while (*p && (std::isspace(static_cast<unsigned char>(*p)) || *p == ',')) ++p;
        if (!*p) return true;
        const char* name = p;
        while (std::isalpha(static_cast<unsigned char>(*p))) ++p;
        const std::string_view kind(name, size_t(p - name));
        while (std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (*p++ != '(') return false;
        // Zeros stand in for optional arguments left out: translate(5) does not move y, and
        // rotate(90) turns about the origin.
        double v[6] = {0, 0, 0, 0, 0, 0};
        int n = 0;
        for (;;) {
            while (*p && (std::isspace(static_cast<unsigned char>(*p)) || *p == ',')) ++p;
            // Stopping at six keeps `v` from overflowing; a seventh number is then found where ')'
            // is expected and fails the list.
            if (*p == ')' || n == 6) break;
            if (!readNumbers(p, v + n, 1)) return false;
            ++n;
        }
        if (*p++ != ')') return false;
        Affine m;
        if (kind == "translate" && (n == 1 || n == 2)) {
            m.e = v[0], m.f = v[1];
        } else if (kind == "scale" && (n == 1 || n == 2)) {
            m.a = v[0], m.d = n == 2 ? v[1] : v[0];
        } else if (kind == "rotate" && (n == 1 || n == 3)) {
            const double r = v[0] * M_PI / 180, cs = std::cos(r), sn = std::sin(r);
            // Turns about the point (v[1], v[2]). For rotate(90 10 0), e is 10 and f is -10, so
            // the centre (10, 0) maps to itself.
            m = {cs, sn, -sn, cs, v[1] - cs * v[1] + sn * v[2], v[2] - sn * v[1] - cs * v[2]};
        } else if (kind == "matrix" && n == 6) {
            m = {v[0], v[1], v[2], v[3], v[4], v[5]};
        } else {
            return false;
        }
        // The rightmost transform in the list acts on the shape first, so each new one goes inside
        // those already read.
        out = out.then(m);
    }
}

// Every point a path's outline passes or bends towards: the curves keep within them.
// Lines and curves only; arcs and smooth curves are not worked out.
bool pathBox(std::string_view d, Box& box) {
    const std::string text(d);
    const char* p = text.c_str();
    char command = 0;
    double x = 0, y = 0, startX = 0, startY = 0;
    for (;;) {
        while (*p && (std::isspace(static_cast<unsigned char>(*p)) || *p == ',')) ++p;
        if (!*p) return !box.empty();
        if (std::isalpha(static_cast<unsigned char>(*p))) {
            command = *p++;
            if (command == 'Z' || command == 'z') {
                x = startX, y = startY;
                // Closing takes no numbers, so any that follow without a new letter are refused
                // below.
                command = 0;
                continue;
            }
            if (!std::strchr("MmLlHhVvCcQq", command)) return false;
        }
        // `command` outlives its numbers, so a repeated group without a letter reuses it; a path
        // that opens with a number has none to reuse.
        if (!command) return false;
        const char upper = char(std::toupper(static_cast<unsigned char>(command)));
        const bool relative = command != upper;
        const int pairs = upper == 'C' ? 3 : upper == 'Q' ? 2 : 1;
        double v[6];
        if (!readNumbers(p, v, upper == 'H' || upper == 'V' ? 1 : 2 * pairs)) return false;
        if (upper == 'H') {
            x = (relative ? x : 0) + v[0];
        } else if (upper == 'V') {
            y = (relative ? y : 0) + v[0];
        } else {
            // All pairs of a relative curve count from the point before the command, not from each
            // other, so the base is fixed before x and y move.
            const double bx = relative ? x : 0, by = relative ? y : 0;
            for (int i = 0; i < pairs; ++i) box.see(bx + v[2 * i], by + v[2 * i + 1]);
            x = bx + v[2 * pairs - 2], y = by + v[2 * pairs - 1];
        }
        // H and V have their point recorded only here; for the others this repeats the last pair.
        box.see(x, y);
        if (upper == 'M') {
            startX = x, startY = y;
            command = relative ? 'l' : 'L';  // pairs after the first are lines
        }
    }
}

// What a stroke inherited from the groups around a shape is.
struct Stroke {
    bool on = false;
    float width = 1;
};

// Null when the key is absent. The pointer leads into `attrs` and is good only until that is
// refilled.
const std::string_view* find(const Attributes& attrs, std::string_view key) {
    for (const auto& [k, v] : attrs)
        if (k == key) return &v;
    return nullptr;
}

// The paint and the place of a shape or group, as far as this knows them: false for
// anything else (a style, a class a sheet could give a stroke, a clip).
bool readPlace(const Attributes& attrs, bool shape, Stroke& stroke, Affine& place) {
    // These change how paint looks without widening it past the reach shapeBox allows. An
    // attribute in neither list, even an id, makes the element unreadable here.
    static constexpr std::string_view kPaint[] = {"fill",           "fill-opacity",   "fill-rule",
                                                  "opacity",        "stroke-opacity", "stroke-linecap",
                                                  "stroke-linejoin"};
    static constexpr std::string_view kShape[] = {"x",  "y",  "width", "height", "rx",
                                                  "ry", "cx", "cy",    "r",      "d"};
    place = {};
    for (const auto& [k, v] : attrs) {
        if (k == "stroke") {
            // Any value but "none" counts as a stroke, which can only widen the box.
            stroke.on = v != "none";
        } else if (k == "stroke-width") {
            if (!plainNumber(v, stroke.width)) return false;
        } else if (k == "transform") {
            if (!readTransform(v, place)) return false;
        } else if (std::find(std::begin(kPaint), std::end(kPaint), k) == std::end(kPaint) &&
                   (!shape || std::find(std::begin(kShape), std::end(kShape), k) == std::end(kShape))) {
            return false;
        }
    }
    return true;
}

// Where a shape (a self-closed tag) can paint, in the units round it.
bool shapeBox(std::string_view name, const Attributes& attrs, Stroke stroke, Box& out) {
    Affine place;
    if (!readPlace(attrs, true, stroke, place)) return false;
    // An absent attribute reads as 0 and succeeds; one that is present but not a plain number
    // fails the shape.
    auto number = [&](std::string_view key, float& v) {
        const std::string_view* text = find(attrs, key);
        v = 0;
        return !text || plainNumber(*text, v);
    };
    float x = 0, y = 0, w = 0, h = 0;
    Box box;
    if (name == "rect") {
        // A missing width would read as 0 and claim a span of no breadth, so it must be there.
        if (!number("x", x) || !number("y", y) || !find(attrs, "width") || !number("width", w) ||
            !number("height", h))
            return false;
        box.see(x, y), box.see(x + w, y + h);
    } else if (name == "circle" || name == "ellipse") {
        const bool circle = name == "circle";
        if (!number("cx", x) || !number("cy", y) || !find(attrs, circle ? "r" : "rx") ||
            !number(circle ? "r" : "rx", w) || !number(circle ? "r" : "ry", h))
            return false;
        box.see(x - std::abs(w), y - std::abs(h)), box.see(x + std::abs(w), y + std::abs(h));
    } else if (name == "path") {
        const std::string_view* d = find(attrs, "d");
        if (!d || !pathBox(*d, box)) return false;
    } else {
        return false;
    }
    // A stroke reaches half its width out, and a mitred corner up to four times that.
    if (stroke.on) {
        // Half the width times four is twice the width: a stroke of 3 widens a rect from 10..20 to
        // 4..26. This comes before `place`, so a scale enlarges the stroke too.
        const float reach = 2 * std::abs(stroke.width);
        box.x0 -= reach, box.y0 -= reach, box.x1 += reach, box.y1 += reach;
    }
    out = place.of(box);
    return true;
}

// Where the element at `at` can paint, a group's children included; `end` after it.
bool elementBox(std::string_view text, size_t at, Stroke stroke, Box& out, size_t& end) {
    std::string_view name;
    Attributes attrs;
    bool closed = false;
    if (!readTag(text, at, name, attrs, end, closed)) return false;
    if (closed) return shapeBox(name, attrs, stroke, out);
    Affine place;
    // A shape with a separate end tag also lands here and is refused, as it is not a group.
    if (name != "g" || !readPlace(attrs, false, stroke, place)) return false;
    Box inside;
    for (;;) {
        const size_t lt = text.find('<', end);
        if (lt == std::string_view::npos || lt + 1 >= text.size()) return false;
        if (text[lt + 1] == '/') {
            if (text.compare(lt, 4, "</g>") != 0) return false;
            end = lt + 4;
            // Children were measured in the group's own units; its transform carries their union
            // out to the parent's.
            out = place.of(inside);
            return !inside.empty();
        }
        Box child;
        if (!elementBox(text, lt, stroke, child, end)) return false;
        // Passing `end` to the child has moved it past that child, so the next search starts at
        // its sibling.
        if (!child.empty()) inside.add(child);
    }
}

}  // namespace

// Pieces adjoin with no gaps: "<g/> <g/></svg>" gives one at 0 of size 4 and one at 4 of size 5,
// the space going with the second. Text that runs out before the root's end tag gives no pieces at
// all.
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
            Box box;
            if (elementBox(body, lt, Stroke{}, box, end)) {
                piece.everywhere = false;
                piece.left = box.x0, piece.right = box.x1;
            } else {
                // Measured afresh from the '<', because the failed attempt may have left `end`
                // partway through.
                end = elementEnd(body, lt);
                if (end == std::string_view::npos) return {};
            }
        } else {
            return {};  // a declaration or a section the rasteriser reads its own way
        }
        piece.size = end - at;
        pieces.push_back(piece);
        at = end;
    }
}

namespace {

// Takes #rgb and #rrggbb. The lengths with an alpha digit, and colour names, are refused.
bool hexColour(std::string_view v) {
    return (v.size() == 4 || v.size() == 7) && v[0] == '#' && std::all_of(v.begin() + 1, v.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c));
           });
}

// A gradient every stop of which is an opaque colour: what it paints covers.
bool opaqueGradient(std::string_view body, std::string_view id) {
    const std::string key = "id=\"" + std::string(id) + "\"";
    size_t named = body.find(key);
    // `data-id="a"` also contains `id="a"`; requiring a space before the match rules it out.
    while (named != std::string_view::npos &&
           !(named > 0 && std::isspace(static_cast<unsigned char>(body[named - 1]))))
        named = body.find(key, named + 1);  // not the tail of another attribute's name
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
    // The '<' of the gradient's own end tag lies before `close`, so it is met here and skipped.
    // When no '<' is left, npos is past `close` and ends the loop.
    for (size_t at = body.find('<', open); at < close; at = body.find('<', at + 1)) {
        size_t end = 0;
        if (body[at + 1] == '/') continue;
        if (!readTag(body, at, name, attrs, end, closed) || name != "stop") return false;
        // A stop-opacity, a style or a colour in another form could let something show through, so
        // each refuses the gradient.
        for (const auto& [k, v] : attrs)
            if (!(k == "offset" || (k == "stop-color" && hexColour(v)))) return false;
        ++stops;
    }
    return stops > 0;
}

}  // namespace

// The first piece that is neither a comment nor plain `<defs>` decides the answer; later ones are
// not looked at.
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
                // Percentages fail plainNumber, so "100%" does not count as full width.
                wide = plainNumber(v, n) && n == float(w);
            } else if (k == "height") {
                high = plainNumber(v, n) && n == float(h);
            } else if (k == "x" || k == "y") {
                if (!plainNumber(v, n) || n != 0) return false;
            } else if (k == "fill") {
                // "url(#a)" has 7 characters, so the id is the 7 - 6 = 1 character from position
                // 5; a longer size than 6 ensures it is not empty.
                filled = hexColour(v) || (v.size() > 6 && v.substr(0, 5) == "url(#" && v.back() == ')' &&
                                          opaqueGradient(body, v.substr(5, v.size() - 6)));
            } else {
                return false;  // an opacity, a stroke's own look, a transform
            }
        }
        // A missing width, height or fill leaves its flag false, so a rect relying on defaults is
        // not taken as covering.
        return wide && high && filled;
    }
    return false;
}

}  // namespace stage::sdl

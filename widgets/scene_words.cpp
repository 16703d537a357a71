/*
 * Evaluates short conditions about scene objects. A text is cut at each bar into alternatives,
 * split turns each one into words, fault checks their form and holds asks the stage for the
 * answer. SceneShows and SceneWordsFault share that path, so what is reported as malformed is
 * exactly what evaluation ignores. The list functions build on these two, and nothing is kept
 * between calls.
 */
#include "widgets/scene_words.h"

#include <array>

namespace game {

namespace {

constexpr float kSeen = 0.05f;     // fainter than this is not there for a child
// Slightly below 1, so an alpha that ends a hair short of full still counts.
constexpr float kOpaque = 0.99f;

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Up to three words: object, test, value.
struct Words {
    bool negated = false;
    std::string_view object, test, value;
    int count = 0;
};

// The words are views into the given text, so that text must outlive the result.
Words split(std::string_view s) {
    Words w;
    s = trimmed(s);
    if (s.substr(0, 4) == "not ") {
        w.negated = true;
        s = trimmed(s.substr(4));
    }
    std::array<std::string_view*, 3> slots{&w.object, &w.test, &w.value};
    while (!s.empty()) {
        const size_t end = s.find(' ');
        const std::string_view word = s.substr(0, end);
        // Words beyond the third are counted but not stored, which lets fault refuse them: "dor1
        // sprite a b" gives a count of 4 where 3 is needed.
        if (w.count < 3) *slots[size_t(w.count)] = word;
        ++w.count;
        s = end == std::string_view::npos ? std::string_view{} : trimmed(s.substr(end));
    }
    return w;
}

// Strict comparisons: boxes that only share an edge do not intersect.
bool intersects(stage::Rect a, stage::Rect b) {
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

bool holds(const stage::Ops& ops, const Words& w) {
    const stage::ObjectId id = ops.Find(w.object);
    // Must come before the missing-object return, since a missing object is what makes this test
    // true. Every other test is false without its object, so "not f1 shown" holds when f1 does not
    // exist.
    if (w.test == "gone") return !id;
    if (!id) return false;
    if (w.test == "shown") return ops.IsSpriteShown(id) && ops.GetAlpha(id) > kSeen;
    if (w.test == "opaque") return ops.GetAlpha(id) >= kOpaque;
    if (w.test == "sprite") return ops.CurrentSpriteName(id) == w.value;
    // Any value but "on" would be taken as off here; fault has already limited it to the two
    // words.
    if (w.test == "button") return ops.IsButtonOn(id) == (w.value == "on");
    if (w.test == "children") return ops.ChildCount(id) > 0;
    if (w.test == "arriving") return ops.IsArriving(id);
    if (w.test == "onscreen") return ops.IsSpriteShown(id) && intersects(ops.SpriteBounds(id), ops.ScreenBounds());
    return false;
}

// Empty means well formed. A bare test needs exactly two words, so "s1 gone now" is refused with a
// count of 3. The leading "not" is not counted.
std::string fault(const Words& w) {
    static constexpr std::array<std::string_view, 6> kBare{"gone", "shown", "opaque", "children", "arriving", "onscreen"};
    if (w.object.empty() || w.test.empty()) return "needs an object and a test";
    for (std::string_view t : kBare)
        if (w.test == t) return w.count == 2 ? "" : "\"" + std::string(t) + "\" takes no value";
    if (w.test == "sprite") return w.count == 3 ? "" : "\"sprite\" takes one sprite name";
    if (w.test == "button") return w.count == 3 && (w.value == "on" || w.value == "off") ? "" : "\"button\" takes on or off";
    return "no test \"" + std::string(w.test) + "\"";
}

// Calls f on each piece until f returns true. Text without a bar is one piece, and empty text
// still gives one empty piece, which fault then refuses.
template <class F>
void eachAlternative(std::string_view words, F&& f) {
    while (true) {
        const size_t bar = words.find('|');
        if (f(words.substr(0, bar))) return;
        if (bar == std::string_view::npos) return;
        words.remove_prefix(bar + 1);
    }
}

}  // namespace

bool SceneShows(const stage::Ops& ops, std::string_view words) {
    bool any = false;
    eachAlternative(words, [&](std::string_view one) {
        const Words w = split(one);
        // Refused before the negation is applied, otherwise "not" would turn a malformed
        // alternative into a true one. The search goes on to the next alternative.
        if (!fault(w).empty()) return false;
        any = holds(ops, w) != w.negated;
        return any;
    });
    return any;
}

std::string SceneWordsFault(std::string_view words) {
    std::string why;
    eachAlternative(words, [&](std::string_view one) {
        why = fault(split(one));
        if (!why.empty()) why = "\"" + std::string(trimmed(one)) + "\": " + why;
        return !why.empty();
    });
    return why;
}

bool SceneShowsAll(const stage::Ops& ops, const std::vector<std::string>& list) {
    for (const std::string& w : list)
        if (!SceneShows(ops, w)) return false;
    return true;
}

bool SceneShowsAny(const stage::Ops& ops, const std::vector<std::string>& list) {
    for (const std::string& w : list)
        if (SceneShows(ops, w)) return true;
    return false;
}

// Only logs: the entries stay in the list, and one with no well-formed alternative counts as false
// at every later check.
void CheckSceneWords(stage::Ops& ops, std::string_view widget, const std::vector<std::string>& list) {
    for (const std::string& w : list)
        if (std::string why = SceneWordsFault(w); !why.empty())
            ops.LogError("content: scene \"" + ops.CurrentSceneName() + "\": " + std::string(widget) + ": " + why);
}

}  // namespace game

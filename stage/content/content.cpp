// Scene files: reads the YAML under content/ into the typed defs the stage makes scenes from.
// Every fault stops the load with a ContentError that names file:line:column, so a broken
// scene is found when the game starts rather than when a child reaches it.
#include "stage/content/content.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cctype>
#include <charconv>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

#include <yaml-cpp/yaml.h>

#include "stage/content/assets.h"
#include "stage/content/content_limits.h"
#include "stage/motion/ease.h"
#include "stage/core/script.h"

namespace stage {
namespace {

using Keys = std::initializer_list<std::string_view>;

// Each of these lists decides what Reader::entries lets through and is also printed in its error.
// A new key needs a branch in its reader too, since a key that is allowed but not handled there is
// passed over without a word.
const Keys kSceneKeys = {"scene", "background", "objects"};
// One key a line, so that new components merge cleanly.
// clang-format off
const Keys kObjectKeys = {
    "name",
    "use",
    "position",
    "rotation",
    "scale",
    "active",
    "keep",
    "template",
    "anchor",
    "blockTouches",
    "sprite",
    "image",
    "text",
    "button",
    "touch",
    "particles",
    "sound",
    "animator",
    "frames",
    "scroll",
    "mask",
    "scripts",
    "tweens",
    "children",
};
// clang-format on
const Keys kSpriteKeys = {"asset", "collection", "name", "drawn", "alpha", "tint",
                          "layer", "order",      "pivot", "flipX"};
const Keys kImageKeys = {"asset", "drawn", "alpha", "tint", "layer", "order", "pivot"};
const Keys kTextKeys = {"text", "size", "color", "layer", "order"};
const Keys kButtonKeys = {"call", "target", "argument", "on", "interface", "pressScale"};
const Keys kTouchKeys = {"rect", "circle", "offset", "on", "solid3d", "layer"};
const Keys kParticleKeys = {"rate",       "bursts",     "duration",   "looping",    "lifetime",
                            "lifetimeSpread", "speed",  "speedSpread", "direction", "spread",
                            "gravity",    "area",       "startColor", "endColor",   "startSize",
                            "endSize",    "startAlpha", "endAlpha",   "asset",      "layer",
                            "order",      "maxParticles", "playOnWake", "seed"};
const Keys kSoundKeys = {"clip", "volume", "loop", "playOnWake", "music"};
const Keys kAnimatorKeys = {"on", "length", "loop", "tracks", "events"};
// Goes together with channelOf, which turns each of these names into a channel.
const Keys kTrackKeys = {"posX", "posY", "rotZ", "scaleX", "scaleY", "alpha"};
const Keys kFramesKeys = {"frames", "fps", "loop", "playOnWake"};
const Keys kScrollKeys = {"content", "view", "horizontal", "vertical"};
const Keys kMaskKeys = {"holes", "on", "shade", "shadeWidth"};
const Keys kScriptKeys = {"class", "fields", "enabled"};
const Keys kTweenKeys = {"move",  "moveX", "moveY",    "scale",  "fade",         "rotate", "jump", "power",
                         "jumps", "from",  "relative", "local",  "duration",     "delay",  "ease", "loops",
                         "loop",  "group", "autoPlay", "onDone", "onDoneTarget", "gap",    "calm"};
// A subset of kTweenKeys. readTween demands exactly one of them in each tween, and that one
// decides how `from` and the value itself are read.
const Keys kTweenKinds = {"move", "moveX", "moveY", "scale", "fade", "rotate", "jump"};
const Keys kBuildKeys = {"scenes"};

template <class List>
std::string joined(const List& names) {
    std::string out;
    for (const auto& n : names) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

std::string inQuotes(std::string_view s) { return QuoteHead(s); }

bool contains(Keys keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// yaml-cpp's marks are 0-based and -1 where a node has none (an empty document).
SourcePlace placeIn(const std::string& file, const YAML::Mark& m) {
    SourcePlace at;
    at.file = file;
    at.line = m.line >= 0 ? m.line + 1 : 1;
    at.column = m.column >= 0 ? m.column + 1 : 1;
    return at;
}

SourcePlace fileStart(const std::string& file) {
    SourcePlace at;
    at.file = file;
    at.line = 1;
    at.column = 1;
    return at;
}

// Reads a whole file; a missing or unreadable one is an error at its start.
std::string fileText(const std::filesystem::path& file) {
    // A pipe would block the start for ever.
    std::error_code ec;
    // Only a path that exists and is something else is turned away here. A missing file passes on
    // to the stream below and gets the message that it cannot be read.
    if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec))
        throw ContentError(fileStart(file.string()), "not a plain file");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(fileStart(file.string()), "cannot read the file");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Any yaml-cpp failure becomes a ContentError at the place it names; a tree that
// refers to itself or spells out too much stops here too.
YAML::Node parseYaml(const std::string& text, const std::string& file) {
    YAML::Node doc;
    try {
        doc = YAML::Load(text);
    } catch (const YAML::Exception& e) {
        // yaml-cpp's own depth guard says only "bad file".
        if (e.msg == YAML::ErrorMsg::BAD_FILE)
            throw ContentError(placeIn(file, e.mark),
                               "nested deeper than " + std::to_string(kMaxYamlDepth) + " levels");
        throw ContentError(placeIn(file, e.mark), "YAML syntax error: " + e.msg);
    }
    // Run on the parsed tree before anyone walks it, because the readers below recurse into it and
    // trust its depth and size to be bounded.
    CheckYamlBounds(doc, file, text.size());
    return doc;
}

// One key of a map with its value. keyNode is kept for its place in the file, so an unknown or
// repeated key is reported at the key and not at what follows it.
struct Entry {
    std::string key;
    YAML::Node keyNode;
    YAML::Node value;
};

using PieceLookup = std::function<const ObjectDef&(const std::string& name, const SourcePlace& at)>;

// Reads one file's nodes into typed values; knows the file name for every error.
class Reader {
public:
    Reader(std::string file, const ScriptRegistry& registry, const AssetCatalog& assets,
           const std::map<std::string, SpriteCollection, std::less<>>& collections, PieceLookup pieces)
        : file_(std::move(file)),
          registry_(registry),
          assets_(assets),
          collections_(collections),
          pieces_(std::move(pieces)) {}

    // An empty value has no place of its own (yaml-cpp marks the next token, often on
    // the next line), so its errors point at its key.
    SourcePlace at(const YAML::Node& n) const {
        // emptyValues_ is filled by entries. A null value that did not come through there is not
        // found in the list and falls back to its own mark.
        if (n.IsNull())
            for (const auto& [value, key] : emptyValues_)
                if (value.is(n)) return placeIn(file_, key);
        return placeIn(file_, n.Mark());
    }

    [[noreturn]] void fail(const YAML::Node& n, const std::string& message) const {
        throw ContentError(at(n), message);
    }

    // The entries of a map, in file order, each key checked against `allowed`.
    std::vector<Entry> entries(const YAML::Node& n, std::string_view what, Keys allowed) const {
        if (!n.IsMap()) fail(n, "expected a map for " + std::string(what));
        std::vector<Entry> out;
        for (auto it = n.begin(); it != n.end(); ++it) {
            if (!it->first.IsScalar()) fail(it->first, "expected a key name in " + std::string(what));
            Entry e{it->first.Scalar(), it->first, it->second};
            // Noted before the checks on the key and before any reader sees the value, so each
            // later error about an empty value finds its key.
            if (e.value.IsNull()) emptyValues_.emplace_back(e.value, e.keyNode.Mark());
            if (!contains(allowed, e.key))
                fail(e.keyNode, "unknown key " + inQuotes(e.key) + " in " + std::string(what) +
                                    "; allowed: " + joined(allowed));
            // A repeated key is refused instead of letting one of the two win unseen. Comparing
            // with all earlier keys is cheap, as a map can hold at most the few keys of its list.
            for (const Entry& seen : out)
                if (seen.key == e.key)
                    fail(e.keyNode, "key " + inQuotes(e.key) + " given twice in " + std::string(what));
            out.push_back(std::move(e));
        }
        return out;
    }

    // ---- scalars -----------------------------------------------------------------
    float number(const YAML::Node& n) const {
        // Read as a double and narrowed to float. The whole scalar must be the number: "2.5"
        // passes and "2.5s" does not.
        if (auto v = parseNumber(n)) return float(*v);
        fail(n, "expected a number");
    }
    int whole(const YAML::Node& n) const {
        if (n.IsScalar()) {
            std::string_view s = n.Scalar();
            // std::from_chars takes no leading plus, so one is removed first. "+3" gives 3, "3.0"
            // is refused because ".0" is left over, and a number too large for an int is refused
            // as well.
            if (!s.empty() && s.front() == '+') s.remove_prefix(1);
            if (auto v = readAll<int>(s)) return *v;
        }
        fail(n, "expected a whole number");
    }
    uint64_t seed(const YAML::Node& n) const {
        if (n.IsScalar()) {
            // Uses the whole 64-bit range, which number() could not keep exactly. A minus sign is
            // refused, since from_chars does not accept one for an unsigned type.
            if (auto v = readAll<uint64_t>(n.Scalar())) return *v;
        }
        fail(n, "expected a whole number of 0 or more");
    }
    bool flag(const YAML::Node& n) const {
        if (n.IsScalar()) {
            std::string s = n.Scalar();
            // Letter case does not matter, so `Yes` and `TRUE` work. The step through unsigned
            // char is needed because tolower is undefined for negative values.
            std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            if (s == "true" || s == "yes" || s == "on") return true;
            if (s == "false" || s == "no" || s == "off") return false;
        }
        fail(n, "expected true or false");
    }
    std::string text(const YAML::Node& n) const {
        // Any scalar counts, so an unquoted 12 becomes "12". An empty value is null and not a
        // scalar, and so it fails here, while a quoted empty string passes; name() turns that one
        // away too.
        if (!n.IsScalar()) fail(n, "expected a string");
        return n.Scalar();
    }
    std::string name(const YAML::Node& n, std::string_view what) const {
        std::string s = text(n);
        if (s.empty()) fail(n, std::string(what) + " must not be empty");
        return s;
    }

    // ---- lists -------------------------------------------------------------------
    const YAML::Node& list(const YAML::Node& n, std::string_view expected) const {
        if (!n.IsSequence()) fail(n, "expected " + std::string(expected));
        return n;
    }
    Vec2 vec2(const YAML::Node& n) const {
        auto v = numbers(n);
        if (!v || v->size() != 2) fail(n, "expected [x, y]");
        return {(*v)[0], (*v)[1]};
    }
    // [x, y] leaves z at `z`.
    Vec3 vec3(const YAML::Node& n, float z) const {
        // A scale of [2, 3] read with z = 1 becomes (2, 3, 1), and a position of [2, 3] read with
        // z = 0 becomes (2, 3, 0). The caller picks the z that changes nothing.
        auto v = numbers(n);
        if (!v || v->size() < 2 || v->size() > 3) fail(n, "expected [x, y] or [x, y, z]");
        return {(*v)[0], (*v)[1], v->size() == 3 ? (*v)[2] : z};
    }
    Vec3 rotation(const YAML::Node& n) const {
        // A single number is tried first: 45 becomes (0, 0, 45). A list must have all three
        // numbers here, unlike in vec3, where the third may be left out.
        if (auto z = parseNumber(n)) return {0, 0, float(*z)};
        auto v = numbers(n);
        if (!v || v->size() != 3) fail(n, "expected a number (degrees about z) or [x, y, z]");
        return {(*v)[0], (*v)[1], (*v)[2]};
    }
    Color colour(const YAML::Node& n) const {
        if (n.IsNull()) fail(n, "expected a colour (write \"#rrggbb\" in quotes: # starts a comment)");
        if (n.IsScalar()) {
            if (auto c = hexColour(n.Scalar())) return *c;
        } else if (auto v = numbers(n); v && (v->size() == 3 || v->size() == 4)) {
            // Written so that a value that is not a number fails as well, since every comparison
            // with it is false. Without a fourth number the alpha is 1.
            bool inRange = std::all_of(v->begin(), v->end(), [](float x) { return x >= 0 && x <= 1; });
            if (inRange) return {(*v)[0], (*v)[1], (*v)[2], v->size() == 4 ? (*v)[3] : 1.0f};
        }
        fail(n, "expected a colour: [r, g, b] or [r, g, b, a] in 0..1, or \"#rrggbb\" / \"#rrggbbaa\"");
    }

    // ---- names of other content ----------------------------------------------------
    std::string spriteAsset(const YAML::Node& n) const {
        std::string s = name(n, "an asset name");
        // Asked before hasSprite, so an asset with a known problem is reported with that reason
        // and not simply as unknown.
        if (auto why = assets_.spriteProblem(s)) fail(n, "asset " + inQuotes(s) + " cannot be used: " + *why);
        if (!assets_.hasSprite(s))
            fail(n, "unknown asset " + inQuotes(s) + " (no assets/" + MessageHead(s, kQuoteHead) + ".svg)");
        return s;
    }
    std::string clip(const YAML::Node& n) const {
        std::string s = name(n, "a clip name");
        // A catalogue without sounds (tests, a build before the synthesiser ran) checks nothing.
        if (auto why = assets_.clipProblem(s)) fail(n, "clip " + inQuotes(s) + " cannot be used: " + *why);
        if (!assets_.clipNames().empty() && !assets_.hasClip(s)) fail(n, "unknown clip " + inQuotes(s));
        return s;
    }
    const SpriteCollection& collection(const YAML::Node& n, const std::string& name) const {
        auto it = collections_.find(name);
        if (it == collections_.end()) fail(n, "unknown sprite collection " + inQuotes(name));
        return it->second;
    }
    const ScriptClassInfo& scriptClass(const YAML::Node& n, const std::string& name) const {
        if (const ScriptClassInfo* info = registry_.find(name)) return *info;
        auto known = registry_.names();
        fail(n, "unknown script class " + inQuotes(name) +
                    (known.empty() ? "; no script classes are registered" : "; known: " + joined(known)));
    }
    Ease ease(const YAML::Node& n) const {
        std::string s = name(n, "an ease name");
        if (auto e = EaseFromName(s)) return *e;
        std::vector<std::string> names;
        // Walks the enum from 0 to Punch to list the names. Punch has to stay the last ease and
        // the values without gaps, or the list in this message would be wrong.
        for (int i = 0; i <= int(Ease::Punch); ++i) names.emplace_back(EaseName(Ease(i)));
        fail(n, "unknown ease " + inQuotes(s) + "; known: " + joined(names));
    }
    const ObjectDef& piece(const std::string& name, const YAML::Node& n) const { return pieces_(name, at(n)); }

    // A script field's value, kept as it was written with its places.
    Value value(const YAML::Node& n) const {
        // Nothing is converted here, because only the field's setter knows the type it wants;
        // checkScripts tries it later. A null becomes Value() without being given a place, and
        // checkScripts then reports the script's place instead.
        switch (n.Type()) {
            case YAML::NodeType::Scalar: return Value::scalar(n.Scalar(), at(n));
            case YAML::NodeType::Sequence: {
                std::vector<Value> items;
                for (const auto& item : n) items.push_back(value(item));
                return Value::list(std::move(items), at(n));
            }
            case YAML::NodeType::Map: {
                std::vector<std::pair<std::string, Value>> entries;
                for (auto it = n.begin(); it != n.end(); ++it)
                    entries.emplace_back(text(it->first), value(it->second));
                return Value::map(std::move(entries), at(n));
            }
            default: return Value();
        }
    }

private:
    // All of `s` read as a T; nothing when it is empty or anything is left over.
    template <class T>
    static std::optional<T> readAll(std::string_view s) {
        T v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // "12abc" stops at the a, so `end` is not the end of the text and nothing is returned. A
        // number too big for T comes back through `ec` and is refused in the same way.
        if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
        return v;
    }
    static std::optional<double> parseNumber(const YAML::Node& n) {
        if (!n.IsScalar()) return std::nullopt;
        std::string_view s = n.Scalar();
        if (!s.empty() && s.front() == '+') s.remove_prefix(1);
        return readAll<double>(s);
    }
    static std::optional<std::vector<float>> numbers(const YAML::Node& n) {
        if (!n.IsSequence()) return std::nullopt;
        std::vector<float> out;
        for (const auto& item : n) {
            // One item that is not a number spoils the whole list. Callers then give a single
            // message about the form they expected.
            auto v = parseNumber(item);
            if (!v) return std::nullopt;
            out.push_back(float(*v));
        }
        return out;
    }
    static std::optional<Color> hexColour(std::string_view s) {
        if (s.size() != 7 && s.size() != 9) return std::nullopt;
        if (s.front() != '#') return std::nullopt;
        float parts[4] = {1, 1, 1, 1};
        // Two digits after the # for each part. "#ff8000" runs three times and gives 1, 128/255
        // (about 0.5) and 0, with alpha left at 1; nine characters run a fourth time and set
        // alpha.
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            unsigned v = 0;
            const char* from = s.data() + 1 + i * 2;
            auto [end, ec] = std::from_chars(from, from + 2, v, 16);
            if (ec != std::errc() || end != from + 2) return std::nullopt;
            parts[i] = float(v) / 255.0f;
        }
        return Color{parts[0], parts[1], parts[2], parts[3]};
    }

    std::string file_;
    // Mutable because entries is const and still adds to it. It holds the nodes themselves, since
    // the lookup in at() goes by identity and not by content.
    mutable std::vector<std::pair<YAML::Node, YAML::Mark>> emptyValues_;
    const ScriptRegistry& registry_;
    const AssetCatalog& assets_;
    const std::map<std::string, SpriteCollection, std::less<>>& collections_;
    PieceLookup pieces_;
};

// ---- components ------------------------------------------------------------------
// Each reads its keys onto `out`, so a piece's component keeps what the placing entry
// does not say.

void readSprite(const Reader& r, const YAML::Node& n, SpriteRenderer& out) {
    // Points into `entries`, which is why that list has a name of its own here and is not a
    // temporary of the loop.
    const YAML::Node* nameNode = nullptr;
    YAML::Node collectionNode = n;
    auto entries = r.entries(n, "sprite", kSpriteKeys);
    for (const Entry& e : entries) {
        if (e.key == "asset") out.asset = r.spriteAsset(e.value);
        else if (e.key == "collection") {
            out.collection = r.name(e.value, "a collection name");
            // Called only for its check: an unknown collection is reported at the key that names
            // it, even when no sprite name follows.
            r.collection(e.value, out.collection);
            collectionNode = e.value;
        } else if (e.key == "name") {
            out.sprite = r.name(e.value, "a sprite name");
            nameNode = &e.value;
        } else if (e.key == "drawn") out.drawn = r.flag(e.value);
        else if (e.key == "alpha") out.alpha = r.number(e.value);
        else if (e.key == "tint") out.tint = r.colour(e.value);
        else if (e.key == "layer") out.layer = r.name(e.value, "a layer name");
        else if (e.key == "order") out.order = r.whole(e.value);
        else if (e.key == "pivot") out.pivot = r.vec2(e.value);
        else if (e.key == "flipX") out.flipX = r.flag(e.value);
    }
    // Done after the loop because `name` may be written before `collection`, or the collection may
    // come from the piece. With a piece that has collection fruit, an entry saying only `name:
    // pear` looks up pear in fruit. The asset found replaces one given directly.
    if (nameNode) {
        if (out.collection.empty()) r.fail(*nameNode, "a sprite name needs a `collection`");
        const SpriteCollection& c = r.collection(collectionNode, out.collection);
        auto it = c.find(out.sprite);
        if (it == c.end())
            r.fail(*nameNode, "sprite " + inQuotes(out.sprite) + " is not in collection " + inQuotes(out.collection));
        out.asset = it->second;
    }
    // Tests the merged result, not this entry's keys, so an entry that changes only the alpha of a
    // piece's sprite need not repeat the asset.
    if (out.asset.empty()) r.fail(n, "a sprite needs `asset`, or `collection` and `name`");
}

void readImage(const Reader& r, const YAML::Node& n, UiImage& out) {
    for (const Entry& e : r.entries(n, "image", kImageKeys)) {
        if (e.key == "asset") out.asset = r.spriteAsset(e.value);
        else if (e.key == "drawn") out.drawn = r.flag(e.value);
        else if (e.key == "alpha") out.alpha = r.number(e.value);
        else if (e.key == "tint") out.tint = r.colour(e.value);
        else if (e.key == "layer") out.layer = r.name(e.value, "a layer name");
        else if (e.key == "order") out.order = r.whole(e.value);
        else if (e.key == "pivot") out.pivot = r.vec2(e.value);
    }
    // The asset may also have come from the piece; only an image that has none from either place
    // is refused.
    if (out.asset.empty()) r.fail(n, "missing key \"asset\" in image");
}

void readText(const Reader& r, const YAML::Node& n, TextLabel& out) {
    for (const Entry& e : r.entries(n, "text", kTextKeys)) {
        if (e.key == "text") out.text = r.text(e.value);
        else if (e.key == "size") out.size = r.number(e.value);
        else if (e.key == "color") out.color = r.colour(e.value);
        else if (e.key == "layer") out.layer = r.name(e.value, "a layer name");
        else if (e.key == "order") out.order = r.whole(e.value);
    }
}

void readButton(const Reader& r, const YAML::Node& n, TapButton& out) {
    for (const Entry& e : r.entries(n, "button", kButtonKeys)) {
        // Only the spelling is read here. Whether `target` names an object can be told only when
        // the whole scene is known, and checkTargets does that.
        if (e.key == "call") out.operation = r.name(e.value, "an operation name");
        else if (e.key == "target") out.target = r.text(e.value);
        else if (e.key == "argument") out.argument = r.spriteAsset(e.value);
        else if (e.key == "on") out.on = r.flag(e.value);
        else if (e.key == "interface") out.interfaceButton = r.flag(e.value);
        else if (e.key == "pressScale") out.pressScale = r.number(e.value);
    }
    if (out.operation.empty()) r.fail(n, "missing key \"call\" in button");
}

void readTouch(const Reader& r, const YAML::Node& n, TouchArea& out) {
    auto entries = r.entries(n, "touch", kTouchKeys);
    // These record what this entry says, not what `out` already has. A placing entry may therefore
    // turn a piece's circle into a rect, while giving both in one entry is an error.
    bool rect = false, circle = false;
    for (const Entry& e : entries) {
        if (e.key == "rect") {
            out.shape = TouchArea::Shape::Rect;
            out.size = r.vec2(e.value);
            rect = true;
        } else if (e.key == "circle") {
            out.shape = TouchArea::Shape::Circle;
            out.radius = r.number(e.value);
            circle = true;
        } else if (e.key == "offset") out.offset = r.vec2(e.value);
        else if (e.key == "on") out.on = r.flag(e.value);
        else if (e.key == "solid3d") out.solid3d = r.flag(e.value);
        else if (e.key == "layer") out.layer = r.name(e.value, "a layer name");
    }
    if (rect && circle) r.fail(n, "a touch area is either `rect` or `circle`, not both");
}

void readParticles(const Reader& r, const YAML::Node& n, ParticleEmitter& out) {
    for (const Entry& e : r.entries(n, "particles", kParticleKeys)) {
        const YAML::Node& v = e.value;
        if (e.key == "rate") {
            out.rate = r.number(v);
            // Put as a negated range so that a value that is not a number, for which both
            // comparisons are false, is refused too.
            if (!(out.rate >= 0 && out.rate <= kMaxParticleRate))
                r.fail(v, "expected particles a second from 0 to " + std::to_string(int(kMaxParticleRate)));
        } else if (e.key == "bursts") {
            // A list given by the placing entry replaces the piece's bursts and is not added to
            // them. Its length is checked before any item is read.
            out.bursts.clear();
            const auto list = r.list(v, "a list of [time, count]");
            if (list.size() > kMaxBursts) r.fail(v, "more than " + std::to_string(kMaxBursts) + " bursts");
            for (const auto& b : list) {
                if (!b.IsSequence() || b.size() != 2) r.fail(b, "expected [time, count]");
                out.bursts.push_back({r.number(b[0]), r.whole(b[1])});
                if (out.bursts.back().count < 0 || out.bursts.back().count > kMaxParticles)
                    r.fail(b[1], "expected a burst of 0 to " + std::to_string(kMaxParticles) + " particles");
            }
        } else if (e.key == "duration") out.duration = r.number(v);
        else if (e.key == "looping") out.looping = r.flag(v);
        else if (e.key == "lifetime") out.lifetime = r.number(v);
        else if (e.key == "lifetimeSpread") out.lifetimeSpread = r.number(v);
        else if (e.key == "speed") out.speed = r.number(v);
        else if (e.key == "speedSpread") out.speedSpread = r.number(v);
        else if (e.key == "direction") out.direction = r.number(v);
        else if (e.key == "spread") out.spread = r.number(v);
        else if (e.key == "gravity") out.gravity = r.vec2(v);
        else if (e.key == "area") out.area = r.vec2(v);
        else if (e.key == "startColor") out.startColor = r.colour(v);
        else if (e.key == "endColor") out.endColor = r.colour(v);
        else if (e.key == "startSize") out.startSize = r.number(v);
        else if (e.key == "endSize") out.endSize = r.number(v);
        else if (e.key == "startAlpha") out.startAlpha = r.number(v);
        else if (e.key == "endAlpha") out.endAlpha = r.number(v);
        else if (e.key == "asset") out.asset = r.spriteAsset(v);
        else if (e.key == "layer") out.layer = r.name(v, "a layer name");
        else if (e.key == "order") out.order = r.whole(v);
        else if (e.key == "maxParticles") {
            out.maxParticles = r.whole(v);
            if (out.maxParticles < 0 || out.maxParticles > kMaxParticles)
                r.fail(v, "expected a whole number from 0 to " + std::to_string(kMaxParticles));
        } else if (e.key == "playOnWake") out.playOnWake = r.flag(v);
        else if (e.key == "seed") out.seed = r.seed(v);
    }
    // The bursts may be written in any order; from here on they are in order of time.
    std::sort(out.bursts.begin(), out.bursts.end(),
              [](const auto& a, const auto& b) { return a.time < b.time; });
}

void readSound(const Reader& r, const YAML::Node& n, SoundSource& out) {
    for (const Entry& e : r.entries(n, "sound", kSoundKeys)) {
        if (e.key == "clip") out.clip = r.clip(e.value);
        else if (e.key == "volume") out.volume = r.number(e.value);
        else if (e.key == "loop") out.loop = r.flag(e.value);
        else if (e.key == "playOnWake") out.playOnWake = r.flag(e.value);
        else if (e.key == "music") out.music = r.flag(e.value);
    }
    if (out.clip.empty()) r.fail(n, "missing key \"clip\" in sound");
}

AnimationClip::Channel channelOf(std::string_view key) {
    using C = AnimationClip::Channel;
    if (key == "posX") return C::PosX;
    if (key == "posY") return C::PosY;
    if (key == "rotZ") return C::RotZ;
    if (key == "scaleX") return C::ScaleX;
    if (key == "scaleY") return C::ScaleY;
    // Only "alpha" gets this far, because entries has already checked the key against kTrackKeys.
    // A channel added there needs its own line above, or it would be taken for alpha.
    return C::Alpha;
}

void readAnimator(const Reader& r, const YAML::Node& n, Animator& out) {
    AnimationClip& clip = out.clip;
    for (const Entry& e : r.entries(n, "animator", kAnimatorKeys)) {
        if (e.key == "on") out.on = r.flag(e.value);
        else if (e.key == "length") clip.length = r.number(e.value);
        else if (e.key == "loop") clip.loop = r.flag(e.value);
        else if (e.key == "tracks") {
            // As with bursts, new tracks take the place of all the piece's tracks. Keys like
            // `length` and `loop` that are not given keep the piece's values.
            clip.tracks.clear();
            for (const Entry& t : r.entries(e.value, "tracks", kTrackKeys)) {
                AnimationClip::Track track{channelOf(t.key), {}};
                for (const auto& k : r.list(t.value, "a list of [time, value]")) {
                    if (!k.IsSequence() || k.size() != 2) r.fail(k, "expected [time, value]");
                    float time = r.number(k[0]);
                    // Equal times are allowed, so [0.5, 1] followed by [0.5, 0] passes; only a
                    // step back in time is refused. Keys are not sorted for the writer, unlike the
                    // events below.
                    if (!track.keys.empty() && time < track.keys.back().time)
                        r.fail(k, "keys must be in time order");
                    track.keys.push_back({time, r.number(k[1])});
                }
                clip.tracks.push_back(std::move(track));
            }
        } else if (e.key == "events") {
            clip.events.clear();
            for (const auto& ev : r.list(e.value, "a list of [time, operation]")) {
                if (!ev.IsSequence() || ev.size() != 2) r.fail(ev, "expected [time, operation]");
                clip.events.push_back({r.number(ev[0]), r.name(ev[1], "an operation name")});
            }
            // Stable, so two events at the same time keep the order in which they were written.
            std::stable_sort(clip.events.begin(), clip.events.end(),
                             [](const auto& a, const auto& b) { return a.time < b.time; });
        }
    }
}

void readFrames(const Reader& r, const YAML::Node& n, FrameAnimation& out, std::optional<YAML::Node>& namesNode) {
    for (const Entry& e : r.entries(n, "frames", kFramesKeys)) {
        if (e.key == "frames") {
            out.frames.clear();
            for (const auto& f : r.list(e.value, "a list of sprite names"))
                out.frames.push_back(r.name(f, "a sprite name"));
            // Handed back so that ObjectReader can check the names against the collection later.
            // The `sprite` key may still follow in the same object, so its collection may not be
            // known yet.
            namesNode = e.value;
        } else if (e.key == "fps") {
            out.fps = r.number(e.value);
            if (out.fps <= 0) r.fail(e.value, "expected a number above 0");
        } else if (e.key == "loop") out.loop = r.flag(e.value);
        else if (e.key == "playOnWake") out.playOnWake = r.flag(e.value);
    }
}

void readScroll(const Reader& r, const YAML::Node& n, ScrollArea& out) {
    for (const Entry& e : r.entries(n, "scroll", kScrollKeys)) {
        if (e.key == "content") out.contentSize = r.vec2(e.value);
        else if (e.key == "view") out.viewSize = r.vec2(e.value);
        else if (e.key == "horizontal") out.horizontal = r.number(e.value);
        else if (e.key == "vertical") out.vertical = r.number(e.value);
    }
}

void readMask(const Reader& r, const YAML::Node& n, CutMask& out) {
    // A shade or width outside its range is pulled to the nearest end and not refused: a shade of
    // 1.5 becomes 1. The path in `holes` is checked by checkMasks when the tree is complete.
    for (const Entry& e : r.entries(n, "mask", kMaskKeys)) {
        if (e.key == "holes")
            out.holes = r.name(e.value, "a path below the object");
        else if (e.key == "on")
            out.on = r.flag(e.value);
        else if (e.key == "shade")
            out.shade = std::clamp(r.number(e.value), 0.0f, 1.0f);
        else if (e.key == "shadeWidth")
            out.shadeWidth = std::clamp(r.number(e.value), 0.0f, 2.0f);
    }
}

// A script written as a class name or as {class, fields, enabled}. A script of a class the
// object already has (from its piece) takes the new field values over the piece's own.
void readScript(const Reader& r, const YAML::Node& n, std::vector<ScriptDef>& scripts,
                std::vector<bool>& matched) {
    // For the short form the node itself is the class name, and `entries` stays empty, so the loop
    // over the keys further down does nothing.
    const YAML::Node* classNode = &n;
    std::vector<Entry> entries;
    if (n.IsMap()) {
        entries = r.entries(n, "script", kScriptKeys);
        auto it = std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return e.key == "class"; });
        if (it == entries.end()) r.fail(n, "missing key \"class\" in script");
        classNode = &it->value;
    } else if (!n.IsScalar()) {
        r.fail(n, "expected a script class name or { class: Name, fields: {...} }");
    }
    std::string className = r.name(*classNode, "a script class name");
    const ScriptClassInfo& info = r.scriptClass(*classNode, className);

    // Looks for a script of the same class that no earlier item has claimed. With one Spin from
    // the piece, a first Spin in the list updates it and a second one is added as a new script.
    // `matched` always has one flag for each script.
    ScriptDef* def = nullptr;
    for (size_t i = 0; i < scripts.size(); ++i)
        if (!matched[i] && scripts[i].className == className) {
            def = &scripts[i];
            matched[i] = true;
            break;
        }
    if (!def) {
        ScriptDef fresh;
        fresh.className = className;
        scripts.push_back(std::move(fresh));
        matched.push_back(true);
        // Taken after the push_back, which may move the whole vector and would leave an earlier
        // pointer hanging.
        def = &scripts.back();
    }
    // A script taken over from a piece now points at the placing entry, so later errors name the
    // place where it was last changed.
    def->at = r.at(n);
    for (const Entry& e : entries) {
        if (e.key == "enabled") def->enabled = r.flag(e.value);
        if (e.key != "fields") continue;
        if (!e.value.IsMap()) r.fail(e.value, "expected a map of field: value");
        for (auto it = e.value.begin(); it != e.value.end(); ++it) {
            std::string field = r.name(it->first, "a field name");
            // Checked here, where the key's own place is known. The message lists the fields the
            // class does have.
            if (!info.fields.count(field)) {
                std::vector<std::string> known;
                for (const auto& [k, setter] : info.fields) known.push_back(k);
                r.fail(it->first, "script class " + inQuotes(className) + " has no field " + inQuotes(field) +
                                      (known.empty() ? "; it has no fields" : "; fields: " + joined(known)));
            }
            Value v = r.value(it->second);
            // Replaces the value of a field the piece already set and leaves the piece's other
            // fields alone. New fields go to the end, so setters run in the order the fields first
            // appeared.
            auto same = std::find_if(def->fields.begin(), def->fields.end(),
                                     [&](const auto& f) { return f.first == field; });
            if (same != def->fields.end()) same->second = std::move(v);
            else def->fields.emplace_back(field, std::move(v));
        }
    }
}

PresetTween readTween(const Reader& r, const YAML::Node& n) {
    PresetTween t;
    t.at = r.at(n);
    TweenSpec& s = t.spec;
    auto entries = r.entries(n, "tween", kTweenKeys);
    // A first pass only finds the kind, because keys may come in any order and `from` cannot be
    // read without it. The pointer goes into `entries`, which lives until the end of the function.
    const Entry* kind = nullptr;
    for (const Entry& e : entries) {
        if (!contains(kTweenKinds, e.key)) continue;
        if (kind) r.fail(e.keyNode, "a tween does one thing: " + inQuotes(kind->key) + " and " + inQuotes(e.key));
        kind = &e;
    }
    if (!kind) r.fail(n, "a tween needs one of " + joined(kTweenKinds));

    // Single-number kinds keep their value in x; a rotation is degrees about z, or
    // [x, y, z] as on the object.
    const std::string& k = kind->key;
    bool single = k == "moveX" || k == "moveY" || k == "fade";
    // Used for both the value and `from`, so the two always have the same form. `fade: 0.5`
    // becomes (0.5, 0, 0), and `rotate: 90` becomes (0, 0, 90).
    auto readValue = [&](const YAML::Node& v, float z) {
        if (k == "rotate") return r.rotation(v);
        if (!single) return r.vec3(v, z);
        return Vec3{r.number(v), 0, 0};
    };
    if (k == "move") s.property = TweenProperty::Position;
    else if (k == "moveX") s.property = TweenProperty::PositionX;
    else if (k == "moveY") s.property = TweenProperty::PositionY;
    else if (k == "scale") s.property = TweenProperty::Scale;
    else if (k == "fade") s.property = TweenProperty::Alpha;
    else if (k == "rotate") s.property = TweenProperty::Rotation;
    else s.property = TweenProperty::Jump;
    // The z that a two-number value leaves out: 1 for a scale, so that depth is not squeezed to
    // nothing, and 0 for a move or a jump.
    float z = k == "scale" ? 1.0f : 0.0f;
    s.to = readValue(kind->value, z);

    bool jumpKeys = false;
    for (const Entry& e : entries) {
        const YAML::Node& v = e.value;
        if (e.key == "from") {
            s.from = readValue(v, z);
            s.hasFrom = true;
        } else if (e.key == "power") {
            s.jumpPower = r.number(v);
            jumpKeys = true;
        } else if (e.key == "jumps") {
            s.jumps = r.whole(v);
            if (s.jumps < 1) r.fail(v, "expected a whole number of 1 or more");
            jumpKeys = true;
        } else if (e.key == "relative") s.relative = r.flag(v);
        else if (e.key == "local") s.local = r.flag(v);
        else if (e.key == "duration") {
            s.duration = r.number(v);
            if (s.duration < 0) r.fail(v, "expected a number of 0 or more");
        } else if (e.key == "delay") s.delay = r.number(v);
        else if (e.key == "ease") s.ease = r.ease(v);
        else if (e.key == "loops") {
            s.loops = r.whole(v);
            // -1 means endless. 0 and anything below -1 are refused.
            if (s.loops == 0 || s.loops < -1) r.fail(v, "expected a count of 1 or more, or -1 for endless");
        } else if (e.key == "loop") {
            std::string mode = r.text(v);
            if (mode == "restart") s.loopMode = LoopMode::Restart;
            else if (mode == "yoyo") s.loopMode = LoopMode::Yoyo;
            else r.fail(v, "expected restart or yoyo");
        } else if (e.key == "gap") {
            s.gap = r.number(v);
            if (s.gap < 0) r.fail(v, "expected a number of 0 or more");
        } else if (e.key == "calm")
            s.calm = r.flag(v);
        else if (e.key == "group")
            t.group = r.text(v);
        else if (e.key == "autoPlay") t.autoPlay = r.flag(v);
        else if (e.key == "onDone") t.onDone = r.name(v, "an operation name");
        else if (e.key == "onDoneTarget") t.onDoneTarget = r.text(v);
    }
    // Waits until all keys are read, as `power` may stand before or after `jump`. It complains
    // about the whole tween, whichever of the two keys was given.
    if (jumpKeys && s.property != TweenProperty::Jump) r.fail(n, "`power` and `jumps` belong to a `jump` tween");
    // Compares the final values, so a gap without any `loops` key is also judged by the count
    // TweenSpec starts with. A gap of 0 is allowed anywhere.
    if (s.gap > 0 && s.loops >= 0) r.fail(n, "`gap` belongs to an endless tween (loops: -1)");
    return t;
}

// ---- objects -----------------------------------------------------------------------

struct PathCheck {
    // An object path together with the place it was written.
    std::string path;
    SourcePlace at;
};

// Builds an ObjectDef and everything below it, with pieces copied in. One reader serves one file
// and counts its objects, so it must not be used again for another file, or the counts would add
// up.
class ObjectReader {
public:
    explicit ObjectReader(const Reader& r) : r_(r) {}

    // A piece file may leave out `name`: the piece is then named after its file.
    ObjectDef read(const YAML::Node& n, const std::string& defaultName = {}) {
        // Counted before anything is read, so a file that is too large stops at the object that
        // passes the limit.
        count(n, 1);
        auto entries = r_.entries(n, "object", kObjectKeys);
        auto find = [&](std::string_view key) -> const Entry* {
            for (const Entry& e : entries)
                if (e.key == key) return &e;
            return nullptr;
        };

        ObjectDef def;
        size_t ownChildren = 0;
        if (const Entry* use = find("use")) {
            const ObjectDef& piece = r_.piece(r_.name(use->value, "a piece name"), use->value);
            // This entry is already counted as the piece's root, so only what lies below is added.
            // A piece of 5 objects adds 4 here and 5 in all.
            count(use->value, objectsIn(piece) - 1);
            // Copies the piece, so the entry's changes stay out of the shared def that other
            // entries are made from. Without a `name` the object keeps the piece's name.
            def = piece;
            // The children up to this number come from the piece and were checked when it was
            // read; checkSiblings starts after them.
            ownChildren = def.children.size();
        } else if (!find("name")) {
            if (defaultName.empty()) r_.fail(n, "missing key \"name\" in object");
            def.name = defaultName;
        }
        def.at = r_.at(n);

        // One flag for each script from the piece. They are shared by all items of the `scripts`
        // list, so that two items of the same class do not both change the same script.
        std::vector<bool> matched(def.scripts.size(), false);
        std::optional<YAML::Node> framesNames;
        bool activeGiven = false;
        // Keys are applied on top of what the piece gave. For a component, value_or copies the
        // piece's one or makes a default, emplace puts that copy back, and the reader then changes
        // only the keys that were written.
        for (const Entry& e : entries) {
            const YAML::Node& v = e.value;
            if (e.key == "name") def.name = r_.name(v, "an object name");
            else if (e.key == "position") def.position = r_.vec3(v, 0);
            else if (e.key == "rotation") def.rotation = r_.rotation(v);
            else if (e.key == "scale") def.scale = r_.vec3(v, 1);
            else if (e.key == "active") {
                def.active = r_.flag(v);
                // Remembers that the entry itself said something about `active`. def.active alone
                // cannot tell, as its value may be a default or come from the piece.
                activeGiven = true;
            } else if (e.key == "keep") def.keep = r_.flag(v);
            else if (e.key == "template") def.isTemplate = r_.flag(v);
            else if (e.key == "blockTouches") def.blockTouches = r_.flag(v);
            else if (e.key == "anchor") readAnchor(v, def);
            else if (e.key == "sprite") readSprite(r_, v, def.sprite.emplace(def.sprite.value_or(SpriteRenderer{})));
            else if (e.key == "image") readImage(r_, v, def.image.emplace(def.image.value_or(UiImage{})));
            else if (e.key == "text") readText(r_, v, def.text.emplace(def.text.value_or(TextLabel{})));
            else if (e.key == "button") readButton(r_, v, def.button.emplace(def.button.value_or(TapButton{})));
            else if (e.key == "touch") readTouch(r_, v, def.touch.emplace(def.touch.value_or(TouchArea{})));
            else if (e.key == "particles")
                readParticles(r_, v, def.particles.emplace(def.particles.value_or(ParticleEmitter{})));
            else if (e.key == "sound") readSound(r_, v, def.sound.emplace(def.sound.value_or(SoundSource{})));
            else if (e.key == "animator") readAnimator(r_, v, def.animator.emplace(def.animator.value_or(Animator{})));
            else if (e.key == "frames")
                readFrames(r_, v, def.frames.emplace(def.frames.value_or(FrameAnimation{})), framesNames);
            else if (e.key == "scroll") readScroll(r_, v, def.scroll.emplace(def.scroll.value_or(ScrollArea{})));
            else if (e.key == "mask")
                readMask(r_, v, def.mask.emplace(def.mask.value_or(CutMask{})));
            else if (e.key == "scripts") {
                for (const auto& s : r_.list(v, "a list of scripts")) readScript(r_, s, def.scripts, matched);
            } else if (e.key == "tweens") {
                // Tweens replace those of the piece, whereas scripts are merged by class and
                // children are added after the piece's own. An empty list is thus a way to take
                // all of a piece's tweens off.
                def.tweens.clear();
                for (const auto& t : r_.list(v, "a list of tweens")) def.tweens.push_back(readTween(r_, t));
            } else if (e.key == "children") {
                for (const auto& c : r_.list(v, "a list of objects")) def.children.push_back(read(c));
            }
        }
        // A template waits inactive for Spawn unless the entry says otherwise.
        if (def.isTemplate && !activeGiven) def.active = false;

        // Must wait for the end of the loop: the collection may come from a `sprite` key written
        // after `frames`, or from the piece.
        if (framesNames) checkFrames(def, *framesNames);
        checkSiblings(def.children, ownChildren);
        return def;
    }

    // Names must be unique among siblings so that object paths name one object.
    static void checkSiblings(const std::vector<ObjectDef>& list, size_t from = 0) {
        // Each new item is compared with everything before it. With 3 children from a piece and 2
        // added, only items 3 and 4 are tested, but against the piece's children as well. Without
        // a piece it starts at 1, as the first item has nothing before it.
        for (size_t i = std::max<size_t>(from, 1); i < list.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (list[i].name == list[j].name)
                    throw ContentError(list[i].at, "duplicate object name " + inQuotes(list[i].name) +
                                                       " among siblings (the first is at " + list[j].at.str() + ")");
    }

private:
    // `none` lets a placing entry take a piece off its edge.
    void readAnchor(const YAML::Node& v, ObjectDef& def) const {
        // Read with text() and not name(), so an empty string too ends in the message that lists
        // the known edges.
        const std::string name = r_.text(v);
        if (name == "none") {
            def.anchor.reset();
            return;
        }
        const std::optional<Edge> edge = ParseEdge(name);
        if (!edge)
            r_.fail(v, "unknown anchor " + inQuotes(name) + " (one of: " + std::string(kEdgeNames) + ", none)");
        def.anchor = EdgeAnchor{*edge, {}};
    }

    static size_t objectsIn(const ObjectDef& def) {
        // Counts the object itself, so the smallest result is 1 and the subtraction in read cannot
        // go below zero.
        size_t n = 1;
        for (const ObjectDef& c : def.children) n += objectsIn(c);
        return n;
    }
    // Pieces placed in pieces multiply: the bound is on what the scene ends up holding.
    void count(const YAML::Node& n, size_t more) {
        // The sum runs on over the whole file. A piece of 100 objects placed ten times counts as
        // 1000, however short the YAML is.
        objects_ += more;
        if (objects_ > kMaxSceneObjects)
            r_.fail(n, "more than " + std::to_string(kMaxSceneObjects) + " objects in one file");
    }

    void checkFrames(const ObjectDef& def, const YAML::Node& names) const {
        if (!def.sprite || def.sprite->collection.empty())
            r_.fail(names, "frames are sprite names: the object needs a sprite with a `collection`");
        const SpriteCollection& c = r_.collection(names, def.sprite->collection);
        // Goes over the YAML list and not def.frames, because only the nodes know the place of
        // each name.
        for (const auto& f : names)
            if (!c.count(f.Scalar()))
                r_.fail(f, "sprite " + inQuotes(f.Scalar()) + " is not in collection " + inQuotes(def.sprite->collection));
    }

    const Reader& r_;
    size_t objects_ = 0;
};

// ---- whole scenes ----------------------------------------------------------------------

void collectPaths(const std::vector<ObjectDef>& list, const std::string& prefix, std::set<std::string>& out) {
    for (const ObjectDef& o : list) {
        // Gives "menu" for a root object and "menu/play" for its child. Both are put in, as a path
        // may point at any level.
        std::string path = prefix.empty() ? o.name : prefix + "/" + o.name;
        out.insert(path);
        collectPaths(o.children, path, out);
    }
}

// The place of the scalar in `v` that reads `text`, for an error about one item of a list.
const SourcePlace* placeOfText(const Value& v, const std::string& text) {
    // Depth first, so the first match in file order wins. For a list of two paths of which the
    // second is missing, the error lands on that item and not on the start of the list.
    if (v.isScalar() && v.text() == text) return &v.at();
    for (const Value& item : v.items())
        if (auto at = placeOfText(item, text)) return at;
    for (const auto& [k, item] : v.entries())
        if (auto at = placeOfText(item, text)) return at;
    return nullptr;
}

// Sets every authored field on a throwaway instance, with object paths resolved in the scene.
void checkScripts(const std::vector<ObjectDef>& list, const std::set<std::string>& paths,
                  const ScriptRegistry& registry) {
    for (const ObjectDef& o : list) {
        for (const ScriptDef& s : o.scripts) {
            const ScriptClassInfo* info = registry.find(s.className);
            if (!info) throw ContentError(s.at, "unknown script class " + inQuotes(s.className));
            // A fresh instance for each script. Its fields are set once to see whether the values
            // fit, and then it is dropped.
            std::unique_ptr<Script> probe = info->make();
            for (const auto& [field, value] : s.fields) {
                // A value without a place of its own, such as an empty one, has no line, and the
                // script's place is used for it.
                const SourcePlace& at = value.at().line > 0 ? value.at() : s.at;
                std::optional<std::string> missing;
                FieldContext context;
                context.resolveObject = [&](const std::string& path) -> ObjectId {
                    // An empty path counts as no object and is accepted. For an unknown path only
                    // the first is kept, and the setter still runs to its end, so the error is
                    // raised after it returns.
                    if (path.empty()) return {};
                    auto it = paths.find(path);
                    if (it == paths.end()) {
                        if (!missing) missing = path;
                        return {};
                    }
                    // The number is just the path's position in the sorted set. It shows the
                    // setter that the object was found and names no object of a running stage.
                    return ObjectId{uint32_t(std::distance(paths.begin(), it)), 1};
                };
                auto setter = info->fields.find(field);
                if (setter == info->fields.end())
                    throw ContentError(at, "script class " + inQuotes(s.className) + " has no field " + inQuotes(field));
                std::optional<std::string> error = setter->second(*probe, value, context);
                // Looked at before the setter's own error, because a missing object may be the
                // cause of that error and is the more useful thing to report.
                if (missing) {
                    const SourcePlace* item = placeOfText(value, *missing);
                    throw ContentError(item ? *item : at, "field " + inQuotes(field) + " of " + s.className +
                                                              ": no object " + inQuotes(*missing) + " in the scene");
                }
                if (error)
                    throw ContentError(at, "field " + inQuotes(field) + " of " + s.className + ": " + MessageHead(*error));
            }
        }
        checkScripts(o.children, paths, registry);
    }
}

// Every object name and tween group of a tree of objects.
void collectNames(const std::vector<ObjectDef>& list, std::set<std::string, std::less<>>& names,
                  std::set<std::string, std::less<>>* groups) {
    // Takes bare names, not paths, since scripts look these up by name alone. `groups` may be null
    // for a caller that needs only the names.
    for (const ObjectDef& o : list) {
        names.insert(o.name);
        if (groups)
            for (const PresetTween& t : o.tweens)
                if (!t.group.empty()) groups->insert(t.group);
        collectNames(o.children, names, groups);
    }
}

// The names a script's code finds objects and tween groups by: a scene that gives the
// script must have them, or its error shows only when that code runs. Names kept from
// another scene are looked for in the whole build list, once every scene is read.
void checkLookups(const std::vector<ObjectDef>& list, const std::set<std::string, std::less<>>& names,
                  const std::set<std::string, std::less<>>& groups, const ScriptRegistry& registry) {
    for (const ObjectDef& o : list) {
        for (const ScriptDef& s : o.scripts) {
            const ScriptClassInfo* info = registry.find(s.className);
            // An unknown class is passed over here; parseWith runs checkScripts first, and that
            // has already stopped the load for it.
            if (!info) continue;
            for (const std::string& name : info->looksUp)
                if (!names.count(name))
                    throw ContentError(s.at, "script " + inQuotes(s.className) + " finds object " + inQuotes(name) +
                                                 " by name, and the scene has none");
            for (const std::string& group : info->playsGroups)
                if (!groups.count(group))
                    throw ContentError(s.at, "script " + inQuotes(s.className) + " plays tween group " +
                                                 inQuotes(group) + ", and no tween of the scene is in it");
            if (info->looksUpOn) {
                // looksUpOn fills in names that depend on the object carrying the script, so it is
                // asked once for each object and not once for each class.
                std::vector<std::string> objects, played;
                info->looksUpOn(o.name, objects, played);
                for (const std::string& name : objects)
                    if (!names.count(name))
                        throw ContentError(s.at, "script " + inQuotes(s.className) + " on " + inQuotes(o.name) +
                                                     " finds object " + inQuotes(name) + " by name, and the scene has none");
                for (const std::string& group : played)
                    if (!groups.count(group))
                        throw ContentError(s.at, "script " + inQuotes(s.className) + " on " + inQuotes(o.name) +
                                                     " plays tween group " + inQuotes(group) +
                                                     ", and no tween of the scene is in it");
            }
        }
        checkLookups(o.children, names, groups, registry);
    }
}

void checkKeptLookups(const std::vector<ObjectDef>& list, const std::set<std::string, std::less<>>& anywhere,
                      const ScriptRegistry& registry) {
    for (const ObjectDef& o : list) {
        // `anywhere` holds the names of all scenes together. One scene that has the object is
        // enough, whichever scene the script is in.
        for (const ScriptDef& s : o.scripts)
            if (const ScriptClassInfo* info = registry.find(s.className))
                for (const std::string& name : info->looksUpKept)
                    if (!anywhere.count(name))
                        throw ContentError(s.at, "script " + inQuotes(s.className) + " finds object " + inQuotes(name) +
                                                     " by name, and no scene of the build list has one");
        checkKeptLookups(o.children, anywhere, registry);
    }
}

// Button targets and on-done targets are object paths too.
void checkTargets(const std::vector<ObjectDef>& list, const std::set<std::string>& paths) {
    for (const ObjectDef& o : list) {
        // Paths start at the root of the scene, so the same full set goes down to every level. An
        // empty target is allowed and not looked up.
        if (o.button && !o.button->target.empty() && !paths.count(o.button->target))
            throw ContentError(o.at, "button of " + inQuotes(o.name) + ": no object " + inQuotes(o.button->target) +
                                         " in the scene");
        for (const PresetTween& t : o.tweens)
            if (!t.onDoneTarget.empty() && !paths.count(t.onDoneTarget))
                throw ContentError(t.at, "onDoneTarget: no object " + inQuotes(t.onDoneTarget) + " in the scene");
        checkTargets(o.children, paths);
    }
}

// A cut-out group's holes are found below it, so a wrong path would cut nothing unseen.
void checkMasks(const std::vector<ObjectDef>& list) {
    for (const ObjectDef& o : list) {
        if (o.mask) {
            // Follows the path one name at a time, starting at the object's children. For
            // "row/slot" it finds row there, goes to row's children and finds slot. An empty path
            // finds nothing to follow and passes.
            const std::vector<ObjectDef>* level = &o.children;
            std::string_view path = o.mask->holes;
            bool found = true;
            while (found && !path.empty()) {
                const size_t slash = path.find('/');
                const std::string_view name = path.substr(0, slash);
                auto it = std::find_if(level->begin(), level->end(),
                                       [&](const ObjectDef& c) { return c.name == name; });
                found = it != level->end();
                if (found) level = &it->children;
                path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
            }
            if (!found)
                throw ContentError(o.at, "mask of " + inQuotes(o.name) + ": no object " +
                                             inQuotes(o.mask->holes) + " below it");
        }
        checkMasks(o.children);
    }
}

SceneDef readScene(const Reader& r, const YAML::Node& doc, const std::string& fileName) {
    SceneDef scene;
    scene.file = fileName;
    auto entries = r.entries(doc, "scene file", kSceneKeys);
    // One reader for all root objects, so kMaxSceneObjects holds for the file as a whole.
    ObjectReader objects(r);
    const Entry* nameEntry = nullptr;
    for (const Entry& e : entries) {
        if (e.key == "scene") {
            scene.name = r.name(e.value, "a scene name");
            nameEntry = &e;
        } else if (e.key == "background") scene.background = r.colour(e.value);
        else if (e.key == "objects") {
            for (const auto& o : r.list(e.value, "a list of objects")) scene.objects.push_back(objects.read(o));
        }
    }
    if (!nameEntry) r.fail(doc, "missing key \"scene\" in scene file");
    // "scenes/menu.yaml" must say `scene: menu`. The build list finds files by name and the
    // library finds scenes by name, so the two may not differ.
    std::string stem = std::filesystem::path(fileName).stem().string();
    if (scene.name != stem)
        r.fail(nameEntry->value, "scene " + inQuotes(scene.name) + " is in a file named " + inQuotes(stem) +
                                     "; the two must match");
    // Only the roots are left to check: read() has checked each list of children on its way up.
    ObjectReader::checkSiblings(scene.objects);

    return scene;
}

}  // namespace

// ---- ContentLibrary ----------------------------------------------------------------------

namespace {

// Used for both the lazy and the finished library, so an unknown piece gives the same message in
// either.
[[noreturn]] void unknownPiece(const std::string& name, const SourcePlace& at, const std::vector<std::string>& known) {
    throw ContentError(at, "unknown piece " + inQuotes(name) +
                               (known.empty() ? "; there are no pieces" : "; pieces: " + joined(known)));
}

SceneDef parseWith(const std::string& text, const std::string& fileName, const ScriptRegistry& registry,
                   const AssetCatalog& assets, const std::map<std::string, SpriteCollection, std::less<>>& collections,
                   const PieceLookup& lookup) {
    Reader reader(fileName, registry, assets, collections, lookup);
    YAML::Node doc = parseYaml(text, fileName);
    SceneDef scene = readScene(reader, doc, fileName);
    // All checks from here on need the finished tree, because a path or a name may refer to an
    // object that stands further down in the file.
    std::set<std::string> paths;
    collectPaths(scene.objects, "", paths);
    checkTargets(scene.objects, paths);
    checkMasks(scene.objects);
    // Has to come before checkLookups, which skips classes it does not know. Names for kept
    // objects are not checked here, since one scene alone cannot answer that; checkKeptNames does
    // it.
    checkScripts(scene.objects, paths, registry);
    std::set<std::string, std::less<>> names, groups;
    collectNames(scene.objects, names, &groups);
    checkLookups(scene.objects, names, groups, registry);
    return scene;
}

// The names kept objects are found by may be in any scene of the build list.
void checkKeptNames(const std::vector<const SceneDef*>& scenes, const ScriptRegistry& registry) {
    // Two passes: a script in the first scene may look for an object of the last one, so all names
    // are collected before the first check.
    std::set<std::string, std::less<>> anywhere;
    for (const SceneDef* scene : scenes) collectNames(scene->objects, anywhere, nullptr);
    for (const SceneDef* scene : scenes) checkKeptLookups(scene->objects, anywhere, registry);
}

}  // namespace

// Scenes and pieces not read yet. A scene is read once, by whichever thread asks first;
// pieces are read one at a time (one may place another), their YAML parsed outside that lock.
struct ContentLibrary::Lazy {
    // A slot goes from waiting to reading and then to done or failed, and never back. The step to
    // reading is made under `lock`, so only one thread can claim a slot.
    enum State { kWaiting, kReading, kDone, kFailed };
    struct Slot {
        std::filesystem::path file;
        // Atomic so that take can see a finished scene without the lock. `def` is written before
        // the state says done and not changed after, so pointers to it stay good for the life of
        // the slot.
        std::atomic<int> state{kWaiting};
        std::optional<SceneDef> def;
        std::optional<ContentError> error;
    };
    struct RawPiece {
        std::string file, text;
        // A lock for each piece, so two threads can parse different pieces at the same time and
        // only those wanting the same one wait.
        std::mutex parsing;
        bool parsed = false;
        YAML::Node doc;
    };

    // Borrowed, not owned. Both the registry and the assets must outlive this object, as scenes
    // may be read long after open has returned.
    const ScriptRegistry* registry = nullptr;
    const AssetCatalog* assets = nullptr;
    std::map<std::string, SpriteCollection, std::less<>> collections;
    // Filled by open before any helper starts. Entries are neither added nor removed after that,
    // which is why piece() may search it without a lock.
    std::map<std::string, std::unique_ptr<RawPiece>, std::less<>> raw;
    // Recursive because reading a piece that places another calls piece() again on the same thread
    // while this lock is held.
    std::recursive_mutex pieceLock;
    std::vector<std::string> reading;  // the chain of pieces being read, for cycles
    // A std::map does not move its elements, so the references piece() returns stay valid while
    // more pieces are added.
    std::map<std::string, ObjectDef, std::less<>> pieces;

    std::mutex lock;
    std::condition_variable changed;
    // A slot holds an atomic and cannot be moved. A deque grows at its end without moving what it
    // holds, where a vector would not even compile.
    std::deque<Slot> slots;  // one per build index
    // Lets fault() answer the usual case, no fault, without taking the lock.
    std::atomic<bool> faulted{false};
    std::optional<ContentError> asked;  // the first fault of a scene somebody asked for
    std::optional<ContentError> late;   // a fault the helpers found after the scenes
    bool stop = false;
    std::atomic<bool> quitting{false};  // the library goes: helpers drop what they read
    // Thrown to leave a half-read scene when the library goes. It has no std::exception base, so
    // it cannot be mistaken for a fault in the content.
    struct Quit {};
    int running = 0;
    std::vector<std::thread> helpers;

    ~Lazy() {
        // `quitting` first, so that helpers in the middle of a scene stop at the next piece they
        // ask for. `stop` is set under the lock, so a helper about to wait cannot miss it. The
        // joins come before any member is destroyed.
        quitting = true;
        {
            std::lock_guard g(lock);
            stop = true;
        }
        changed.notify_all();
        for (std::thread& t : helpers) t.join();
    }

    const ObjectDef& piece(const std::string& name, const SourcePlace& at) {
        if (quitting) throw Quit{};  // a run that ends waits for no helper's piece
        auto it = raw.find(name);
        if (it == raw.end()) {
            std::vector<std::string> known;
            for (const auto& [k, v] : raw) known.push_back(k);
            unknownPiece(name, at, known);
        }
        RawPiece& p = *it->second;
        {
            std::lock_guard g(p.parsing);
            // The second thread to get here finds the tree ready. If parsing throws, `parsed`
            // stays false, and the next one to ask parses again and meets the same error.
            if (!p.parsed) {
                p.doc = parseYaml(p.text, p.file);
                p.parsed = true;
            }
        }
        std::lock_guard g(pieceLock);
        // Checked under pieceLock, because another thread may have finished this piece while we
        // were parsing or waiting.
        if (auto done = pieces.find(name); done != pieces.end()) return done->second;
        // With `door` placing `handle` and `handle` placing `door`, the second request for door
        // finds it in the chain, and the message reads door -> handle -> door. The chain is this
        // thread's own, as the lock keeps others out.
        if (std::find(reading.begin(), reading.end(), name) != reading.end()) {
            std::string chain;
            for (const auto& r : reading) chain += r + " -> ";
            throw ContentError(at, "piece " + inQuotes(name) + " places itself: " + chain + name);
        }
        reading.push_back(name);
        // Takes the name off the chain on an error too. Otherwise the next request for the piece
        // would be reported as placing itself.
        struct Pop {
            std::vector<std::string>& chain;
            ~Pop() { chain.pop_back(); }
        } pop{reading};
        Reader r(p.file, *registry, *assets, collections, lookup());
        ObjectReader objects(r);
        // The map's name serves as the object's name when the file gives none. Pieces placed
        // inside this one come back through lookup() and end up in the same map.
        ObjectDef def = objects.read(p.doc, name);
        return pieces[name] = std::move(def);
    }

    PieceLookup lookup() {
        return [this](const std::string& name, const SourcePlace& at) -> const ObjectDef& { return piece(name, at); };
    }

    SceneDef read(const std::filesystem::path& file) {
        // Touches no slot, so load can call it directly and get errors as exceptions.
        return parseWith(fileText(file), file.string(), *registry, *assets, collections, lookup());
    }

    // Reads a slot this thread has claimed.
    void readSlot(Slot& s) {
        // The reading goes into locals with no lock held, so other scenes can be read or taken
        // meanwhile. Only the result is put in place under the lock.
        std::optional<SceneDef> def;
        std::optional<ContentError> error;
        try {
            def = read(s.file);
        } catch (const Quit&) {
            // The slot is left as reading. That is harmless because this is thrown only while the
            // library is being destroyed, when nobody takes a scene any more.
            return;
        } catch (const ContentError& e) {
            error = e;
        } catch (const std::exception& e) {
            error = ContentError(fileStart(s.file.string()), e.what());
        }
        {
            std::lock_guard g(lock);
            s.def = std::move(def);
            s.error = std::move(error);
            if (s.error) faulted = true;
            // The release pairs with the acquire in take: a thread that sees done also sees the
            // finished def. That is why the state is stored last.
            s.state.store(s.error ? kFailed : kDone, std::memory_order_release);
        }
        changed.notify_all();
    }

    const SceneDef* take(size_t i) {
        // Three cases: a finished scene is returned at once, one being read by a helper is waited
        // for, and one nobody has started is read here on the caller's thread. A null result means
        // it failed, and fault() then tells why.
        Slot& s = slots[i];
        if (s.state.load(std::memory_order_acquire) == kDone) return &*s.def;
        std::unique_lock g(lock);
        changed.wait(g, [&] { return s.state != kReading; });
        if (s.state == kWaiting) {
            s.state = kReading;
            // readSlot takes the same lock itself, and the lock is not recursive, so it has to be
            // free. The slot is marked as reading already, so no helper picks it up in between.
            g.unlock();
            readSlot(s);
            g.lock();
        }
        if (s.state == kDone) return &*s.def;
        // Keeps the first fault only, so a second failing scene does not hide the one met earlier.
        if (!asked) asked = s.error;
        return nullptr;
    }

    void help(size_t from) {
        while (true) {
            Slot* next = nullptr;
            {
                std::lock_guard g(lock);
                if (stop) break;
                // Looks for the nearest waiting scene from `from` on, and wraps round: with 5
                // slots and from = 3 the order is 3, 4, 0, 1, 2. Finding and claiming happen under
                // one lock, so two helpers do not get the same slot.
                for (size_t k = 0; k < slots.size() && !next; ++k) {
                    Slot& s = slots[(from + k) % slots.size()];
                    if (s.state == kWaiting) {
                        s.state = kReading;
                        next = &s;
                    }
                }
            }
            if (!next) break;
            readSlot(*next);
        }
        std::unique_lock g(lock);
        // `running` is counted down under the lock, so exactly one helper sees it reach 0 and goes
        // on to the last checks.
        if (--running > 0) return;
        // The last helper checks what a whole load checks beyond the scenes, once every
        // scene is in (one may still be read by the thread that asked for it).
        changed.wait(g, [&] {
            return stop || std::none_of(slots.begin(), slots.end(), [](const Slot& s) { return s.state == kReading; });
        });
        // Past this point every slot is done: none was waiting when the helpers ran out of work,
        // none is being read and none has failed. Each def below therefore has a value.
        if (stop || faulted) return;
        g.unlock();
        try {
            // Also reads the pieces that no scene places, so a fault in an unused piece is found
            // here as it is by load.
            for (const auto& [name, p] : raw) piece(name, fileStart(p->file));
            std::vector<const SceneDef*> all;
            for (const Slot& s : slots) all.push_back(&*s.def);
            checkKeptNames(all, *registry);
            // Every piece is read: their YAML trees, many times the size of the text, can go.
            // Only reset() lets a tree go: assigning a node joins the memory behind both.
            std::lock_guard pg(pieceLock);
            // piece() finds each of these in `pieces` before it would need the tree, and `parsed`
            // stays true, so nothing parses the emptied text again.
            for (const auto& [name, p] : raw) {
                std::lock_guard parsed(p->parsing);
                p->doc.reset();
                // Swapping with an empty string gives the memory back, whereas clear() would
                // usually keep it.
                std::string().swap(p->text);
            }
        } catch (const Quit&) {
        } catch (const ContentError& e) {
            // The lock was let go for the long checks. fault() reads `late` under it, so it is
            // taken again before writing.
            g.lock();
            late = e;
            faulted = true;
        }
    }
};

void ContentLibrary::load(const std::filesystem::path& root, const ScriptRegistry& registry,
                          const AssetCatalog& assets) {
    // Read into a fresh library so a failed load leaves this one as it was.
    ContentLibrary next;
    // Reuses open to check the collections and the build list and to gather the files. After that
    // everything is read here on the calling thread, in order, without helpers.
    next.open(root, registry, assets);
    Lazy& lazy = *next.lazy_;
    // Reads every piece, placed or not, so an error in any of them stops the load.
    for (const auto& [name, piece] : lazy.raw) lazy.piece(name, fileStart(piece->file));
    std::vector<const SceneDef*> all;
    for (size_t i = 0; i < lazy.slots.size(); ++i) {
        // The scene goes straight into the map, whose elements do not move, so the pointers
        // collected in `all` stay right for checkKeptNames.
        SceneDef& def = next.scenes_[next.buildList_[i]] = lazy.read(lazy.slots[i].file);
        all.push_back(&def);
    }
    checkKeptNames(all, registry);
    // Moved only after the last scene is read, because reading scenes still looks pieces up there.
    next.pieces_ = std::move(lazy.pieces);
    // Without this the finished library would still count as lazy, and scene() would go to slots
    // that were never read instead of to scenes_.
    next.lazy_.reset();
    *this = std::move(next);
}

void ContentLibrary::open(const std::filesystem::path& root, const ScriptRegistry& registry,
                          const AssetCatalog& assets) {
    namespace fs = std::filesystem;
    // As in load, everything is gathered in a fresh library and moved over at the end, so an error
    // on the way leaves this one unchanged.
    ContentLibrary next;
    auto lazy = std::make_shared<Lazy>();
    lazy->registry = &registry;
    lazy->assets = &assets;
    // Reader wants a way to find pieces, but neither of the two files read here can place one.
    PieceLookup noPieces = [](const std::string&, const SourcePlace& at) -> const ObjectDef& {
        throw ContentError(at, "`use` is for objects only");
    };

    // Sprite collections: collection -> { spriteName: asset }.
    fs::path collectionsFile = root / "collections.yaml";
    // The file is optional, and an empty one is allowed: it simply gives no collections.
    if (fs::exists(collectionsFile)) {
        std::string file = collectionsFile.string();
        Reader r(file, registry, assets, next.collections_, noPieces);
        YAML::Node doc = parseYaml(fileText(collectionsFile), file);
        if (!doc.IsNull()) {
            if (!doc.IsMap()) r.fail(doc, "expected a map of collection: { spriteName: asset }");
            // Walks the YAML directly and not through entries, since collection and sprite names
            // are free and no list of allowed keys exists. The test for names given twice is
            // therefore made here.
            for (auto it = doc.begin(); it != doc.end(); ++it) {
                std::string name = r.name(it->first, "a collection name");
                if (next.collections_.count(name)) r.fail(it->first, "collection " + inQuotes(name) + " given twice");
                if (!it->second.IsMap()) r.fail(it->second, "expected a map of spriteName: asset");
                SpriteCollection c;
                for (auto s = it->second.begin(); s != it->second.end(); ++s) {
                    std::string sprite = r.name(s->first, "a sprite name");
                    if (c.count(sprite)) r.fail(s->first, "sprite " + inQuotes(sprite) + " given twice in " + inQuotes(name));
                    c[sprite] = r.spriteAsset(s->second);
                }
                next.collections_[name] = std::move(c);
            }
        }
    }
    // A copy of its own, because next.collections_ moves on with the library while helper threads
    // read this one without a lock.
    lazy->collections = next.collections_;

    // Pieces: only their text now; each is parsed when first placed, so that one piece may place another.
    fs::path piecesDir = root / "pieces";
    if (fs::is_directory(piecesDir)) {
        for (const auto& entry : fs::directory_iterator(piecesDir)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".yaml") continue;
            auto piece = std::make_unique<Lazy::RawPiece>();
            piece->file = entry.path().string();
            piece->text = fileText(entry.path());
            // "pieces/door.yaml" becomes the piece `door`. The text is read now, so a piece that
            // cannot be read is found at open, but mistakes in its YAML show only when it is
            // parsed.
            lazy->raw[entry.path().stem().string()] = std::move(piece);
        }
    }

    // The build list, and the file of every scene it names.
    fs::path buildFile = root / "build.yaml";
    std::string build = buildFile.string();
    Reader r(build, registry, assets, next.collections_, noPieces);
    YAML::Node doc = parseYaml(fileText(buildFile), build);
    auto entries = r.entries(doc, "build list", kBuildKeys);
    // `scenes` is the only allowed key and cannot be given twice, so when there is any entry, the
    // first is that one.
    if (entries.empty()) r.fail(doc, "missing key \"scenes\" in build list");
    // The node stays beside the name so that a name given twice, or one without a file, can be
    // reported at its place in the list.
    std::vector<std::pair<std::string, YAML::Node>> names;
    for (const auto& item : r.list(entries[0].value, "a list of scene names")) {
        std::string name = r.name(item, "a scene name");
        for (const auto& [seen, at] : names)
            if (seen == name)
                r.fail(item, "scene " + inQuotes(name) + " is in the build list twice (first at " + r.at(at).str() + ")");
        names.emplace_back(name, item);
    }
    for (const auto& [name, item] : names) {
        fs::path file = root / "scenes" / (name + ".yaml");
        // Only looks whether the file is there. Its contents are not opened until somebody asks
        // for the scene or a helper gets to it.
        if (!fs::exists(file)) r.fail(item, "no scene file for " + inQuotes(name) + " (" + file.string() + ")");
        next.buildList_.push_back(name);
        // Added in step with buildList_, so that a build index is also the index of the slot.
        // scene() relies on that.
        lazy->slots.emplace_back().file = file;
    }
    next.root_ = root;
    next.lazy_ = std::move(lazy);
    *this = std::move(next);
}

void ContentLibrary::readAhead(int from, int threads) {
    // Does nothing for a library that was loaded whole, has no scenes, or already has helpers.
    if (!lazy_ || !lazy_->helpers.empty() || lazy_->slots.empty()) return;
    Lazy* lazy = lazy_.get();
    // Set before the first thread starts. A quick helper could otherwise count down from too low a
    // number and take itself for the last one.
    lazy->running = threads;
    // A negative start counts as 0, and one past the end wraps: 7 with 5 scenes starts at 2.
    const size_t first = size_t(std::max(from, 0)) % lazy->slots.size();
    // The threads hold a plain pointer, which is enough because ~Lazy joins them before it goes.
    for (int t = 0; t < threads; ++t) lazy->helpers.emplace_back([lazy, first] { lazy->help(first); });
}

void ContentLibrary::waitForReadAhead() {
    if (!lazy_) return;
    for (std::thread& t : lazy_->helpers) t.join();
    // The list is emptied because ~Lazy joins whatever is in it, and joining the same thread twice
    // throws. It also lets readAhead start again.
    lazy_->helpers.clear();
}

std::optional<ContentError> ContentLibrary::fault(bool readAhead) const {
    if (!lazy_ || !lazy_->faulted) return std::nullopt;
    // Faults come in a fixed order: first that of a scene somebody asked for, then, if `readAhead`
    // is set, the first failed scene in build order, and last what the final checks found. With it
    // unset, trouble in scenes nobody asked for stays quiet.
    std::lock_guard g(lazy_->lock);
    if (lazy_->asked) return lazy_->asked;
    if (!readAhead) return std::nullopt;
    for (const Lazy::Slot& s : lazy_->slots)
        if (s.error) return s.error;
    return lazy_->late;
}

const ObjectDef& ContentLibrary::piece(const std::string& name, const SourcePlace& at) const {
    // While the library is lazy this may parse and read the piece on the spot, and so throw for
    // any fault in it. After load or openCompiled it is a plain search.
    if (lazy_) return lazy_->piece(name, at);
    auto it = pieces_.find(name);
    if (it == pieces_.end()) {
        std::vector<std::string> known;
        for (const auto& [k, v] : pieces_) known.push_back(k);
        unknownPiece(name, at, known);
    }
    return it->second;
}

SceneDef ContentLibrary::parseScene(const std::filesystem::path& file, const ScriptRegistry& registry,
                                    const AssetCatalog& assets) const {
    // Only returns the scene. The library is not changed; addScene puts it in.
    return parseSceneText(fileText(file), file.string(), registry, assets);
}

SceneDef ContentLibrary::parseSceneText(const std::string& text, const std::string& fileName,
                                        const ScriptRegistry& registry, const AssetCatalog& assets) const {
    // Captures `this`, which is fine because the lookup is used only while this call runs.
    PieceLookup lookup = [this](const std::string& name, const SourcePlace& at) -> const ObjectDef& {
        return piece(name, at);
    };
    return parseWith(text, fileName, registry, assets, collections_, lookup);
}

void ContentLibrary::addScene(SceneDef scene) {
    std::string name = scene.name;
    // A scene of a known name replaces the old one and keeps its build index. A new name goes to
    // the end of the build list, so the indices of the others do not shift.
    if (scenes_.count(name) == 0 && indexOf(name) < 0) buildList_.push_back(name);
    scenes_[name] = std::move(scene);
}

void ContentLibrary::addCollection(const std::string& name, SpriteCollection collection) {
    collections_[name] = std::move(collection);
}

const SceneDef* ContentLibrary::scene(int buildIndex) const {
    // An index out of range gives null and is no error.
    if (buildIndex < 0 || buildIndex >= int(buildList_.size())) return nullptr;
    // Slots cover only the scenes that open found. One added later by addScene has an index past
    // them and is looked up by name in scenes_.
    if (lazy_ && size_t(buildIndex) < lazy_->slots.size()) return lazy_->take(size_t(buildIndex));
    return scene(std::string_view(buildList_[buildIndex]));
}

const SceneDef* ContentLibrary::scene(std::string_view name) const {
    // Same rule as for an index: a name that has a slot is taken from there, which may read the
    // scene now or wait for a helper. Null means the name is unknown or the scene failed; fault()
    // tells which.
    if (lazy_)
        if (const int i = indexOf(name); i >= 0 && size_t(i) < lazy_->slots.size()) return lazy_->take(size_t(i));
    auto it = scenes_.find(name);
    return it == scenes_.end() ? nullptr : &it->second;
}

int ContentLibrary::indexOf(std::string_view name) const {
    // Gives -1 for a name that is not in the list. Build lists are short and keep their order, so
    // a plain search does.
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == name) return int(i);
    return -1;
}

const SpriteCollection* ContentLibrary::collection(std::string_view name) const {
    // The pointer looks into the library's own map, so it is good only until the library is loaded
    // anew or replaced.
    auto it = collections_.find(name);
    return it == collections_.end() ? nullptr : &it->second;
}

}  // namespace stage

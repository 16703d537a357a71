/*
 * Turns the stage's state into one JSON text: time, scene, objects, settings, textures and log.
 * DumpState() builds the outer object and hands each object id to objectJson(), which adds its
 * scripts through the field describers registered for their class. Values are first made as
 * finished JSON text and then joined by JsonObject, so strings must go through JsonQuote() and
 * numbers that may not be finite through JsonNumber(). The one piece of shared state is the
 * describer set by SetGameManagerJson(), which is called anew for each dump.
 */
#include "stage/record/dump.h"

#include <cmath>
#include <cstdio>
#include <variant>

#include "stage/touch/scroll.h"
#include "stage/motion/simulate.h"
#include "stage/core/stage.h"

namespace stage {

namespace {

// Made on first use and empty until SetGameManagerJson() fills it; DumpState() then writes null
// for "gameManager".
std::function<std::string()>& gameManagerJson() {
    static std::function<std::string()> describe;
    return describe;
}

std::string vec(Vec3 v) {
    return "[" + JsonNumber(v.x) + "," + JsonNumber(v.y) + "," + JsonNumber(v.z) + "]";
}

std::string boolean(bool b) { return b ? "true" : "false"; }

// Writes "key": value pairs of one JSON object, commas in between.
class JsonObject {
public:
    explicit JsonObject(std::string& out) : out_(out) { out_ += '{'; }
    // The closing brace comes only with destruction, so a nested text must not be read while its
    // writer lives. A temporary such as JsonObject(scene).add(...) closes at the end of its
    // statement; a named writer needs a block of its own.
    ~JsonObject() { out_ += '}'; }
    // The key is quoted here but the value goes in as it is, so it must already be JSON. Returns
    // itself so that calls can be chained.
    JsonObject& add(std::string_view key, const std::string& rawValue) {
        if (!first_) out_ += ',';
        first_ = false;
        out_ += JsonQuote(key);
        out_ += ':';
        out_ += rawValue.empty() ? "null" : rawValue;  // a field with nothing to say
        return *this;
    }

private:
    std::string& out_;
    bool first_ = true;
};

// A stored text as a dump shows it: a long one by its head, so that a store filled by
// something else cannot make a dump of gigabytes.
constexpr size_t kDumpedTextBytes = 1024;
std::string dumpedText(const std::string& text) {
    if (text.size() <= kDumpedTextBytes) return text;
    // The text is longer than the limit, so text[cut] exists. If a two-byte character fills bytes
    // 1023 and 1024, byte 1024 is a continuation byte, cut steps back to 1023 and the whole
    // character is dropped.
    size_t cut = kDumpedTextBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;  // whole UTF-8 characters
    return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string scriptsJson(const Stage& stage, const Object& o) {
    std::string out = "[";
    for (size_t i = 0; i < o.scripts.size(); ++i) {
        const Script& s = *o.scripts[i];
        if (i) out += ',';
        JsonObject js(out);
        js.add("class", JsonQuote(s.className())).add("enabled", boolean(s.enabled()));
        std::string fieldsText;
        {
            // Closes at the end of this block, before fieldsText is read. A class the registry
            // does not know leaves "{}", not null.
            JsonObject fs(fieldsText);
            if (const ScriptClassInfo* info = stage.registry().find(s.className()))
                for (const auto& [name, describe] : info->fieldJson) fs.add(name, describe(s));
        }
        js.add("fields", fieldsText);
    }
    return out + "]";
}

// The id must name a live object, as it is used without a check; objectList() filters out the
// others.
std::string objectJson(const Stage& stage, ObjectId id) {
    const Object* o = stage.object(id);
    std::string out;
    JsonObject j(out);
    j.add("name", JsonQuote(o->name))
        .add("path", JsonQuote(stage.pathOf(id)))
        .add("active", boolean(stage.activeInHierarchy(id)))
        .add("activeSelf", boolean(o->activeSelf))
        .add("position", vec(stage.worldPosition(id)))
        .add("scale", vec(stage.worldScale(id)))
        .add("rotation", JsonNumber(stage.worldRotation(id)));
    bool picture = o->sprite || o->image;
    // An item scrolled out of its panel's view is not drawn, whatever its sprite says.
    const bool inView = !picture || !ScrolledOutOfView(stage, id);
    j.add("alpha", picture ? JsonNumber(stage.worldAlpha(id)) : "null");
    // An object with both a sprite and an image is described by its sprite. Each branch writes the
    // same four keys, so a reader finds them on every object.
    if (o->sprite) {
        j.add("sprite", o->sprite->sprite.empty() ? "null" : JsonQuote(o->sprite->sprite))
            .add("asset", JsonQuote(o->sprite->asset))
            .add("drawn", boolean(o->sprite->drawn && inView))
            .add("sortingOrder", std::to_string(o->sprite->order));
    } else if (o->image) {
        j.add("sprite", "null")
            .add("asset", JsonQuote(o->image->asset))
            .add("drawn", boolean(o->image->drawn && inView))
            .add("sortingOrder", std::to_string(o->image->order));
    } else {
        j.add("sprite", "null").add("asset", "null").add("drawn", "null").add("sortingOrder", "null");
    }
    // Where it is drawn on any screen shape: its picture's world box, [minX, minY, maxX, maxY].
    if (picture && stage.spriteSize(*o)) {
        const Rect r = stage.spriteBounds(id);
        j.add("bounds", "[" + JsonNumber(r.minX) + "," + JsonNumber(r.minY) + "," + JsonNumber(r.maxX) + "," +
                            JsonNumber(r.maxY) + "]");
    } else {
        j.add("bounds", "null");
    }
    j.add("text", o->text ? JsonQuote(o->text->text) : "null");
    j.add("button", o->button ? boolean(o->button->on) : "null");
    // Stays empty when there is no button, which add() writes as null; "scroll" below works the
    // same way.
    std::string call;
    if (o->button) {
        const TapButton& b = *o->button;
        // A button without a target is shown as aimed at its own object, by name.
        JsonObject(call)
            .add("operation", JsonQuote(b.operation))
            .add("target", JsonQuote(b.target.empty() ? o->name : b.target))
            .add("argument", b.argument.empty() ? "null" : JsonQuote(b.argument));
    }
    j.add("buttonCall", call);
    std::string scroll;
    if (o->scroll)
        JsonObject(scroll)
            .add("horizontal", JsonNumber(o->scroll->horizontal))
            .add("vertical", JsonNumber(o->scroll->vertical));
    j.add("scroll", scroll);
    j.add("collider", o->touch ? boolean(o->touch->on) : "null");
    // As IsParticlesPlaying and IsSoundPlaying answer the game: a burst that still flies
    // plays, and so does a sound asked to play after a delay.
    j.add("particlesPlaying",
          o->particles ? boolean(o->particles->playing || ParticlesAlive(*o->particles)) : "null");
    j.add("soundPlaying", o->sound ? boolean(o->sound->state == SoundSource::State::Playing) : "null");
    j.add("scripts", scriptsJson(stage, *o));
    return out;
}

std::string objectList(const Stage& stage, const std::vector<ObjectId>& ids) {
    std::string out = "[";
    // A flag, not the index, decides on the comma: if the first id is dead and skipped, the next
    // object must still start without one.
    bool first = true;
    for (ObjectId id : ids) {
        if (!stage.object(id)) continue;
        if (!first) out += ',';
        first = false;
        out += "\n  " + objectJson(stage, id);
    }
    return out + "]";
}

}  // namespace

// The describer must return finished JSON, since its text goes into the dump unquoted. Setting an
// empty function brings back null.
void SetGameManagerJson(std::function<std::string()> describe) { gameManagerJson() = std::move(describe); }

namespace {

// Length of the well-formed UTF-8 character at the start of `s`, or 0 if there is none
// (a stray byte, a cut-off or overlong sequence, a surrogate, beyond U+10FFFF).
size_t utf8Length(std::string_view s) {
    // Reads the first byte unchecked, so `s` must not be empty.
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    // A lead byte whose character is cut off by the end of the text ends here: a final 0xC3 asks
    // for two bytes and only one is left.
    if (n == 0 || s.size() < n) return 0;
    for (size_t i = 1; i < n; ++i)
        if ((b(i) & 0xC0) != 0x80) return 0;
    // After 0xE0 a second byte below 0xA0 would spell a character that fits in two bytes; after
    // 0xED one from 0xA0 up gives a surrogate, as ED A0 80 would be U+D800.
    if (n == 3 && ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) >= 0xA0))) return 0;
    // The same for four bytes: F0 80 is overlong, and F4 90 80 80 would be U+110000, one past the
    // last code point.
    if (n == 4 && ((c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) >= 0x90))) return 0;
    return n;
}

}  // namespace

std::string JsonQuote(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else if (c < 0x80) {
                out += char(c);
            } else if (size_t n = utf8Length(text.substr(i))) {
                out += text.substr(i, n);  // UTF-8 passes through as it is
                // The loop's own ++i takes the last step: a three-byte character at 4 moves i to
                // 6, and the next round starts at 7.
                i += n - 1;
            } else {
                // Only this one byte is replaced, and reading goes on at the very next one, so
                // good text after a bad byte is kept.
                out += "\\ufffd";  // a byte that is no text: the dump stays valid UTF-8
            }
        }
    }
    return out + "\"";
}

std::string JsonNumber(double v) {
    // JSON has no way to write infinity or NaN.
    if (!std::isfinite(v)) return "null";
    if (v == 0) return "0";  // no "-0"
    char buf[32];
    // Nine significant digits are enough to bring any float back exactly; the price is that 0.1f
    // shows as 0.100000001. The longest result, with sign and exponent, is well under 32
    // characters.
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

std::string DumpState(const Stage& stage) {
    std::string out;
    {
        // Lives in its own block so that its closing brace is in `out` before the final newline is
        // added.
        JsonObject j(out);
        j.add("time", JsonNumber(stage.time()));
        j.add("frame", std::to_string(stage.frame()));
        std::string scene;
        JsonObject(scene).add("index", std::to_string(stage.sceneIndex())).add("name", JsonQuote(stage.sceneName()));
        j.add("scene", scene);
        j.add("objects", objectList(stage, stage.sceneObjects()));
        j.add("kept", objectList(stage, stage.keptObjects()));

        std::string settings;
        {
            JsonObject s(settings);
            for (const auto& [key, value] : stage.settings().all()) {
                // Whole numbers stay JSON numbers and texts are quoted, so the setting 5 and the
                // setting "5" can be told apart. Texts are shortened before quoting, so the cut
                // cannot split an escape.
                if (const int* n = std::get_if<int>(&value)) s.add(key, std::to_string(*n));
                else s.add(key, JsonQuote(dumpedText(std::get<std::string>(value))));
            }
        }
        j.add("settings", settings);
        const auto& describe = gameManagerJson();
        j.add("gameManager", describe ? describe() : "null");
        j.add("timeScale", JsonNumber(stage.timeScale()));
        j.add("masterVolume", JsonNumber(stage.masterVolume()));
        const TextureFigures t = stage.services().Textures();
        std::string textures;
        JsonObject(textures).add("count", std::to_string(t.count)).add("bytes", std::to_string(t.bytes));
        j.add("textures", textures);

        std::string log = "[";
        bool first = true;
        for (const Logger::Line& line : stage.log().lines()) {
            if (!first) log += ',';
            first = false;
            // JsonQuote() escapes line breaks inside a message, so each log entry keeps to one
            // line of the dump.
            log += "\n  " + JsonQuote(line.text);
        }
        j.add("log", log + "]");
    }
    return out + "\n";
}

}  // namespace stage

// The compiled form of the content: what a whole load read, as compact bytes. Every
// string is written once, in a table at the front; numbers are varints, floats their
// own four bytes. File names in places are kept relative to the content folder, so a
// form moved with its folder still names the files where they now are.
#include "stage/content/compiled.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>

#include "stage/content/assets.h"
#include "stage/content/content.h"
#include "stage/content/content_limits.h"
#include "stage/core/script.h"

namespace stage {
namespace {

namespace fs = std::filesystem;

// Exactly eight characters with no closing zero, to match Header::magic. decode compares all eight
// with memcmp before it looks at the version or any other field.
constexpr char kMagic[8] = {'S', 'W', 'L', 'F', 'O', 'R', 'M', '\n'};
// Bumped whenever what is written changes; the key holds it too.
constexpr uint32_t kFormVersion = 2;

// ---- a hash for change, not for secrets ------------------------------------------------

struct Hash {
    // The state runs on through each mix, so order counts: mixing 1 then 2 gives another result
    // than 2 then 1. Code that builds a key has to feed it in a fixed order.
    uint64_t h = 0x9e3779b97f4a7c15ull;
    void mix(uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    void bytes(std::string_view s) {
        // The length goes in first because the last piece is padded with zeros: "ab" and "ab"
        // followed by a zero byte have the same tail and differ only in size. A text of 20 bytes
        // is mixed as its size, two words of 8 and a tail of 4.
        mix(s.size());
        size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            uint64_t w;
            std::memcpy(&w, s.data() + i, 8);
            mix(w);
        }
        uint64_t tail = 0;
        std::memcpy(&tail, s.data() + i, s.size() - i);
        mix(tail);
    }
};

// A file's bytes; nothing when it cannot be read.
std::optional<std::string> readWhole(const fs::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string out;
    char buf[16384];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // Asked before fclose, after which the stream may not be touched. fread gives 0 at the end and
    // on an error alike, so without this a file read halfway would pass for a whole one.
    const bool bad = std::ferror(f);
    std::fclose(f);
    if (bad) return std::nullopt;
    return out;
}

void hashFile(Hash& h, const fs::path& root, const fs::path& relative) {
    // The name is mixed in even when the file cannot be read, then a 1 or a 0 for whether there
    // was text. A missing file and an empty one therefore give different keys, and so does a
    // renamed file with the same bytes.
    h.bytes(relative.generic_string());
    std::error_code ec;
    const fs::path file = root / relative;
    // A pipe or folder where a file should be is read from the YAML, which says what is wrong.
    const bool plain = fs::is_regular_file(file, ec);
    auto text = plain ? readWhole(file) : std::nullopt;
    h.mix(text ? 1 : 0);
    if (text) h.bytes(*text);
}

// The YAML files of a folder, by name.
std::vector<fs::path> yamlFiles(const fs::path& root, const char* folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    // A folder that is missing or cannot be opened sets `ec` and gives an empty list rather than
    // an exception. The sort below is needed because a directory is walked in no fixed order,
    // while filesKey must get the same number each time.
    for (fs::directory_iterator it(root / folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".yaml") out.push_back(fs::path(folder) / it->path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

// ---- the fields of each struct, in one list for writing and reading ---------------------

template <class F>
void fields(Vec2& v, F f) {
    // The order of names in each of these lists is the order of the bytes. Out and In both go
    // through the same list, so they cannot drift apart, but adding, removing or moving a name
    // changes the format and calls for a new kFormVersion.
    f(v.x, v.y);
}
template <class F>
void fields(Vec3& v, F f) {
    f(v.x, v.y, v.z);
}
template <class F>
void fields(Color& v, F f) {
    f(v.r, v.g, v.b, v.a);
}
template <class F>
void fields(SpriteRenderer& v, F f) {
    f(v.collection, v.sprite, v.asset, v.drawn, v.alpha, v.tint, v.layer, v.order, v.pivot, v.flipX);
}
template <class F>
void fields(TextLabel& v, F f) {
    f(v.text, v.size, v.color, v.layer, v.order);
}
template <class F>
void fields(UiImage& v, F f) {
    f(v.asset, v.drawn, v.alpha, v.tint, v.layer, v.order, v.pivot);
}
template <class F>
void fields(TapButton& v, F f) {
    f(v.operation, v.target, v.argument, v.on, v.interfaceButton, v.pressScale);
}
template <class F>
void fields(TouchArea& v, F f) {
    f(v.shape, v.size, v.radius, v.offset, v.on, v.solid3d, v.layer);
}
template <class F>
void fields(Particle& v, F f) {
    f(v.pos, v.vel, v.age, v.life, v.size, v.spin, v.angle);
}
template <class F>
void fields(ParticleEmitter::Burst& v, F f) {
    f(v.time, v.count);
}
template <class F>
void fields(ParticleEmitter& v, F f) {
    // Running state such as elapsed, nextBurst and particles is listed beside the authored
    // settings, so an emitter is read back with whatever the written def held.
    f(v.rate, v.bursts, v.duration, v.looping, v.lifetime, v.lifetimeSpread, v.speed, v.speedSpread,
      v.direction, v.spread, v.gravity, v.area, v.startColor, v.endColor, v.startSize, v.endSize,
      v.startAlpha, v.endAlpha, v.asset, v.layer, v.order, v.maxParticles, v.playOnWake, v.playing, v.elapsed,
      v.emitCarry, v.nextBurst, v.seed, v.particles);
}
template <class F>
void fields(SoundSource& v, F f) {
    f(v.clip, v.volume, v.loop, v.playOnWake, v.music, v.state, v.startAt, v.position, v.playCount);
}
template <class F>
void fields(AnimationClip::Key& v, F f) {
    f(v.time, v.value);
}
template <class F>
void fields(AnimationClip::Track& v, F f) {
    f(v.channel, v.keys);
}
template <class F>
void fields(AnimationClip::Event& v, F f) {
    f(v.time, v.operation);
}
template <class F>
void fields(AnimationClip& v, F f) {
    f(v.tracks, v.events, v.length, v.loop);
}
template <class F>
void fields(Animator& v, F f) {
    f(v.clip, v.on, v.time, v.basePos, v.baseScale, v.baseRot, v.baseAlpha, v.hasBase);
}
template <class F>
void fields(FrameAnimation& v, F f) {
    f(v.frames, v.fps, v.loop, v.playOnWake, v.playing, v.paused, v.time, v.frame);
}
template <class F>
void fields(ScrollArea& v, F f) {
    f(v.contentSize, v.viewSize, v.horizontal, v.vertical, v.velocity, v.held);
}
template <class F>
void fields(EdgeAnchor& v, F f) {
    f(v.edge, v.applied);
}
template <class F>
void fields(CutMask& v, F f) {
    f(v.holes, v.on, v.shade, v.shadeWidth);
}
template <class F>
void fields(Parts& v, F f) {
    f(v.sprite, v.image, v.text, v.button, v.touch, v.particles, v.sound, v.animator, v.frames, v.scroll,
      v.blockTouches, v.anchor, v.mask);
}
template <class F>
void fields(TweenSpec& v, F f) {
    f(v.property, v.to, v.hasFrom, v.from, v.duration, v.delay, v.ease, v.loops, v.loopMode, v.jumpPower,
      v.jumps, v.relative, v.local, v.fromDirection, v.axes, v.gap, v.calm);
}
template <class F>
void fields(PresetTween& v, F f) {
    f(v.spec, v.group, v.autoPlay, v.onDone, v.onDoneTarget, v.at);
}
template <class F>
void fields(ScriptDef& v, F f) {
    f(v.className, v.fields, v.enabled, v.at);
}
template <class F>
void fields(ObjectDef& v, F f) {
    // The Parts base is handled as a struct of its own, through its own list. `children` holds
    // more ObjectDefs, so this list is entered again for every level of the tree, and In::enter
    // counts those levels.
    f(static_cast<Parts&>(v), v.name, v.active, v.position, v.rotation, v.scale, v.scripts, v.tweens,
      v.children, v.keep, v.isTemplate, v.at);
}
template <class F>
void fields(SceneDef& v, F f) {
    f(v.name, v.file, v.background, v.objects);
}

// ---- the two directions ----------------------------------------------------------------

struct BadForm {
    // Thrown by In wherever the bytes make no sense. It has no std::exception base, so decode and
    // decodeScenes catch it separately and turn it into the text of `why`.
    std::string why;
};

// Collects the body and the string table side by side. The table can only be put in front once
// everything is written, so finish comes last, after every string has its number.
class Out {
public:
    static constexpr bool kReading = false;
    explicit Out(std::string root) : root_(std::move(root)) {}

    void word(uint64_t v) {
        // Seven bits a byte, lowest first, with the top bit set while more follow. 300 becomes
        // 0xAC 0x02: the low seven bits 0x2C with the top bit set, then the remaining 2. Numbers
        // below 128 take one byte.
        while (v >= 0x80) {
            body_.push_back(char(v | 0x80));
            v >>= 7;
        }
        body_.push_back(char(v));
    }
    template <class T>
    void raw(const T& v) {
        body_.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void text(const std::string& s) {
        // The table keeps pointers to the map's own keys. They stay good because an unordered_map
        // does not move its elements when it grows. A string seen before gives its old number, so
        // the table holds it once.
        auto [it, fresh] = ids_.try_emplace(s, uint32_t(table_.size()));
        if (fresh) table_.push_back(&it->first);
        word(it->second);
    }
    // A file of the content folder is written relative to it.
    void file(const std::string& f) {
        std::string_view rest = f;
        // With the root "content", "content/scenes/menu.yaml" is written as 1 and
        // "scenes/menu.yaml". A path that does not start with the root is written as 0 and its
        // full text. The prefix is compared as plain text, so paths must be spelled the way the
        // root is.
        const bool inside = !root_.empty() && rest.substr(0, root_.size()) == root_;
        word(inside ? 1 : 0);
        if (inside) {
            rest.remove_prefix(root_.size());
            if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
        }
        text(std::string(rest));
    }
    void enter() {}
    void leave() {}
    // What is written from `mark` on gets its length in front, so a reader can hand it
    // to another thread and go on past it.
    size_t mark() const { return body_.size(); }
    void sized(size_t mark) {
        // The length is a varint, so its own width is unknown until the section is complete. The
        // tail is therefore cut off, its size written, and the tail put back. Strings inside it
        // are already numbers in the shared table and need no change.
        std::string tail = body_.substr(mark);
        body_.resize(mark);
        word(tail.size());
        body_ += tail;
    }

    std::string finish() {
        // A second Out serves only to write varints for the table: the number of strings, then
        // each one's size and bytes. The body follows directly, which is the order In's
        // constructor reads.
        Out head("");
        head.word(table_.size());
        for (const std::string* s : table_) {
            head.word(s->size());
            head.body_ += *s;
        }
        return head.body_ + body_;
    }

private:
    std::string root_, body_;
    std::unordered_map<std::string, uint32_t> ids_;
    std::vector<const std::string*> table_;
};

// Reads the bytes in place, without copying them, so the buffer must outlive the reader and its
// sections. Every read goes through need or word, which throw BadForm instead of running past the
// end.
class In {
public:
    static constexpr bool kReading = true;
    In(std::string_view bytes, fs::path root)
        : p_(bytes.data()), end_(bytes.data() + bytes.size()), root_(std::move(root)), table_(&ownTable_) {
        // Each string takes at least the byte of its size, so a count above the bytes left must be
        // wrong. Checking it first keeps a damaged count from asking reserve for a huge amount of
        // memory.
        const uint64_t n = word();
        need(n);
        ownTable_.reserve(size_t(n));
        for (uint64_t i = 0; i < n; ++i) {
            const uint64_t size = word();
            need(size);
            ownTable_.emplace_back(p_, size_t(size));
            p_ += size;
        }
    }
    // A section of `whole`, read on another thread with the same strings.
    In(const In& whole, std::string_view section)
        : p_(section.data()),
          end_(section.data() + section.size()),
          root_(whole.root_),
          table_(whole.table_) {}
    // A copied table_ would still point at the other reader's ownTable_. The constructor for a
    // section shares the table on purpose, and so the whole reader must live until its section
    // readers are finished.
    In(const In&) = delete;

    // A section written with its length in front; this reader goes on past it.
    std::string_view section() {
        const uint64_t n = word();
        need(n);
        const std::string_view out(p_, size_t(n));
        p_ += n;
        return out;
    }

    uint64_t word() {
        uint64_t v = 0;
        // The shift runs 0, 7, up to 63, so a number has at most ten bytes, enough for 64 bits. If
        // the tenth byte still says that more follow, the loop ends and the number is refused.
        for (int shift = 0; shift < 64; shift += 7) {
            need(1);
            const auto b = uint8_t(*p_++);
            v |= uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        throw BadForm{"a number runs on"};
    }
    template <class T>
    void raw(T& v) {
        need(sizeof v);
        std::memcpy(&v, p_, sizeof v);
        p_ += sizeof v;
    }
    size_t id() {
        const uint64_t id = word();
        if (id >= table_->size()) throw BadForm{"a string that is not in the table"};
        return size_t(id);
    }
    const std::string& text() { return (*table_)[id()]; }
    // Each name is joined to the folder once: a scene names a few files many times.
    const std::string& file() {
        const bool inside = word() != 0;
        const size_t at = id();
        if (!inside) return (*table_)[at];
        // Keyed by the string's number in the table. The cache belongs to one reader, so threads
        // that decode different sections share nothing here, and the returned reference stays
        // valid while the cache grows.
        std::string& joined = files_[at];
        if (joined.empty()) joined = (root_ / (*table_)[at]).string();
        return joined;
    }
    // A list can hold no more items than there are bytes left.
    void need(uint64_t n) const {
        if (n > uint64_t(end_ - p_)) throw BadForm{"cut short"};
    }
    void enter() {
        // Damaged bytes could otherwise nest values until the stack runs out. A throw skips the
        // matching leave, which does no harm because the reader is given up at that point.
        if (++depth_ > kMaxYamlDepth) throw BadForm{"nested too deep"};
    }
    void leave() { --depth_; }
    bool done() const { return p_ == end_; }

private:
    const char* p_;
    const char* end_;
    fs::path root_;
    std::vector<std::string> ownTable_;
    // Points at ownTable_ in the reader that read the table, and at that same table in each
    // section reader.
    const std::vector<std::string>* table_;
    std::unordered_map<size_t, std::string> files_;
    int depth_ = 0;
};

// Recognises std::optional by what it can do. io tests for it only after the plain types, strings,
// paths and Value have been dealt with.
template <class T>
concept OptionalLike = requires(T o) {
    o.emplace();
    o.reset();
    bool(o);
    *o;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};

template <class S, class T>
void io(S& s, T& v);

// An item to read into (a pair of a name and a value has no default of its own).
template <class T>
T blank() {
    // An item is made empty first and filled by io afterwards. A pair is built from two empty
    // halves, since value-initialising it may not be possible when its second type does not allow
    // it.
    if constexpr (IsPair<T>::value)
        return T(typename T::first_type{}, typename T::second_type{});
    else
        return T{};
}

// Passes the number of items in either direction. When reading, the argument `n` is ignored and
// the stored number is returned, after need has made sure that a later reserve stays within the
// bytes left.
template <class S>
uint64_t count(S& s, size_t n) {
    if constexpr (S::kReading) {
        const uint64_t m = s.word();
        s.need(m);
        return m;
    } else {
        s.word(n);
        return n;
    }
}

// A Value is written as kind, place and then its content. Its parts are copied out, passed through
// io, and a new Value is built from them when reading. List items and map entries come back here
// through io, one level deeper each time.
template <class S>
void ioValue(S& s, Value& v) {
    s.enter();
    uint64_t kind = uint64_t(v.kind());
    SourcePlace at = v.at();
    if constexpr (S::kReading)
        kind = s.word();
    else
        s.word(kind);
    io(s, at);
    // The kind is a raw number when reading, so any number can turn up; one that names no case
    // ends in the default and refuses the form.
    switch (Value::Kind(kind)) {
        case Value::Kind::Null:
            if constexpr (S::kReading) v = Value();
            break;
        case Value::Kind::Scalar: {
            std::string text = v.text();
            io(s, text);
            if constexpr (S::kReading) v = Value::scalar(std::move(text), std::move(at));
            break;
        }
        case Value::Kind::List: {
            auto items = v.items();
            io(s, items);
            if constexpr (S::kReading) v = Value::list(std::move(items), std::move(at));
            break;
        }
        case Value::Kind::Map: {
            auto entries = v.entries();
            io(s, entries);
            if constexpr (S::kReading) v = Value::map(std::move(entries), std::move(at));
            break;
        }
        default:
            throw BadForm{"a value of no kind"};
    }
    s.leave();
}

// One function for both directions, chosen at compile time by S::kReading. The order of the
// branches matters: bool must come before the integers, because it counts as one, and the last
// branch takes whatever is left as a struct with a list in fields.
template <class S, class T>
void io(S& s, T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        if constexpr (S::kReading)
            v = s.word() != 0;
        else
            s.word(v ? 1 : 0);
    } else if constexpr (std::is_enum_v<T>) {
        if constexpr (S::kReading)
            v = T(s.word());
        else
            s.word(uint64_t(v));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        // Zigzag, so that -1 is one byte.
        if constexpr (S::kReading) {
            const uint64_t z = s.word();
            v = T(int64_t(z >> 1) ^ -int64_t(z & 1));
        } else {
            // The sign moves to the lowest bit: 0, -1, 1, -2 become 0, 1, 2, 3. Plain varints
            // would spend ten bytes on -1. Reading undoes it: 3 shifted right is 1, flipped by the
            // low bit gives -2.
            s.word((uint64_t(int64_t(v)) << 1) ^ uint64_t(int64_t(v) >> 63));
        }
    } else if constexpr (std::is_integral_v<T>) {
        if constexpr (S::kReading)
            v = T(s.word());
        else
            s.word(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        s.raw(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if constexpr (S::kReading)
            v = s.text();
        else
            s.text(v);
    } else if constexpr (std::is_same_v<T, fs::path>) {
        if constexpr (S::kReading)
            v = s.file();
        else
            s.file(v.string());
    } else if constexpr (std::is_same_v<T, SourcePlace>) {
        if constexpr (S::kReading)
            v.file = s.file();
        else
            s.file(v.file);
        io(s, v.line);
        io(s, v.column);
    } else if constexpr (std::is_same_v<T, Value>) {
        ioValue(s, v);
    } else if constexpr (OptionalLike<T>) {
        // A flag goes first and the value follows only when it is set. When reading, a clear flag
        // empties `v`, and a set one starts from a fresh value instead of filling in over an old
        // one.
        bool has = bool(v);
        io(s, has);
        if constexpr (S::kReading) {
            if (!has) {
                v.reset();
                return;
            }
            v.emplace();
        }
        if (has) io(s, *v);
    } else if constexpr (IsVector<T>::value) {
        const uint64_t n = count(s, v.size());
        if constexpr (S::kReading) {
            v.clear();
            v.reserve(size_t(n));
            // Each item is placed in the vector while empty and read where it stands, so a large
            // ObjectDef is not built elsewhere and moved. The reserve above has already made room
            // for all of them.
            for (uint64_t i = 0; i < n; ++i) io(s, v.emplace_back(blank<typename T::value_type>()));
        } else {
            for (auto& item : v) io(s, item);
        }
    } else if constexpr (IsMap<T>::value) {
        const uint64_t n = count(s, v.size());
        if constexpr (S::kReading) {
            v.clear();
            for (uint64_t i = 0; i < n; ++i) {
                typename T::key_type key;
                io(s, key);
                io(s, v[key]);
            }
        } else {
            for (auto& [key, item] : v) {
                // io takes a plain reference because the same code reads. On this side it only
                // looks at the key, so taking away the const does not change the map's order.
                io(s, const_cast<typename T::key_type&>(key));
                io(s, item);
            }
        }
    } else if constexpr (IsPair<T>::value) {
        io(s, v.first);
        io(s, v.second);
    } else {
        s.enter();
        // The comma fold runs from left to right, which is what makes the order in fields the
        // order of the bytes.
        fields(v, [&](auto&... f) { (io(s, f), ...); });
        s.leave();
    }
}

// The header: magic, version, key, the packed body's size, a hash of it and its size unpacked.
// The body is packed with zlib: the same pieces placed in many scenes pack to little.
struct Header {
    // Written and read as raw memory: 8 bytes of magic, two numbers of 4 and four of 8, 48 in all.
    // `spare` fills the place before the 8-byte fields, where the compiler would otherwise leave
    // padding of no set value.
    char magic[8];
    uint32_t version;
    uint32_t spare;
    uint64_t key, size, check, unpacked;
};

// Threads beside the reading one that build scenes.
constexpr size_t kDecodeHelpers = 3;

// Far more than the content's few hundred kilobytes; a header that asks for more is damaged.
constexpr uint64_t kMaxUnpacked = 64u << 20;

// Taken over the packed bytes, so damage is noticed before zlib is given anything to unpack.
uint64_t bodyCheck(std::string_view body) {
    Hash h;
    h.bytes(body);
    return h.h;
}

}  // namespace

fs::path CompiledFormPath(const fs::path& contentRoot) {
    // "game/content/" and "game/content" both give "game/content.form". A path that ends in a
    // slash has no filename, so the last part is dropped first; without that step the form would
    // land inside the folder as ".form".
    fs::path root = contentRoot.lexically_normal();
    if (!root.has_filename()) root = root.parent_path();
    return root.parent_path() / (root.filename().string() + ".form");
}

namespace {

// What the reading checks the files against: the form's own shape, the asset and clip
// names and the script classes.
uint64_t catalogKey(const ScriptRegistry& registry, const AssetCatalog& assets) {
    Hash h;
    h.mix(kFormVersion);
    // A struct that grows makes the forms written before it stale.
    for (size_t size : {sizeof(ObjectDef), sizeof(Parts), sizeof(SceneDef), sizeof(TweenSpec), sizeof(Value),
                        sizeof(ParticleEmitter), sizeof(Animator), sizeof(SpriteRenderer)})
        h.mix(size);
    for (const std::string& name : assets.spriteNames()) {
        h.bytes(name);
        if (auto why = assets.spriteProblem(name)) h.bytes(*why);
    }
    h.mix(0);
    for (const std::string& name : assets.clipNames()) h.bytes(name);
    for (const std::string& line : assets.problems()) h.bytes(line);
    for (const std::string& name : registry.names()) {
        const ScriptClassInfo* info = registry.find(name);
        h.bytes(name);
        for (const auto& [field, setter] : info->fields) h.bytes(field);
        // Each list's length goes in ahead of its names. A name that moves from the end of one
        // list to the start of the next then still changes the key.
        for (const auto* list : {&info->looksUp, &info->looksUpKept, &info->playsGroups}) {
            h.mix(list->size());
            for (const std::string& s : *list) h.bytes(s);
        }
        // looksUpOn is a function and has no bytes to hash, so only whether the class has one goes
        // into the key.
        h.mix(info->looksUpOn ? 1 : 0);
    }
    return h.h;
}

// Every file the reading reads, by name and bytes.
uint64_t filesKey(const fs::path& root) {
    // Covers the two fixed files and then each folder's YAML files, with their number first, so
    // adding or removing a file changes the key as surely as editing one.
    Hash h;
    hashFile(h, root, "build.yaml");
    hashFile(h, root, "collections.yaml");
    for (const char* folder : {"pieces", "scenes"}) {
        auto files = yamlFiles(root, folder);
        h.mix(files.size());
        for (const fs::path& f : files) hashFile(h, root, f);
    }
    return h.h;
}

uint64_t joinKeys(uint64_t files, uint64_t catalog) {
    // The key is made of two halves because they become known at different times: the files can be
    // hashed on the reading thread, while the catalogue half needs the registry and the assets
    // that only openCompiled is given.
    Hash h;
    h.mix(files);
    h.mix(catalog);
    return h.h;
}

}  // namespace

uint64_t CompiledContentKey(const fs::path& root, const ScriptRegistry& registry,
                            const AssetCatalog& assets) {
    // Must join the halves just as openCompiled does, since the number made here is stored in the
    // header and compared with the one made there.
    return joinKeys(filesKey(root), catalogKey(registry, assets));
}

void ContentLibrary::writeCompiled(const fs::path& file, const ScriptRegistry& registry,
                                   const AssetCatalog& assets) const {
    Out out(root_.string());
    // io takes references it could change, and this method is const, so copies are written. The
    // order of list, collections, pieces and scenes is the order decode reads them in.
    auto buildList = buildList_;
    auto collections = collections_;
    auto pieces = pieces_;
    io(out, buildList);
    io(out, collections);
    io(out, pieces);
    // Needs a library that has been loaded whole. After open alone the scenes sit in the lazy
    // slots and scenes_ is empty, so at() would throw. Each scene gets its length in front, which
    // lets decode split them between threads.
    for (const std::string& name : buildList_) {
        SceneDef scene = scenes_.at(name);
        const size_t mark = out.mark();
        io(out, scene);
        out.sized(mark);
    }
    const std::string plain = out.finish();
    // compressBound gives the largest size the packed text can reach, and compress2 then sets
    // packedSize to what it used. The resize below drops the rest before size and check are worked
    // out.
    uLongf packedSize = compressBound(uLong(plain.size()));
    std::string body(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(body.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(plain.data()), uLong(plain.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("cannot pack the compiled form");
    body.resize(packedSize);
    Header head{};
    head.unpacked = plain.size();
    std::memcpy(head.magic, kMagic, sizeof kMagic);
    head.version = kFormVersion;
    // Hashes the files as they are on disk at this moment, so they must still be the ones this
    // library was loaded from.
    head.key = CompiledContentKey(root_, registry, assets);
    head.size = body.size();
    head.check = bodyCheck(body);
    // Written whole under another name first, so a reader never finds half a form.
    const fs::path part = file.string() + ".part";
    {
        // The inner block closes the stream, and with it writes out what is still buffered, before
        // the rename gives the file its final name.
        std::ofstream f(part, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(&head), sizeof head);
        f.write(body.data(), std::streamsize(body.size()));
        if (!f) throw std::runtime_error("cannot write " + part.string());
    }
    fs::rename(part, file);
}

// Reads the form, checks that it is whole, hashes the content's files and decodes it:
// everything but what needs the assets and the scripts.
struct CompiledAhead {
    fs::path root, file;
    // False means there is no form at all, which is no error. When it is true, an empty `why`
    // means the library below is complete and may be used.
    bool present = false;
    std::string why;  // a form that is there and cannot be used
    uint64_t key = 0, files = 0;
    ContentLibrary library;
    std::thread thread;

    // Destroying a std::thread that is still joinable ends the program. The thread also writes to
    // the fields of this object, so it has to finish before they go.
    ~CompiledAhead() {
        if (thread.joinable()) thread.join();
    }

    void read() {
        std::error_code ec;
        present = fs::is_regular_file(file, ec);
        if (!present) return;
        why = decode();
    }

    // Returns an empty string on success and the reason otherwise. The cheap checks of size,
    // magic, version and hash come first, so a form that cannot be used costs little. A failure
    // may leave `library` partly filled, and openCompiled then does not touch it.
    std::string decode() {
        auto bytes = readWhole(file);
        if (!bytes) return "cannot read it";
        Header head;
        if (bytes->size() < sizeof head) return "cut short";
        std::memcpy(&head, bytes->data(), sizeof head);
        if (std::memcmp(head.magic, kMagic, sizeof kMagic) != 0) return "not a compiled form";
        if (head.version != kFormVersion) return "a form of another version";
        const std::string_view body = std::string_view(*bytes).substr(sizeof head);
        if (head.size != body.size()) return "cut short";
        if (head.check != bodyCheck(body)) return "damaged";
        key = head.key;
        // The content's files are hashed beside the unpacking and building.
        std::thread hashing([this] { files = filesKey(root); });
        // Joins on every way out, early returns included. So once decode has returned, `files` is
        // set and no thread uses this object any more.
        struct Join {
            std::thread& t;
            ~Join() { t.join(); }
        } join{hashing};
        if (head.unpacked > kMaxUnpacked) return "damaged";
        std::string plain(size_t(head.unpacked), '\0');
        uLongf plainSize = uLongf(plain.size());
        if (uncompress(reinterpret_cast<Bytef*>(plain.data()), &plainSize,
                       reinterpret_cast<const Bytef*>(body.data()), uLong(body.size())) != Z_OK ||
            plainSize != plain.size())
            return "damaged";
        ContentLibrary& next = library;
        try {
            In in(plain, root);
            io(in, next.buildList_);
            io(in, next.collections_);
            io(in, next.pieces_);
            std::vector<std::string_view> sections;
            // The form has one section for each name in the build list. They are only cut out
            // here, not decoded, which lets the check for left-over bytes happen before any thread
            // starts.
            for (size_t i = 0; i < next.buildList_.size(); ++i) sections.push_back(in.section());
            if (!in.done()) return "bytes left over";
            if (std::string error = decodeScenes(in, sections); !error.empty()) return error;
        } catch (const BadForm& e) {
            return e.why;
        } catch (const std::exception& e) {
            return e.what();
        }
        next.root_ = root;
        return {};
    }

    // The scenes on a few threads: each builds its own objects, and that is most of the time.
    std::string decodeScenes(const In& whole, const std::vector<std::string_view>& sections) {
        // One place for each scene's result and one for its error. A thread writes only at the
        // index it has claimed, so the two vectors need no lock.
        std::vector<SceneDef> scenes(sections.size());
        std::vector<std::string> errors(sections.size());
        std::atomic<size_t> next{0};
        auto work = [&] {
            // `next++` is atomic and gives each index to one thread only. Everything thrown is
            // caught inside the loop, because an exception that leaves a std::thread ends the
            // program.
            for (size_t i; (i = next++) < sections.size();) {
                try {
                    In in(whole, sections[i]);
                    io(in, scenes[i]);
                    if (!in.done()) errors[i] = "bytes left over";
                } catch (const BadForm& e) {
                    errors[i] = e.why;
                } catch (const std::exception& e) {
                    errors[i] = e.what();
                }
            }
        };
        // One helper for every four scenes, up to kDecodeHelpers: 3 scenes give none, 8 give two,
        // 12 or more give three. The calling thread works as well, so with no helpers the scenes
        // are still decoded.
        const size_t helpers = std::min<size_t>(kDecodeHelpers, sections.size() / 4);
        std::vector<std::thread> threads;
        for (size_t t = 0; t < helpers; ++t) threads.emplace_back(work);
        work();
        for (std::thread& t : threads) t.join();
        // Runs after all joins, so the map is filled by one thread. The errors are looked at in
        // build order, so the one reported does not depend on which thread was faster.
        for (size_t i = 0; i < sections.size(); ++i) {
            if (!errors[i].empty()) return errors[i];
            library.scenes_[library.buildList_[i]] = std::move(scenes[i]);
        }
        return {};
    }
};

std::shared_ptr<CompiledAhead> ReadCompiledAhead(const fs::path& contentRoot) {
    auto ahead = std::make_shared<CompiledAhead>();
    ahead->root = contentRoot;
    ahead->file = CompiledFormPath(contentRoot);
    // The thread gets a plain pointer on purpose. If it held a share of its own, it could be the
    // last to let go, and the destructor would then try to join the thread it runs on.
    ahead->thread = std::thread([a = ahead.get()] { a->read(); });
    return ahead;
}

bool ContentLibrary::openCompiled(const fs::path& root, const ScriptRegistry& registry,
                                  const AssetCatalog& assets, std::string* why,
                                  std::shared_ptr<CompiledAhead> ahead) {
    // Without a matching early read the whole work is done here on the calling thread. Otherwise
    // the join must come first, because present, why, key, files and library are written by that
    // thread.
    if (!ahead || ahead->root != root) {
        ahead = std::make_shared<CompiledAhead>();
        ahead->root = root;
        ahead->file = CompiledFormPath(root);
        ahead->read();
    } else if (ahead->thread.joinable()) {
        ahead->thread.join();
    }
    // Three ways to say no: no form gives false without a message, an unusable one fills `why`,
    // and a stale one is silent. In each case this library is left as it was, and the caller can
    // go on to the YAML.
    if (!ahead->present) return false;
    if (!ahead->why.empty()) {
        if (why) *why = ahead->file.string() + ": " + ahead->why + "; reading the YAML";
        return false;
    }
    // Stale: made from other files (an edited copy); nothing to say, the YAML is the truth.
    if (ahead->key != joinKeys(ahead->files, catalogKey(registry, assets))) return false;
    *this = std::move(ahead->library);
    return true;
}

}  // namespace stage

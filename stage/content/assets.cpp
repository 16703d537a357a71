/*
 * Builds the catalogue of sprites and sounds by measuring files on disk, without drawing a picture
 * or decoding audio. AssetCatalog::scan drives it: it gathers the SVG paths, hands their text to
 * svgProblem and svgSize, then measures the sound folder through wavLength and oggLength. What can
 * be measured goes into sprites_ or clips_ by way of addSprite and addClip. What cannot goes into
 * problems_ and, under the name it would have had, into brokenSprites_ or brokenClips_. The
 * lookups at the end only read these maps, so they answer for whatever has been scanned or added
 * by then.
 */
#include "stage/content/assets.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

namespace stage {

namespace {

namespace fs = std::filesystem;

// Art is drawn at 100 SVG units to one world unit.
constexpr float kSvgUnitsPerWorldUnit = 100.0f;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string lower(std::string s) {
    // The cast matters: tolower is undefined for a negative char, which a byte of a non-ASCII file
    // name can be.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The text of the root <svg ...> start tag, without "<svg" and ">"; skips the XML
// declaration, comments and a doctype before it.
std::optional<std::string_view> rootTag(std::string_view text) {
    size_t pos = 0;
    while ((pos = text.find('<', pos)) != std::string_view::npos) {
        std::string_view rest = text.substr(pos);
        // Comments are skipped up to "-->" and not to the first '>', since their text may itself
        // hold tags or a '>'.
        if (rest.starts_with("<!--")) {
            size_t end = text.find("-->", pos);
            if (end == std::string_view::npos) return std::nullopt;
            pos = end + 3;
            continue;
        }
        if (rest.starts_with("<?") || rest.starts_with("<!")) {
            pos = text.find('>', pos);
            if (pos == std::string_view::npos) return std::nullopt;
            continue;
        }
        // The character after "<svg" must end the element's name, so "<svgx>" is refused. The size
        // test comes first because rest[4] is read next.
        if (!rest.starts_with("<svg") || rest.size() < 5 ||
            !(isSpace(rest[4]) || rest[4] == '>' || rest[4] == '/'))
            return std::nullopt;  // the first element is not an svg
        // Find the closing '>' outside quoted values.
        char quote = 0;
        // For <svg width="10"/> this gives ` width="10"/`, a view into the caller's text;
        // attribute() steps over the slash. Counting quotes keeps a '>' inside a value from ending
        // the tag early.
        for (size_t i = 4; i < rest.size(); ++i) {
            char c = rest[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return rest.substr(4, i - 4);
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// The value of one attribute of the tag, matched by its whole name.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
    // Walks the tag one attribute at a time instead of searching for the name, so asking for
    // "width" in `stroke-width="2" width="10"` gives "10". The first match wins, and values of
    // other attributes are stepped over whole.
    size_t i = 0;
    while (i < tag.size()) {
        while (i < tag.size() && (isSpace(tag[i]) || tag[i] == '/')) ++i;
        size_t nameStart = i;
        while (i < tag.size() && !isSpace(tag[i]) && tag[i] != '=' && tag[i] != '/') ++i;
        std::string_view attr = tag.substr(nameStart, i - nameStart);
        while (i < tag.size() && isSpace(tag[i])) ++i;
        if (i >= tag.size() || tag[i] != '=') {
            if (attr.empty()) ++i;
            continue;  // an attribute without a value
        }
        ++i;
        while (i < tag.size() && isSpace(tag[i])) ++i;
        if (i >= tag.size()) break;
        std::string_view value;
        if (tag[i] == '"' || tag[i] == '\'') {
            char q = tag[i++];
            size_t end = tag.find(q, i);
            if (end == std::string_view::npos) return std::nullopt;
            value = tag.substr(i, end - i);
            i = end + 1;
        } else {
            size_t start = i;
            while (i < tag.size() && !isSpace(tag[i])) ++i;
            value = tag.substr(start, i - start);
        }
        if (attr == name) return value;
    }
    return std::nullopt;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A number at the start of `s`; the rest is left in `s`.
std::optional<float> leadingNumber(std::string_view& s) {
    float v = 0;
    const char* first = s.data();
    // from_chars takes a minus sign but no plus, so the plus is stepped over by hand. The prefix
    // removed below is measured from the start of `s` and so includes it.
    if (!s.empty() && s.front() == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), v);
    if (ec != std::errc()) return std::nullopt;
    s.remove_prefix(size_t(ptr - s.data()));
    return v;
}

// A length in SVG user units: a positive number, bare or in px. Other units need a
// viewport we do not have.
std::optional<float> userLength(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    std::string_view s = trim(*text);
    auto v = leadingNumber(s);
    // Written as !(v > 0) and not v <= 0 so that a NaN, which from_chars can read from text, is
    // refused too. What is left after the number decides the unit: "120" and "120px" pass, while
    // "100%" and "12pt" give nothing, and svgSize then turns to the viewBox.
    if (!v || !(*v > 0)) return std::nullopt;
    s = trim(s);
    if (!s.empty() && s != "px") return std::nullopt;
    return v;
}

// "min-x min-y width height", separated by spaces and/or commas.
std::optional<Vec2> viewBoxSize(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    std::string_view s = *text;
    std::array<float, 4> v{};
    // Exactly four numbers must be there: "0 0 200 100" and "0,0,200,100" both give 200 x 100. The
    // first two are read only to get past them. A missing number, text after the fourth, or a
    // width or height that is not above zero gives nothing.
    for (float& part : v) {
        while (!s.empty() && (isSpace(s.front()) || s.front() == ',')) s.remove_prefix(1);
        auto n = leadingNumber(s);
        if (!n) return std::nullopt;
        part = *n;
    }
    if (!trim(s).empty() || !(v[2] > 0) || !(v[3] > 0)) return std::nullopt;
    return Vec2{v[2], v[3]};
}

std::string quoted(const fs::path& file) {
    std::string out = "\"";
    out += file.string();
    out += '"';
    return out;
}

// Both file formats store their numbers lowest byte first, and building them byte by byte works on
// any machine and at any alignment. The top byte is widened to uint32_t before its shift, as 24
// places would push its high bit into the sign of an int.
uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// The most numbers any one path or point list of the text holds.
size_t busiestPath(std::string_view text) {
    size_t most = 0;
    // The white space before "d=" keeps attributes that merely end in d, such as "id=", from being
    // counted as paths.
    for (std::string_view key : {" d=", "\nd=", "\td=", "points="}) {
        for (size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
            const size_t open = at + key.size();
            if (open >= text.size() || (text[open] != '"' && text[open] != '\'')) continue;
            // A value whose quote is never closed is counted to the end of the text.
            const size_t close = text.find(text[open], open + 1);
            const std::string_view value = text.substr(open + 1, close == std::string_view::npos ? close : close - open - 1);
            size_t numbers = 0;
            bool inNumber = false;
            // A number is counted at its first digit, and a point inside it does not end it:
            // "M10.5-3L4" counts 10.5, 3 and 4, so three. This is a cheap measure of how much work
            // a path is, not a parse of it.
            for (char c : value) {
                const bool digit = c >= '0' && c <= '9';
                numbers += digit && !inNumber;
                inNumber = digit || (inNumber && c == '.');
            }
            most = std::max(most, numbers);
        }
    }
    return most;
}

}  // namespace

// The first check that fails gives the reason, so their order matters. The byte limit comes first
// and bounds the text that the later checks walk through; the root tag is tested before the size,
// because svgSize gives nothing in both cases and could not tell them apart. Each reason starts
// with a verb, as scan puts the quoted file name in front of it.
std::string AssetCatalog::svgProblem(std::string_view svgText) {
    if (svgText.size() > kMaxSvgBytes) return "is more than " + std::to_string(kMaxSvgBytes) + " bytes";
    if (!rootTag(svgText)) return "is not an SVG file (no <svg> element first)";
    if (const size_t n = busiestPath(svgText); n > kMaxPathNumbers)
        return "has a path of " + std::to_string(n) + " numbers; at most " + std::to_string(kMaxPathNumbers);
    auto size = svgSize(svgText);
    if (!size) return "has no size: no width and height in px and no viewBox";
    if (size->x > kMaxSvgSide || size->y > kMaxSvgSide) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "declares %g x %g units; at most %g a side", size->x, size->y,
                      kMaxSvgSide);
        return buf;
    }
    return {};
}

std::optional<Vec2> AssetCatalog::svgSize(std::string_view svgText) {
    auto tag = rootTag(svgText);
    if (!tag) return std::nullopt;
    auto width = userLength(attribute(*tag, "width"));
    auto height = userLength(attribute(*tag, "height"));
    auto box = viewBoxSize(attribute(*tag, "viewBox"));
    // Width and height together win over the viewBox, even when its proportions differ. With only
    // width 300 and a viewBox of 200 x 100, the height becomes 300 * 100 / 200 = 150. viewBoxSize
    // lets through only sides above zero, so neither division below is by zero.
    if (width && height) return Vec2{*width, *height};
    if (!box) return std::nullopt;
    // One side given: the other follows the viewBox's proportions.
    if (width) return Vec2{*width, *width * box->y / box->x};
    if (height) return Vec2{*height * box->x / box->y, *height};
    return box;
}

// A sound file opened to read its length; its size, or nothing (with why) when it cannot be read.
static std::optional<uint64_t> openSound(std::ifstream& in, const std::filesystem::path& file, std::string* why) {
    in.open(file, std::ios::binary);
    if (!in) {
        if (why) *why = "cannot be read";
        return std::nullopt;
    }
    // The size is found by going to the end; the stream is then put back at the start, where both
    // callers begin to read.
    in.seekg(0, std::ios::end);
    const uint64_t size = uint64_t(in.tellg());
    in.seekg(0);
    return size;
}

std::optional<double> AssetCatalog::wavLength(const std::filesystem::path& file, std::string* why) {
    auto fail = [&](std::string reason) -> std::optional<double> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    std::ifstream in;
    const auto opened = openSound(in, file, why);
    if (!opened) return std::nullopt;
    const uint64_t fileSize = *opened;
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char*>(head), 12) ||
        std::string_view(reinterpret_cast<char*>(head), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<char*>(head) + 8, 4) != "WAVE")
        return fail("is not a WAV file (no RIFF WAVE header)");

    std::optional<uint64_t> dataBytes;
    uint16_t format = 0, blockAlign = 0;
    uint32_t sampleRate = 0;
    bool haveFmt = false;
    uint64_t pos = 12;
    // Chunks may come in any order; a chunk of odd size is followed by one pad byte.
    while (pos + 8 <= fileSize && !(haveFmt && dataBytes)) {
        unsigned char chunk[8];
        in.seekg(std::streamoff(pos));
        if (!in.read(reinterpret_cast<char*>(chunk), 8)) break;
        std::string_view id(reinterpret_cast<char*>(chunk), 4);
        const uint64_t size = le32(chunk + 4);
        const uint64_t body = pos + 8;
        if (id == "fmt ") {
            unsigned char fmt[16];
            // The stream already stands at the chunk's body, since its 8-byte header has just been
            // read. Here and for the extension below, reading on without a seek relies on that.
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16))
                return fail("has a cut-off format chunk");
            format = le16(fmt);
            const uint16_t channels = le16(fmt + 2);
            sampleRate = le32(fmt + 4);
            blockAlign = le16(fmt + 12);
            const uint16_t bits = le16(fmt + 14);
            // A frame is one sample for every channel. When the file leaves its size at 0 it is
            // worked out, with bits rounded up to whole bytes: 2 channels of 16 bits give 2 * 2 =
            // 4 bytes.
            if (blockAlign == 0) blockAlign = uint16_t(channels * ((bits + 7) / 8));
            if (format == 0xFFFE && size >= 40) {  // extensible: the real format is in the sub-format
                unsigned char ext[24];
                // These 24 bytes follow the 16 already read. The sub-format starts 8 bytes into
                // them, and its first two bytes hold the format code. If the read fails, the
                // format stays 0xFFFE and is refused below.
                if (in.read(reinterpret_cast<char*>(ext), 24)) format = le16(ext + 8);
            }
            haveFmt = true;
        } else if (id == "data") {
            // A writer that never came back to fill in the size leaves it too large.
            dataBytes = std::min(size, fileSize - body);
        }
        // The next chunk is found from the declared size, not from what was read, so unknown
        // chunks are passed over. A chunk of 5 bytes takes 6 here because of its pad byte.
        pos = body + size + (size & 1);
    }
    const bool pcm = format == 1 || format == 3;  // integer or float samples
    if (!haveFmt) return fail("has no format chunk");
    if (!pcm) return fail("holds compressed sound (format " + std::to_string(format) + "), not PCM samples");
    if (!dataBytes) return fail("has no sound data (no data chunk)");
    if (sampleRate == 0 || blockAlign == 0) return fail("has a sample rate or frame size of 0");
    // The inner division is on whole numbers and drops a cut-off last frame. At 44100 Hz with
    // 4-byte frames, 176400 bytes are 44100 frames, so 1 second.
    return double(*dataBytes / blockAlign) / sampleRate;
}

std::optional<double> AssetCatalog::oggLength(const std::filesystem::path& file, std::string* why) {
    auto fail = [why](const char* reason) -> std::optional<double> {
        if (why) *why = reason;
        return {};
    };
    std::ifstream in;
    const auto opened = openSound(in, file, why);
    if (!opened) return std::nullopt;
    const int64_t fileSize = int64_t(*opened);
    // The first page holds the stream's identification: "\x01vorbis", version, channels, rate.
    std::string head(size_t(std::min<int64_t>(fileSize, 256)), '\0');
    in.read(head.data(), std::streamsize(head.size()));
    const size_t id = head.find("\x01vorbis");
    // From the marker on come 7 bytes of marker, 4 of version and 1 of channel count, so the rate
    // sits at 12 to 15, and 16 bytes must be there before it is read.
    if (head.compare(0, 4, "OggS") != 0 || id == std::string::npos || id + 16 > head.size())
        return fail("is not an Ogg Vorbis file");
    const uint32_t rate = le32(reinterpret_cast<const unsigned char*>(head.data()) + id + 12);
    if (rate == 0) return fail("has a sample rate of 0");
    // The last page's granule position is the count of samples per channel.
    const int64_t tailSize = std::min<int64_t>(fileSize, 65536);
    // An Ogg page is at most 65307 bytes (27 of header, 255 of segment table and 255 * 255 of
    // data), so a last page that ends the file lies whole within these 65536.
    std::string tail(size_t(tailSize), '\0');
    in.seekg(fileSize - tailSize);
    in.read(tail.data(), std::streamsize(tail.size()));
    const size_t last = tail.rfind("OggS");
    if (last == std::string::npos || last + 14 > tail.size()) return fail("has no last page");
    uint64_t granule = 0;
    // The granule position fills bytes 6 to 13 of the page, lowest first, so the loop starts at
    // the highest. At a rate of 44100, a position of 88200 gives 2 seconds.
    for (int i = 7; i >= 0; --i) granule = granule << 8 | uint8_t(tail[last + 6 + size_t(i)]);
    return double(granule) / rate;
}

void AssetCatalog::scan(const std::filesystem::path& artRoot, const std::filesystem::path& soundRoot) {
    // Only the reports of the last scan are dropped. Sprites and clips stay, including those added
    // by hand, and a file found again under the same name replaces its entry.
    problems_.clear();
    brokenSprites_.clear();
    brokenClips_.clear();
    std::error_code ec;
    std::vector<fs::path> svgs;
    // The error_code forms are used so that a missing or unreadable folder ends the walk instead
    // of throwing. Art is searched through its subfolders, unlike sound below.
    if (!artRoot.empty() && fs::is_directory(artRoot, ec)) {
        for (auto it = fs::recursive_directory_iterator(artRoot, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec) && lower(it->path().extension().string()) == ".svg")
                svgs.push_back(it->path());
    }
    // Opening and reading a few hundred small files is most of a start: they are read on a
    // few threads at once, then taken in the order the folder gave them.
    struct Read {
        std::optional<Vec2> size;
        std::string why;
    };
    // Sized before a thread starts and never resized after, so each thread can write its own
    // elements without a lock.
    std::vector<Read> reads(svgs.size());
    auto readSome = [&](size_t first, size_t step) {
        for (size_t i = first; i < svgs.size(); i += step) {
            std::error_code fileEc;
            // A file far too big is not read at all.
            std::string text;
            if (const uintmax_t bytes = fs::file_size(svgs[i], fileEc); !fileEc && bytes <= kMaxSvgBytes) {
                // One read of the known size: a character at a time costs more than the rest.
                text.resize(size_t(bytes));
                std::ifstream in(svgs[i], std::ios::binary);
                in.read(text.data(), std::streamsize(bytes));
                // Cut to what really arrived, in case the file got shorter or could not be opened.
                // An empty text is then reported by svgProblem as not an SVG file.
                text.resize(size_t(in.gcount()));
            } else {
                text.assign(kMaxSvgBytes + 1, ' ');  // said too big below
            }
            reads[i].why = svgProblem(text);
            if (reads[i].why.empty()) reads[i].size = svgSize(text);
        }
    };
    // One helper for every 32 files, at most 3; fewer than 32 are read on this thread alone. With
    // 100 files there are 3 helpers and a step of 4: this thread takes 0, 4, 8 and so on, the
    // first helper 1, 5, 9, so no two share an index.
    const size_t helpers = std::min<size_t>(3, svgs.size() / 32);
    std::vector<std::thread> threads;
    for (size_t t = 1; t <= helpers; ++t) threads.emplace_back(readSome, t, helpers + 1);
    readSome(0, helpers + 1);
    // Every thread must have ended before the results are used, and before `svgs` and `reads`,
    // which they hold by reference, go away. The catalogue's own maps are filled only after this,
    // on the calling thread.
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < svgs.size(); ++i) {
        const fs::path& file = svgs[i];
        // The name is the path below the art folder without its ending, always with forward
        // slashes: "menu/play.svg" becomes "menu/play" on Windows too.
        fs::path name = file.lexically_relative(artRoot);
        name.replace_extension();
        if (!reads[i].size) {
            problems_.push_back("assets: " + quoted(file) + ": " + reads[i].why);
            // Kept under the name the sprite would have had, so that spriteProblem can say why it
            // is absent. The "assets: " prefix belongs only to the lines in problems_.
            brokenSprites_[name.generic_string()] = quoted(file) + " " + reads[i].why;
            continue;
        }
        const Vec2 size = *reads[i].size;
        // 250 x 100 SVG units become 2.5 x 1 world units.
        addSprite(name.generic_string(), {size.x / kSvgUnitsPerWorldUnit, size.y / kSvgUnitsPerWorldUnit}, file);
    }
    ec.clear();
    if (!soundRoot.empty() && fs::is_directory(soundRoot, ec)) {
        // Only the folder itself is read, so the bare file name is enough for a clip's name.
        // "pour.wav" and "pour.ogg" therefore share the name "pour", and the one handed over later
        // takes the entry.
        for (auto it = fs::directory_iterator(soundRoot, ec); !ec && it != fs::directory_iterator();
             it.increment(ec)) {
            const fs::path& file = it->path();
            const std::string ext = lower(file.extension().string());
            if (!it->is_regular_file(ec) || (ext != ".wav" && ext != ".ogg")) continue;
            std::string why;
            auto seconds = ext == ".ogg" ? oggLength(file, &why) : wavLength(file, &why);
            if (!seconds) {
                problems_.push_back("assets: " + quoted(file) + ": " + why);
                brokenClips_[file.stem().string()] = quoted(file) + " " + why;
                continue;
            }
            addClip(file.stem().string(), *seconds, file);
        }
    }
}

void AssetCatalog::addSprite(const std::string& name, Vec2 worldSize, std::filesystem::path file) {
    sprites_[name] = {worldSize, std::move(file)};
}

void AssetCatalog::addClip(const std::string& name, double seconds, std::filesystem::path file) {
    clips_[name] = {seconds, std::move(file)};
}

std::optional<std::string> AssetCatalog::spriteProblem(std::string_view name) const {
    auto it = brokenSprites_.find(name);
    return it == brokenSprites_.end() ? std::nullopt : std::optional(it->second);
}

std::optional<std::string> AssetCatalog::clipProblem(std::string_view name) const {
    auto it = brokenClips_.find(name);
    return it == brokenClips_.end() ? std::nullopt : std::optional(it->second);
}

bool AssetCatalog::hasSprite(std::string_view name) const { return sprites_.find(name) != sprites_.end(); }

std::optional<Vec2> AssetCatalog::spriteSize(std::string_view name) const {
    auto it = sprites_.find(name);
    if (it == sprites_.end()) return std::nullopt;
    return it->second.size;
}

// An empty path means either an unknown name or a sprite added by hand without a file; hasSprite
// tells the two apart.
std::filesystem::path AssetCatalog::spriteFile(std::string_view name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? std::filesystem::path() : it->second.file;
}

bool AssetCatalog::hasClip(std::string_view name) const { return clips_.find(name) != clips_.end(); }

// A known clip without samples also has length 0, so use hasClip to ask whether a clip exists.
double AssetCatalog::clipLength(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? 0.0 : it->second.seconds;
}

std::filesystem::path AssetCatalog::clipFile(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? std::filesystem::path() : it->second.file;
}

// The names come out sorted, since that is the order in which the map is walked; clipNames does
// the same.
std::vector<std::string> AssetCatalog::spriteNames() const {
    std::vector<std::string> names;
    for (const auto& [name, sprite] : sprites_) names.push_back(name);
    return names;
}

std::vector<std::string> AssetCatalog::clipNames() const {
    std::vector<std::string> names;
    for (const auto& [name, clip] : clips_) names.push_back(name);
    return names;
}

}  // namespace stage

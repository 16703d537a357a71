/*
 * Turns SVG files into RGBA pixels, and packs such pixels into runs and unpacks them again. A
 * whole picture goes from file to text to surface in one call, with the checks on file size,
 * picture size and content done before the rasteriser sees it. SvgColumns does its cutting in the
 * constructor and is only read afterwards, which is what lets several threads each rasterise a
 * column into one shared surface. The runs functions share one layout, a 16-byte header and then
 * tags with their pixels; splitRuns must accept the bytes before unpackRunsPart may walk them,
 * while unpackRunsInBands checks as it goes.
 */
#include "stage/sdl/raster.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "stage/content/assets.h"
#include "stage/sdl/svg_reach.h"

namespace stage::sdl {

// Works in half powers of two: 80 gives 12.64 half steps, rounded up to 13, and 2^6.5 rounded up
// is 91; 100 gives 128. Above 4096 the answer stays 4096.
int sizeBucket(float pixels) {
    constexpr int kMin = 16, kMax = 4096;
    // Written as a negation so that NaN ends here too, along with zero and negative sizes.
    if (!(pixels > kMin)) return kMin;
    // The small subtraction keeps an exact size on its own step: 64 is 12 half steps, and a
    // rounding error just above 12 would otherwise lift it to 91. The 1e-6 below does the same for
    // the power.
    const double steps = std::ceil(std::log2(double(pixels)) * 2 - 1e-9);
    const int side = int(std::ceil(std::pow(2.0, steps / 2) - 1e-6));
    return std::clamp(side, kMin, kMax);
}

// An empty file gives an empty string, not nullopt; only a file that does not open gives none.
std::optional<std::string> readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

std::optional<std::string> svgToRasterise(const std::filesystem::path& file, int width, int height,
                                          std::string* error) {
    std::error_code ec;
    // When the size cannot be had, file_size returns the largest value and sets `ec`. The test on
    // `ec` lets that case through, so that the read below reports it as unreadable rather than as
    // too big.
    if (std::filesystem::file_size(file, ec) > AssetCatalog::kMaxSvgBytes && !ec) {
        if (error) *error = file.string() + " is more than " + std::to_string(AssetCatalog::kMaxSvgBytes) + " bytes";
        return std::nullopt;
    }
    auto bytes = readFile(file);
    if (!bytes) {
        if (error) *error = "cannot read " + file.string();
        return std::nullopt;
    }
    if (width <= 0 || height <= 0 || width > kMaxRasterSide || height > kMaxRasterSide) {
        if (error)
            *error = file.string() + ": " + std::to_string(width) + " x " + std::to_string(height) +
                     " px is no size to rasterise";
        return std::nullopt;
    }
    // An empty answer from svgProblem means there is nothing against the text.
    if (std::string why = AssetCatalog::svgProblem(*bytes); !why.empty()) {
        if (error) *error = file.string() + " " + why;
        return std::nullopt;
    }
    return bytes;
}

SDL_Surface* rasteriseSvg(const std::filesystem::path& file, int width, int height, std::string* error) {
    auto bytes = svgToRasterise(file, width, height, error);
    if (!bytes) return nullptr;
    // SDL reads straight from `bytes` without copying, so the string has to outlive the load.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
    if (!rw) {
        if (error) *error = file.string() + ": " + SDL_GetError();
        return nullptr;
    }
    // The loader leaves `rw` open, so it is closed here whether or not a surface came back.
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
    if (!surface) {
        if (error) *error = file.string() + ": " + IMG_GetError();
        return nullptr;
    }
    // The copying code here moves 4-byte pixels in RGBA order, so any other format is converted,
    // and the first surface is freed whatever the conversion gives.
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        surface = converted;
    }
    return surface;
}

namespace {

// The root element's plain size, when it has nothing else that a narrower window would
// change: only a namespace, a version, whole-number width and height, and a viewBox of
// exactly that size from 0 0. `end` is where the root's start tag ends.
bool plainRoot(std::string_view svg, int& w, int& h, size_t& begin, size_t& end) {
    // `begin` is where the root starts, so a caller can keep the text before it as it is.
    begin = svg.find("<svg");
    if (begin == std::string_view::npos) return false;
    size_t at = begin + 4;
    w = h = 0;
    std::string viewBox;
    for (;;) {
        while (at < svg.size() && std::isspace(static_cast<unsigned char>(svg[at]))) ++at;
        if (at >= svg.size() || svg[at] == '/') return false;  // none, or an empty drawing
        if (svg[at] == '>') break;
        const size_t eq = svg.find('=', at);
        if (eq == std::string_view::npos || eq + 1 >= svg.size()) return false;
        const std::string_view name = svg.substr(at, eq - at);
        const char quote = svg[eq + 1];
        // A missing quote gives npos, refused on the next line before `close` is used for a
        // length.
        const size_t close = svg.find(quote, eq + 2);
        if ((quote != '"' && quote != '\'') || close == std::string_view::npos) return false;
        const std::string_view value = svg.substr(eq + 2, close - eq - 2);
        auto whole = [&](int& out) {
            // Five digits at most keep stoi from overflowing. "12px", "10.5" and an empty value
            // are refused here, and "0" by the test below.
            if (value.empty() || value.size() > 5 ||
                !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return false;
            out = std::stoi(std::string(value));
            return out > 0;
        };
        if (name == "width") {
            if (!whole(w)) return false;
        } else if (name == "height") {
            if (!whole(h)) return false;
        } else if (name == "viewBox") {
            viewBox = std::string(value);
        } else if (name != "xmlns" && name.substr(0, 6) != "xmlns:" && name != "version") {
            // One unknown attribute is enough to refuse the root, since its effect under another
            // window is not known here.
            return false;
        }
        at = close + 1;
    }
    end = at + 1;
    // A width or height that was not given is still 0 here.
    if (w <= 0 || h <= 0) return false;
    if (!viewBox.empty()) {
        std::replace(viewBox.begin(), viewBox.end(), ',', ' ');
        std::istringstream in(viewBox);
        double x = -1, y = -1, vw = -1, vh = -1;
        std::string more;
        // All four numbers must be there and nothing after them: for a 64 x 32 root, "0,0,64,32"
        // passes, while "0 0 64 32 1" fails on the fifth.
        if (!(in >> x >> y >> vw >> vh) || (in >> more) || x != 0 || y != 0 || vw != w || vh != h) return false;
    }
    return true;
}

// Lengths in percent are of the window; stop offsets are of their gradient and stay.
bool percentOnlyInOffsets(std::string_view svg) {
    // Looks back from each percent sign to the nearest equals sign and wants "offset" right before
    // it: offset="50%" passes, width="50%" does not.
    for (size_t at = svg.find('%'); at != std::string_view::npos; at = svg.find('%', at + 1)) {
        const size_t eq = svg.rfind('=', at);
        if (eq == std::string_view::npos || eq < 6 || svg.substr(eq - 6, 6) != "offset") return false;
        const std::string_view value = svg.substr(eq + 1, at - eq - 1);
        // One of these characters in between means the percent sign lies outside that offset's own
        // value, as in offset="0">50%.
        if (value.find_first_of("<>;") != std::string_view::npos) return false;
    }
    return true;
}

// Nine significant digits tell any two floats apart, so the finely tuned height of the column
// windows is not blurred by printing it.
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

}  // namespace

// False also covers every root that plainRoot refuses, so it means "not known to cover", not "has
// clear parts".
bool coversItsBox(std::string_view svg) {
    int w = 0, h = 0;
    size_t begin = 0, end = 0;
    return plainRoot(svg, w, h, begin, end) && firstPieceCovers(svg.substr(end), w, h);
}

// Each early return leaves texts_ empty, so count() is 0 and the caller has to rasterise the
// picture whole.
SvgColumns::SvgColumns(std::string_view svg, int width, int height, int columns) : w_(width), h_(height) {
    int W = 0, H = 0;
    size_t begin = 0, end = 0;
    // A column must average 8 pixels or more: four columns need a width of at least 32.
    if (columns < 2 || width < columns * 8 || height <= 0 || !plainRoot(svg, W, H, begin, end) ||
        !percentOnlyInOffsets(svg))
        return;
    // The scale the whole picture is drawn at, worked out as the loader does, in floats.
    const float sx = float(width) / float(W), sy = float(height) / float(H);
    const float scale = std::min(sx, sy);
    // The drawing may be narrower than the surface: 100 x 100 drawn into 200 x 100 has scale 1 and
    // fills 100 pixels.
    const int wholeWidth = int(std::ceil(float(W) * scale));
    // Every column is asked for far wider than it is, so its height sets the scale. Where
    // the whole picture's width set it, the window's height is the one that makes exactly
    // that scale of the asked rows (a hair more or less than the picture's, below it).
    float tall = float(H);
    if (sx < sy) {
        // A 100 x 100 drawing into 200 x 300 has scale 2, so the window is made 150 high and 300 /
        // 150 gives 2 again. The loop then moves by single float steps until the division gives
        // the scale exactly.
        tall = float(double(height) / double(scale));
        for (int i = 0; i < 16 && float(height) / tall != scale; ++i)
            tall = std::nextafter(tall, float(height) / tall > scale ? 2 * tall : 0.0f);
        // With no exact match after 16 steps the columns could differ in scale from the whole
        // picture, so none are made.
        if (float(height) / tall != scale) return;
    }
    const std::string high = number(double(tall));
    constexpr int kMargin = 2;
    // A column's text keeps only the pieces that can paint its window (and a little more).
    const std::string_view body = svg.substr(end);
    const std::vector<SvgPiece> pieces = svgPieces(body);
    // The tail closes the drawing, so every column gets it. With no pieces found, the tail is the
    // whole body and nothing is left out.
    const std::string_view tail = pieces.empty() ? body : body.substr(pieces.back().at + pieces.back().size);
    for (int k = 0; k < columns; ++k) {
        // Multiplying before dividing makes the columns meet without gap or overlap: 1000 pixels
        // in three columns start at 0, 333 and 666, and the last ends at 1000.
        const int from = width * k / columns;
        const int to = width * (k + 1) / columns;
        // The window of the column from 333 to 666 runs from 331 to 668; at the picture's left
        // edge there is no margin to take.
        const int left = std::max(0, from - kMargin);
        const int right = std::min(to + kMargin, std::max(wholeWidth, to));  // no further than the whole
        // Pixels divided by the scale are the drawing's own units, which the window's width and
        // viewBox are written in.
        const std::string wide = number(double(right - left) / double(scale));
        std::string text(svg.substr(0, begin));
        text += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + wide + "\" height=\"" + high +
                "\" viewBox=\"" + number(double(left) / double(scale)) + " 0 " + wide + " " + high + "\">";
        const float fromX = float(left - kMargin) / scale, toX = float(right + kMargin) / scale;
        for (const SvgPiece& p : pieces)
            if (p.reaches(fromX, toX)) text += body.substr(p.at, p.size);
        text += tail;
        texts_.push_back(std::move(text));
        from_.push_back(from);
        window_.push_back(left);
        // One width serves all columns, so the widest window decides. A window of 337 pixels asks
        // for 1364, over four times what its scale needs, which leaves the height as the smaller
        // ratio.
        askWidth_ = std::max(askWidth_, 4 * (right - left) + 16);
    }
    // This extra entry lets the last column find its end at from_[k + 1] like the others.
    from_.push_back(width);
}

SDL_Surface* SvgColumns::surfaceToFill() const {
    // SDL_malloc, because the surface will later release these pixels with SDL's own free. Until
    // the surface exists they must be freed by hand, as below.
    void* pixels = SDL_malloc(size_t(w_) * size_t(h_) * 4);
    if (!pixels) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w_, h_, 32, w_ * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        SDL_free(pixels);
        return nullptr;
    }
    s->flags &= ~SDL_PREALLOC;  // its own pixels now: freed with the surface, as SDL_free frees them
    return s;
}

// Reads only members set by the constructor and writes only pixels `from` to `to` of `into`. On
// false those pixels are left as they were, which on a fresh surface means unset.
bool SvgColumns::rasterise(int k, SDL_Surface* into) const {
    if (k < 0 || k >= count() || !into || into->w != w_ || into->h != h_) return false;
    const std::string& text = texts_[size_t(k)];
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), int(text.size()));
    if (!rw) return false;
    SDL_Surface* part = IMG_LoadSizedSVG_RW(rw, askWidth_, h_);
    SDL_RWclose(rw);
    const int from = from_[size_t(k)], to = from_[size_t(k) + 1], left = window_[size_t(k)];
    // The copy reads up to pixel to - left of each row, so a narrower or shorter part would be
    // read past its end.
    const bool fits = part && part->format->format == SDL_PIXELFORMAT_RGBA32 && part->w >= to - left && part->h >= h_;
    if (fits)
        for (int y = 0; y < h_; ++y)
            std::memcpy(static_cast<uint8_t*>(into->pixels) + size_t(y) * into->pitch + size_t(from) * 4,
                        static_cast<const uint8_t*>(part->pixels) + size_t(y) * part->pitch + size_t(from - left) * 4,
                        size_t(to - from) * 4);
    if (part) SDL_FreeSurface(part);
    return fits;
}

namespace {

// An SDL_RWops that appends what is written to a byte string.
size_t appendTo(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::string*>(rw->hidden.unknown.data1);
    out->append(static_cast<const char*>(data), size * count);
    // Append takes everything or throws, so all `count` items are reported as written.
    return count;
}

}  // namespace

// The PNG is encoded in memory first, so a failed encoding leaves a file already there untouched;
// it is truncated only once the bytes are ready.
bool savePng(SDL_Surface* surface, const std::filesystem::path& file, std::string* error) {
    std::string bytes;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        if (error) *error = SDL_GetError();
        return false;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->write = appendTo;
    rw->close = [](SDL_RWops* self) {
        SDL_FreeRW(self);
        return 0;
    };
    rw->hidden.unknown.data1 = &bytes;
    // The 1 has SDL_image close `rw`, which runs the lambda above and frees it, so it must not be
    // used after this call.
    if (IMG_SavePNG_RW(surface, rw, 1) != 0) {
        if (error) *error = IMG_GetError();
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closed before the test because buffered bytes may reach the disk only now. A failed open,
    // write or close all show in the one check below.
    out.close();
    if (!out) {
        if (error) *error = "cannot write " + file.string() + " (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

namespace {

// Eight bytes with no terminating zero; with the two 4-byte sizes after them the header is 16
// bytes, where the readers begin.
constexpr char kRunsMagic[8] = {'S', 'L', 'R', 'U', 'N', 'S', '1', '\n'};
constexpr uint32_t kLiteral = 0x80000000u;  // a tag with this bit: that many pixels follow as they are

// Numbers and pixels are stored in the machine's own byte order, so the bytes are only good on a
// machine with the same one.
void put32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
uint32_t get32(const char* p) {
    uint32_t v;
    // Copied rather than cast, so `p` need not be aligned.
    std::memcpy(&v, p, 4);
    return v;
}

// The runs header says exactly a `w` x `h` picture.
bool runsOf(std::string_view bytes, int w, int h) {
    // The length is tested before the header is read. The side limit keeps a picture to 16,777,216
    // pixels, far below the literal bit.
    return w > 0 && h > 0 && w <= kMaxRasterSide && h <= kMaxRasterSide && bytes.size() >= 16 &&
           std::memcmp(bytes.data(), kRunsMagic, 8) == 0 && get32(bytes.data() + 8) == uint32_t(w) &&
           get32(bytes.data() + 12) == uint32_t(h);
}

}  // namespace

// A tag, then one pixel for a run of equal ones, or as many pixels as the tag says. Read in
// place and given up past `atMost` bytes: a background's copy and a runs text that will not
// be kept were the largest things alive while a scene switched.
std::string packRuns(const SDL_Surface* s, size_t atMost) {
    // With pixels A B C C the output is a literal tag of 2 with A and B, then a run tag of 2 with
    // C: 20 bytes after the header.
    std::string out(kRunsMagic, sizeof kRunsMagic);
    put32(out, uint32_t(s->w));
    put32(out, uint32_t(s->h));
    const size_t w = size_t(s->w), n = w * size_t(s->h);
    const auto* base = static_cast<const uint8_t*>(s->pixels);
    auto at = [&](size_t i) {
        uint32_t v;
        // Finds the row through the pitch, so padded rows are read rightly. As `i` counts across
        // rows, a run may go on from one row into the next.
        std::memcpy(&v, base + (i / w) * size_t(s->pitch) + (i % w) * 4, 4);
        return v;
    };
    for (size_t i = 0; i < n;) {
        const uint32_t first = at(i);
        size_t j = i + 1;
        while (j < n && at(j) == first && j - i < kLiteral - 1) ++j;
        if (j - i >= 2) {
            put32(out, uint32_t(j - i));
            put32(out, first);
            i = j;
        } else {
            // A literal stops where a pair begins, so that the pair can start a run. Pixel `i`
            // itself is known to differ from the next one, or to be the last.
            size_t k = i + 1;  // up to the next pair of equal pixels
            while (k < n && !(k + 1 < n && at(k + 1) == at(k)) && k - i < kLiteral - 1) ++k;
            put32(out, kLiteral | uint32_t(k - i));
            for (; i < k; ++i) put32(out, at(i));
        }
        // Tested after each tag with its pixels, so the text can pass the limit by one such part
        // before it is dropped. Empty cannot be mistaken for a result, which has at least the
        // header.
        if (out.size() > atMost) return {};
    }
    return out;
}

SDL_Surface* unpackRuns(std::string_view bytes, int w, int h) {
    // One part gives just two entries, the start and the end, which are the `from` and `to` of the
    // whole picture.
    const std::vector<RunsPart> whole = splitRuns(bytes, w, h, 1);  // checked whole first
    if (whole.empty()) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    // The surface's rows are packed (pitch w * 4), so the pixels can be filled as one line.
    if (s->pitch != w * 4) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    unpackRunsPart(bytes, whole.front(), whole.back(), static_cast<uint32_t*>(s->pixels));
    return s;
}

std::vector<RunsPart> splitRuns(std::string_view bytes, int w, int h, int parts) {
    if (parts < 1 || !runsOf(bytes, w, h)) return {};
    const size_t total = size_t(w) * h;
    std::vector<RunsPart> starts{{16, 0}};
    size_t at = 0, pos = 16;
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 4) return {};
        const uint32_t tag = get32(bytes.data() + pos);
        // The low 31 bits are the pixel count, for runs and literals alike.
        const size_t n = tag & ~kLiteral;
        const size_t size = 4 + ((tag & kLiteral) ? n * 4 : 4);
        // A count of zero, more pixels than the picture has left, or data cut short refuses the
        // whole text. `at` never passes `total`, so the subtraction cannot wrap.
        if (n == 0 || n > total - at || bytes.size() - pos < size) return {};
        pos += size;
        at += n;
        // A part can only start at a tag. With 100 pixels in 4 parts the marks are 25, 50 and 75;
        // a first run of 60 passes two of them but adds one start, so long runs give fewer and
        // uneven parts.
        if (at < total && at >= total * starts.size() / size_t(parts)) starts.push_back({pos, at});
    }
    // Tags that end early describe too few pixels, and the rest of the surface would stay unset.
    if (at != total) return {};
    starts.push_back({pos, at});
    return starts;
}

// Makes no checks of its own: `from` and `to` must come from splitRuns on these same bytes. `px`
// is the first pixel of the whole picture, not of the part; parts between neighbouring entries
// write disjoint pixels and can run at once.
void unpackRunsPart(std::string_view bytes, const RunsPart& from, const RunsPart& to, uint32_t* px) {
    for (size_t pos = from.pos, at = from.at; pos < to.pos;) {
        const uint32_t tag = get32(bytes.data() + pos);
        const size_t n = tag & ~kLiteral;
        if (tag & kLiteral) {
            std::memcpy(px + at, bytes.data() + pos + 4, n * 4);
            pos += 4 + n * 4;
        } else {
            std::fill_n(px + at, n, get32(bytes.data() + pos + 4));
            pos += 8;
        }
        at += n;
    }
}

// Bands go to `take` before the later bytes have been checked, so on false the caller has to
// discard what it was already given.
bool unpackRunsInBands(std::string_view bytes, int w, int h, uint32_t* band, int bandRows,
                       const std::function<bool(int firstRow, int rows)>& take) {
    if (bandRows < 1 || !runsOf(bytes, w, h)) return false;
    const size_t total = size_t(w) * h, bandPixels = size_t(w) * size_t(bandRows);
    // `at` counts the pixels written so far, `left` those the current tag still owes and `inBand`
    // those in the band. They outlive a band because one tag can span several.
    size_t at = 0, pos = 16, left = 0, inBand = 0;
    bool literal = false;
    uint32_t value = 0;
    while (at < total) {
        if (left == 0) {  // the next tag
            if (bytes.size() - pos < 4) return false;
            const uint32_t tag = get32(bytes.data() + pos);
            pos += 4;
            left = tag & ~kLiteral;
            literal = tag & kLiteral;
            if (left == 0 || left > total - at || bytes.size() - pos < (literal ? left * 4 : 4)) return false;
            // The run's colour is kept and stepped over once, so the run can go on in the next
            // band without its tag being read again.
            if (!literal) value = get32(bytes.data() + pos), pos += 4;
        }
        // at - inBand is the band's first pixel, so the last band may be shorter: 10 x 5 in bands
        // of 2 rows has its third band start at pixel 40 with room for 10.
        const size_t room = std::min(bandPixels, total - (at - inBand)) - inBand;
        const size_t n = std::min(left, room);
        if (literal)
            std::memcpy(band + inBand, bytes.data() + pos, n * 4), pos += n * 4;
        else
            std::fill_n(band + inBand, n, value);
        left -= n, at += n, inBand += n;
        // The same limit as above, so the short last band is handed over too, in that example as
        // row 4 with 1 row.
        if (inBand == std::min(bandPixels, total - (at - inBand))) {
            const int rows = int(inBand / size_t(w));
            if (!take(int((at - inBand) / size_t(w)), rows)) return false;
            inBand = 0;
        }
    }
    // Bytes left over after the last pixel fail the picture, even though all its bands have been
    // taken by then.
    return pos == bytes.size();
}

uint64_t contentHash(std::string_view bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    // Unsigned, so that a byte above 127 is not sign-extended into the upper bits. The product
    // wraps at 64 bits, and an empty input gives the starting value.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace stage::sdl

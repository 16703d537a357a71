#include "stage/sdl/texture_cache.h"

#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "stage/sdl/backend.h"
#include "stage/sdl/raster.h"

namespace stage::sdl {

namespace {

constexpr int kMaxSide = 4096;
constexpr int kProbeSide = 16;
// Pictures of at least this many pixels are rasterised in columns on several threads, each
// column of at least `kColumnPixels`: every column parses the whole drawing again, which a
// narrower one would not make up for.
constexpr double kColumnsFrom = 1 << 17;
constexpr double kColumnPixels = 1 << 16;
// Runs are kept only when they take at most a quarter of the raw pixels; else a PNG.
constexpr size_t kRunsAtMost = 4;
constexpr const char* kRunsExtension = ".runs";
// A picture that rasterises quicker than the limits say is worth a file still, if as runs:
// they read back in a fraction of a millisecond, where a small picture's parsing alone
// takes a millisecond or more, and a scene shows dozens of them.
constexpr double kRunsAboveMs = 0.5;
// A picture made ahead this large waits for its texture packed as runs (when they are
// smaller): a background can wait a whole scene for a rest long enough to make it.
constexpr size_t kPackWaitingFrom = 1 << 20;
// Pixels this large are let go on the writer's thread (see `Writer::discard`).
constexpr size_t kDiscardAsideFrom = 1 << 20;

// Rasterised pictures come out as RGBA32; PNGs read back may come in another layout.
SDL_Surface* asRgba(SDL_Surface* s) {
    if (!s || s->format->format == SDL_PIXELFORMAT_RGBA32) return s;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    return converted;
}

// The outermost ring may be partly covered where the picture's box does not fall on
// whole pixels; drawn without blending it shows the same colour, a shade off at most.
// `rows` are rows `first`.. of a picture `h` rows high.
bool rowsOpaque(const uint8_t* rows, int pitch, int w, int first, int count, int h) {
    for (int y = first; y < first + count; ++y) {
        const uint8_t* p = rows + size_t(y - first) * size_t(pitch);
        const bool edge = y == 0 || y == h - 1;
        for (int x = 0; x < w; ++x) {
            const uint8_t a = p[x * 4 + 3];
            if (a != 255 && !((edge || x == 0 || x == w - 1) && a > 0)) return false;
        }
    }
    return true;
}

bool everyPixelOpaque(const SDL_Surface* s) {
    return rowsOpaque(static_cast<const uint8_t*>(s->pixels), s->pitch, s->w, 0, s->h, s->h);
}

// The rasteriser may round a side up by a pixel it leaves empty: only the asked-for w x h
// is the picture, a view of the same pixels (or the surface itself when it is exactly that).
SDL_Surface* askedBox(SDL_Surface* s, int w, int h) {
    if (s->w <= w && s->h <= h) return s;
    SDL_Surface* box = SDL_CreateRGBSurfaceWithFormatFrom(s->pixels, std::min(w, s->w), std::min(h, s->h), 32,
                                                          s->pitch, SDL_PIXELFORMAT_RGBA32);
    return box ? box : s;
}

// A texture made without filtering; the window's own choice stays for the pictures after it.
template <class Make>
SDL_Texture* unfiltered(Make make) {
    const char* was = SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY);
    const std::string before = was ? was : "";
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_Texture* t = make();
    if (was)
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, before.c_str());
    else
        SDL_ResetHint(SDL_HINT_RENDER_SCALE_QUALITY);
    return t;
}

// The texels that are not wholly see-through, first and last on each axis; x1 < 0: none.
PixelScan::Box visibleTexels(const SDL_Surface* s) {
    PixelScan::Box b{s->w, s->h, -1, -1};
    const auto* rows = static_cast<const uint8_t*>(s->pixels);
    for (int y = 0; y < s->h; ++y) {
        const uint8_t* p = rows + size_t(y) * s->pitch;
        for (int x = 0; x < s->w; ++x)
            if (p[x * 4 + 3] != 0) {
                b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
            }
    }
    return b;
}

// Those texels grown by `reach` on each side so that a filtered copy reaches none of what
// is left out; empty when it is the whole picture.
TexelBox shownBox(PixelScan::Box b, int w, int h, int reach) {
    if (b.x1 < 0) return {};  // nothing shows: drawn as it is, rare enough
    b.x0 = std::max(b.x0 - reach, 0), b.y0 = std::max(b.y0 - reach, 0);
    b.x1 = std::min(b.x1 + reach, w - 1), b.y1 = std::min(b.y1 + reach, h - 1);
    if (b.x0 == 0 && b.y0 == 0 && b.x1 == w - 1 && b.y1 == h - 1) return {};
    return {b.x0, b.y0, b.x1 - b.x0 + 1, b.y1 - b.y0 + 1};
}

// What a texture made of `s` needs to know of its pixels, given whether it may cover its box.
PixelScan scanPixels(SDL_Surface* s, int w, int h, bool mayCover) {
    PixelScan scan;
    SDL_Surface* box = askedBox(s, w, h);
    scan.done = true;
    scan.opaque = mayCover && everyPixelOpaque(box);
    if (!scan.opaque) scan.visible = visibleTexels(box);
    if (box != s) SDL_FreeSurface(box);
    return scan;
}

// A cached picture, when the file under its name is one: a plain file (no link, pipe or
// device, which could point anywhere or block the start), of a size such a picture can
// have, and then a PNG that says it is `w` x `h` before a byte is decoded, or runs of
// exactly that picture. Anything else is a miss.
std::string readCacheFile(const std::filesystem::path& file, int w, int h) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec))) return {};
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    std::string bytes;
    // Deflate at its worst adds a little to the raw pixels; far more is no picture of ours.
    const off_t most = off_t(w) * h * 4 + h + 64 * 1024;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 24 && st.st_size <= most) {
        bytes.resize(size_t(st.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0) break;
            got += size_t(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    if (bytes.size() != size_t(st.st_size)) return {};
    return bytes;
}

SDL_Surface* readCachedPng(const std::filesystem::path& file, int w, int h) {
    const std::string bytes = readCacheFile(file, w, h);
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR";
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 16) != 0 || be32(16) != uint32_t(w) ||
        be32(20) != uint32_t(h))
        return nullptr;
    SDL_Surface* s = asRgba(IMG_LoadTyped_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, "PNG"));
    if (s && (s->w != w || s->h != h)) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

}  // namespace

std::filesystem::path UsableCacheDir(std::filesystem::path dir, Logger& log) {
    if (dir.empty()) return dir;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!ec) return dir;
    log.error("render: no sprite cache in " + dir.string() + ": " + ec.message());
    return {};
}

struct TextureCache::Entry {
    std::string asset;
    std::filesystem::path file;
    Vec2 size;
    uint64_t hash = 0;
    Opacity opacity = Opacity::Unknown;
    CachedTexture tex;
    int side = 0;           // longest side of `tex`
    float lastPixels = -1;  // the size asked for last, to answer a still picture at once
    uint64_t lastDrawn = 0;
    bool failed = false;
    bool nearest = false;  // made without filtering (chosen as it is made)
};

// PNG files of rasterised pictures, written one after another on a thread of their own.
// The writer is handed the picture's own pixels once its texture is made (nothing of the
// renderer is touched there), and frees them when they are written.
class TextureCache::Writer {
public:
    Writer() : thread_([this] { run(); }) {}
    // Files still waiting are written before the cache goes: the next start reads them.
    ~Writer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    // `box` is what is written: `s` itself, or the part of it that is the picture.
    // `runsOnly`: a picture quick to rasterise, worth a file only as runs.
    // `runs`: the picture packed already, in place of `box` and `s` (null).
    void add(std::filesystem::path file, SDL_Surface* box, SDL_Surface* s, bool runsOnly, std::string runs = {}) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back({std::move(file), box, s, runsOnly, std::move(runs)});
        }
        wake_.notify_one();
    }

    // Pixels no longer needed: letting a large picture go gives its pages back to the system,
    // a millisecond of the switch that the writer can take while it has nothing to write.
    // While it writes, they go at once, so they are never held longer than before.
    void discard(SDL_Surface* box, SDL_Surface* s) {
        {
            std::lock_guard lock(mutex_);
            if (!writing_ && jobs_.empty()) {
                jobs_.push_back({{}, box, s, false, {}});
                box = s = nullptr;
            }
        }
        if (!s) return wake_.notify_one();
        if (box != s) SDL_FreeSurface(box);
        SDL_FreeSurface(s);
    }

private:
    struct Job {
        std::filesystem::path file;
        SDL_Surface* box = nullptr;
        SDL_Surface* surface = nullptr;
        bool runsOnly = false;
        std::string runs;
    };
    void run() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
                writing_ = true;
            }
            write(job);
            std::lock_guard lock(mutex_);
            writing_ = false;
        }
    }
    // Written aside and renamed, so a run killed mid-write leaves no half file. A picture of
    // flat colours goes as runs, which read back many times quicker than a PNG.
    static void write(const Job& job) {
        if (job.file.empty()) {
            if (job.box != job.surface) SDL_FreeSurface(job.box);
            SDL_FreeSurface(job.surface);
            return;
        }
        auto file = job.file;
        // A quick picture that would go as PNG goes as runs all the same while they are
        // smaller than its pixels: rasterising it again would cost more than either.
        const size_t raw = job.box ? size_t(job.box->w) * job.box->h * 4 : 0;
        const std::string runs =
            job.box ? packRuns(job.box, job.runsOnly ? raw - 1 : raw / kRunsAtMost) : job.runs;
        const bool asRuns = !runs.empty();
        if (asRuns) file.replace_extension(kRunsExtension);
        auto part = file;
        part += ".part";
        std::error_code ec;
        bool written = false;
        if (asRuns) {
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out.write(runs.data(), std::streamsize(runs.size()));
            out.close();
            written = bool(out);
        } else if (!job.runsOnly && job.box) {
            written = IMG_SavePNG(job.box, part.string().c_str()) == 0;
        }
        if (written) std::filesystem::rename(part, file, ec);
        if (job.box != job.surface) SDL_FreeSurface(job.box);
        SDL_FreeSurface(job.surface);
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool writing_ = false;
    bool stop_ = false;
    std::thread thread_;
};

TextureCache::TextureCache(SDL_Renderer* renderer, const AssetCatalog& assets, Logger& log,
                           std::filesystem::path cacheDir, BackendStats& stats, TextureLimits limits)
    : renderer_(renderer),
      assets_(assets),
      log_(log),
      cacheDir_(std::move(cacheDir)),
      stats_(stats),
      limits_(limits) {
    if (!cacheDir_.empty()) writer_ = std::make_unique<Writer>();
}

TextureCache::~TextureCache() {
    writer_.reset();
    dropAll();
}

TextureCache::Entry* TextureCache::entry(std::string_view asset) {
    if (auto it = entries_.find(asset); it != entries_.end())
        return it->second.failed ? nullptr : &it->second;
    Entry& e = entries_[std::string(asset)];
    e.asset = std::string(asset);
    e.file = assets_.spriteFile(e.asset);
    const auto size = assets_.spriteSize(e.asset);
    if (e.file.empty() || !size || size->x <= 0 || size->y <= 0) {
        e.failed = true;
        if (reported_.insert(e.asset).second) log_.error("render: no file for asset \"" + e.asset + "\"");
        return nullptr;
    }
    e.size = *size;
    if (!cacheDir_.empty()) {
        const auto bytes = readFile(e.file);
        e.hash = bytes ? contentHash(*bytes) : 0;
    }
    return &e;
}

// Whether the picture covers its whole box, from a small try: a background then gets
// exactly the pixels it is drawn at instead of the next raster step.
TextureCache::Opacity TextureCache::probe(const Entry& e) {
    const float longest = std::max(e.size.x, e.size.y);
    const int w = std::max(3, int(std::lround(kProbeSide * e.size.x / longest)));
    const int h = std::max(3, int(std::lround(kProbeSide * e.size.y / longest)));
    std::string error;
    if (const auto text = svgToRasterise(e.file, w, h, &error); text && coversItsBox(*text))
        return Opacity::Opaque;
    SDL_Surface* s = rasteriseSvg(e.file, w, h, &error);
    const bool opaque = s && everyPixelOpaque(s);
    if (s) SDL_FreeSurface(s);
    return opaque ? Opacity::Opaque : Opacity::Clear;
}

// The side a picture's texture needs for `pixels`, given whether it covers its box.
// One size per picture, the largest asked for. An opaque one first gets exactly its drawn
// size; should it grow after that (a zoom), it goes up by raster steps.
int TextureCache::sideFor(const Entry& e, Opacity opacity, float pixels, bool& exact) {
    exact = opacity == Opacity::Opaque && !e.tex.texture;
    return exact ? std::clamp(int(std::lround(pixels)), 1, kMaxSide) : sizeBucket(pixels);
}

bool TextureCache::needs(Entry& e, float pixels, int& side, bool& exact) {
    if (e.opacity == Opacity::Unknown) e.opacity = probe(e);
    side = sideFor(e, e.opacity, pixels, exact);
    const int drawn = std::clamp(int(std::lround(pixels)), 1, kMaxSide);
    return !(e.tex.texture && e.side >= std::min(side, drawn));
}

const CachedTexture* TextureCache::use(Entry* e, float pixels) {
    if (!adopted_.empty()) makeAdopted();
    if (!e || e->failed) return nullptr;
    e->lastDrawn = frame_;
    if (e->tex.texture && pixels == e->lastPixels) return &e->tex;
    e->lastPixels = pixels;
    int side = 0;
    bool exact = false;
    if (needs(*e, pixels, side, exact)) make(*e, side, exact, fetch(*e, side));
    return e->tex.texture ? &e->tex : nullptr;
}

void TextureCache::want(Entry* e, float pixels) {
    if (!adopted_.empty()) makeAdopted();
    if (!e || e->failed) return;
    // A picture seen for the first time is tried and sized on the helper threads.
    int side = 0;
    bool exact = false;
    if (e->opacity != Opacity::Unknown && !needs(*e, pixels, side, exact)) return;
    for (Wanted& w : wanted_)
        if (w.entry == e) {
            w.pixels = std::max(w.pixels, pixels);
            return;
        }
    wanted_.push_back({e, pixels});
}

// The pictures a new scene shows at once are tried, rasterised or read back side by
// side, one thread per core; only the textures are made on this thread, as the renderer
// wants. A large picture to rasterise is cut into columns that the threads share: alone
// on one core, a background would hold up the switch long after the rest is done.
void TextureCache::makeWanted() {
    if (wanted_.empty()) return dropSpares();
    {
        std::vector<std::pair<int, int>> sizes;
        for (const Wanted& w : wanted_) {
            bool exact = false;
            for (Opacity o : {Opacity::Opaque, Opacity::Clear})
                if (w.entry->opacity == Opacity::Unknown || w.entry->opacity == o)
                    sizes.push_back(boxOf(*w.entry, sideFor(*w.entry, o, w.pixels, exact)));
        }
        keepSparesFor(sizes);
    }
    // The largest first: the switch lasts as long as the slowest thread.
    std::sort(wanted_.begin(), wanted_.end(), [](const Wanted& a, const Wanted& b) { return a.pixels > b.pixels; });
    struct Job {
        Opacity opacity;
        int side = 0;
        bool exact = false;
        Fetched got;
        std::unique_ptr<SvgColumns> columns;
        std::vector<double> columnMs;
        std::vector<char> columnDone;
    };
    // A phone's cores, at most: every thread holds a picture's pixels while it works.
    const size_t cores = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    std::vector<Job> jobs(wanted_.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        Job& j = jobs[i];
        j.opacity = wanted_[i].entry->opacity;
        // Sized here while no texture is being made: a picture tried before may have one.
        if (j.opacity != Opacity::Unknown) j.side = sideFor(*wanted_[i].entry, j.opacity, wanted_[i].pixels, j.exact);
    }
    struct Task {
        size_t job;
        int column;  // -1: the picture itself; -2: its pixels read
    };
    std::mutex mutex;
    std::condition_variable changed, fetched;
    std::deque<Task> tasks;
    std::deque<size_t> ready;  // pictures whose pixels are in, for their textures
    std::vector<int> left(jobs.size(), 1);  // tasks of each picture still to run
    size_t busy = 0;
    for (size_t i = 0; i < jobs.size(); ++i) tasks.push_back({i, -1});
    auto run = [&](Task t) {
        Job& j = jobs[t.job];
        const Entry& e = *wanted_[t.job].entry;
        if (t.column == -2) {
            // Read here rather than where the texture is made: that thread makes them one by one.
            const bool again =
                j.columns && std::find(j.columnDone.begin(), j.columnDone.end(), 0) != j.columnDone.end();
            if (j.got.surface && !again)
                j.got.scan = scanPixels(j.got.surface, j.got.w, j.got.h, j.opacity == Opacity::Opaque);
            return 0;
        }
        if (t.column >= 0 && !j.got.parts.empty()) {
            const auto k = size_t(t.column);
            unpackRunsPart(j.got.readRuns, j.got.parts[k], j.got.parts[k + 1],
                           static_cast<uint32_t*>(j.got.surface->pixels));
            return 0;
        }
        if (t.column >= 0) {
            const auto began = std::chrono::steady_clock::now();
            j.columnDone[size_t(t.column)] = j.columns->rasterise(t.column, j.got.surface);
            j.columnMs[size_t(t.column)] =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
            return 0;
        }
        // Never made, so no texture of it comes or goes meanwhile. Tried before it is cut, so
        // it is cut at the size it keeps: a background says at once that it covers its box.
        // One that does not, yet would be large enough to cut had it covered (the logo, the
        // decoration panel), is drawn whole, as such a picture has always first come out
        // (and is kept on disk): its columns would differ from that by a level here and there.
        bool whole = false;
        if (j.opacity == Opacity::Unknown) {
            bool exact = false;
            const auto [w, h] = boxOf(e, sideFor(e, Opacity::Opaque, wanted_[t.job].pixels, exact));
            j.opacity = probe(e);
            j.side = sideFor(e, j.opacity, wanted_[t.job].pixels, j.exact);
            whole = j.opacity != Opacity::Opaque && double(w) * h >= kColumnsFrom;
        }
        j.got = whole ? fetch(e, j.side) : fetch(e, j.side, int(cores), &j.columns);
        if (!j.got.parts.empty()) return int(j.got.parts.size()) - 1;
        if (!j.columns) return 0;
        j.columnMs.assign(size_t(j.columns->count()), 0);
        j.columnDone.assign(size_t(j.columns->count()), 0);
        return j.columns->count();
    };
    auto work = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return !tasks.empty() || busy == 0; });
            if (tasks.empty()) return;
            const Task t = tasks.front();
            tasks.pop_front();
            ++busy;
            lock.unlock();
            const int columns = run(t);
            lock.lock();
            --busy;
            // Ahead of the smaller pictures: they fill in round the columns.
            for (int k = columns - 1; k >= 0; --k) tasks.push_front({t.job, k});
            left[t.job] += columns - 1;
            if (left[t.job] == 0 && t.column != -2) {
                // All in: its pixels are read next, ahead of the rest.
                tasks.push_front({t.job, -2});
                left[t.job] = 1;
            } else if (left[t.job] == 0) {
                ready.push_back(t.job);
                fetched.notify_one();
            }
            changed.notify_all();
        }
    };
    // This thread makes each texture as soon as its pixels are in, while the helpers go on
    // with the rest: the uploads overlap the rasterising, and no picture's pixels wait for
    // the slowest of the scene.
    const bool large = std::any_of(wanted_.begin(), wanted_.end(), [](const Wanted& w) {
        return double(w.pixels) * w.pixels * std::min(w.entry->size.x, w.entry->size.y) /
                   std::max(w.entry->size.x, w.entry->size.y) >= kColumnsFrom;
    });
    const size_t helpers = large ? cores : std::min(jobs.size(), cores);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
    std::vector<size_t> failed;  // reported after the rest, in the order they were wanted
    auto finish = [&](size_t i) {
        Entry& e = *wanted_[i].entry;
        Job& j = jobs[i];
        if (j.columns) {
            j.got.ms = std::accumulate(j.columnMs.begin(), j.columnMs.end(), 0.0);
            // A column that did not come out: the picture is rasterised whole after all.
            if (std::find(j.columnDone.begin(), j.columnDone.end(), 0) != j.columnDone.end()) {
                SDL_FreeSurface(j.got.surface);
                j.got = fetch(e, j.side);
            }
        }
        e.opacity = j.opacity;
        e.lastPixels = -1;
        make(e, j.side, j.exact, std::move(j.got));
    };
    for (size_t done = 0; done < jobs.size(); ++done) {
        size_t i = 0;
        {
            std::unique_lock lock(mutex);
            fetched.wait(lock, [&] { return !ready.empty(); });
            i = ready.front();
            ready.pop_front();
        }
        if (jobs[i].got.surface)
            finish(i);
        else
            failed.push_back(i);
    }
    for (std::thread& t : threads) t.join();
    std::sort(failed.begin(), failed.end());
    for (size_t i : failed) finish(i);
    dropSpares();
    wanted_.clear();
#ifdef __GLIBC__
    // The pixels of a whole scene were just let go: give the room back to the system
    // rather than keep it for the next load.
    malloc_trim(0);
#endif
}

bool TextureCache::planAhead(Entry* e, float pixels, Ahead& out) {
    if (!e || e->failed || e->tex.texture) return false;
    out = {};
    out.entry = e;
    out.pixels = pixels;
    out.opacity = e->opacity;
    return true;
}

void TextureCache::fetchAhead(Ahead& a) const {
    if (a.opacity == Opacity::Unknown) a.opacity = probe(*a.entry);
    // It has no texture yet, so an opaque one gets exactly its size, as it would on use.
    a.exact = a.opacity == Opacity::Opaque;
    a.side = a.exact ? std::clamp(int(std::lround(a.pixels)), 1, kMaxSide) : sizeBucket(a.pixels);
    a.got = fetch(*a.entry, a.side);
    SDL_Surface* s = a.got.surface;
    const int w = a.got.w, h = a.got.h;
    if (s && s->w >= w && s->h >= h && size_t(w) * h * 4 >= kPackWaitingFrom) {
        SDL_Surface* box = askedBox(s, w, h);
        if (box->w == w && box->h == h) a.packed = packRuns(box, size_t(w) * h * 4 / kRunsAtMost);
        if (box != s) SDL_FreeSurface(box);
        if (!a.packed.empty()) {
            a.packed.shrink_to_fit();
            SDL_FreeSurface(std::exchange(a.got.surface, nullptr));
        }
    }
}

uint64_t TextureCache::adoptAhead(Ahead& a, uint64_t room, bool atSceneLoad) {
    Entry& e = *a.entry;
    const uint64_t bytes = uint64_t(a.got.w) * a.got.h * 4;
    // Drawn meanwhile (the scene came before its turn), failed, or no room: let it go. A
    // picture that does not come out is left for its scene to report.
    if ((!a.got.surface && a.packed.empty()) || e.tex.texture || e.failed || bytes > room ||
        bytes_ + bytes > limits_.budget) {
        discardAhead(a);
        return 0;
    }
    if (atSceneLoad) {
        adopted_.push_back(std::move(a));
        a.got.surface = nullptr;
        a.packed.clear();
        return bytes;
    }
    return makeAhead(a) ? bytes : 0;
}

bool TextureCache::makeAhead(Ahead& a) {
    Entry& e = *a.entry;
    e.opacity = a.opacity;
    e.lastPixels = -1;
    if (!a.packed.empty() && a.exact && a.opacity == Opacity::Opaque && makeInBands(e, a)) return true;
    if (!a.packed.empty()) {
        a.got.surface = unpackRuns(a.packed, a.got.w, a.got.h);
        a.got.runs = std::move(a.packed);
        std::string().swap(a.packed);
        if (!a.got.surface) return false;
    }
    Fetched got = std::move(a.got);
    a.got.surface = nullptr;  // make() has the pixels now
    return make(e, a.side, a.exact, std::move(got));
}

// A picture that waited packed and covers its box at exactly its size (a background) fills
// its texture a band of rows at a time: its whole pixels never sit beside the texture, 5 MB
// at the moment a switch takes it in. Anything unexpected leaves it to the whole way.
bool TextureCache::makeInBands(Entry& e, Ahead& a) {
    constexpr int kBandRows = 32;
    const int w = a.got.w, h = a.got.h;
    SDL_Texture* t = spareOf(w, h, true);
    if (!t)
        t = unfiltered([&] {
            return SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        });
    if (!t) return false;
    std::vector<uint32_t> band(size_t(w) * kBandRows);
    const bool filled = unpackRunsInBands(a.packed, w, h, band.data(), kBandRows, [&](int first, int rows) {
        const SDL_Rect r{0, first, w, rows};
        return rowsOpaque(reinterpret_cast<const uint8_t*>(band.data()), w * 4, w, first, rows, h) &&
               SDL_UpdateTexture(t, &r, band.data(), w * 4) == 0;
    });
    if (!filled) {
        SDL_DestroyTexture(t);
        return false;
    }
    counted(a.got);
    if (a.got.toDisk) writer_->add(std::move(a.got.cached), nullptr, nullptr, true, std::move(a.packed));
    std::string().swap(a.packed);
    install(e, {t, w, h, true, {}}, true);
    return true;
}

uint64_t TextureCache::bytesAhead(const Ahead& a) const {
    const Entry& e = *a.entry;
    // An opaque picture gets exactly its size; one not yet tried may need the next step.
    const int exact = std::clamp(int(std::lround(a.pixels)), 1, kMaxSide);
    const int side = a.opacity == Opacity::Opaque ? exact : std::max(exact, sizeBucket(a.pixels));
    const float longest = std::max(e.size.x, e.size.y);
    return uint64_t(std::lround(side * e.size.x / longest)) * uint64_t(std::lround(side * e.size.y / longest)) * 4;
}

void TextureCache::discardAhead(Ahead& a) {
    if (a.got.surface) SDL_FreeSurface(a.got.surface);
    a.got.surface = nullptr;
    std::string().swap(a.packed);
}

std::pair<int, int> TextureCache::boxOf(const Entry& e, int side) {
    const float longest = std::max(e.size.x, e.size.y);
    return {std::max(1, int(std::lround(side * e.size.x / longest))),
            std::max(1, int(std::lround(side * e.size.y / longest)))};
}

// Touches nothing shared, so pictures can be fetched on several threads at once.
TextureCache::Fetched TextureCache::fetch(const Entry& e, int side, int columns,
                                          std::unique_ptr<SvgColumns>* cut) const {
    Fetched f;
    std::tie(f.w, f.h) = boxOf(e, side);
    // Large enough for the helper threads to share: read back in parts, or rasterised in columns.
    columns = std::min(columns, int(double(f.w) * f.h / kColumnPixels));
    const bool shared = cut && columns > 1 && double(f.w) * f.h >= kColumnsFrom;
    if (!cacheDir_.empty()) {
        char name[64];
        std::snprintf(name, sizeof name, "%016llx_%dx%d.png", (unsigned long long)e.hash, f.w, f.h);
        f.cached = cacheDir_ / name;
        std::string runs =
            readCacheFile(std::filesystem::path(f.cached).replace_extension(kRunsExtension), f.w, f.h);
        // A large picture's runs are unpacked by the helper threads together, as its columns
        // would be rasterised: on one, a background's read would hold up the switch.
        if (shared) {
            std::vector<RunsPart> starts = splitRuns(runs, f.w, f.h, columns);
            if (!starts.empty() &&
                (f.surface = SDL_CreateRGBSurfaceWithFormat(0, f.w, f.h, 32, SDL_PIXELFORMAT_RGBA32))) {
                if (f.surface->pitch == f.w * 4) {
                    f.fromDisk = true;
                    f.readRuns = std::move(runs);
                    f.parts = std::move(starts);
                    return f;
                }
                SDL_FreeSurface(std::exchange(f.surface, nullptr));
            }
        }
        if ((f.surface = unpackRuns(runs, f.w, f.h)) || (f.surface = readCachedPng(f.cached, f.w, f.h))) {
            f.fromDisk = true;
            return f;
        }
    }
    // Cut into columns for the caller to rasterise: the pixels are filled in there.
    if (shared) {
        const auto text = svgToRasterise(e.file, f.w, f.h, &f.error);
        if (!text) return f;
        auto parts = std::make_unique<SvgColumns>(*text, f.w, f.h, columns);
        if (parts->count() > 0 && (f.surface = parts->surfaceToFill())) {
            *cut = std::move(parts);
            return f;
        }
    }
    const auto began = std::chrono::steady_clock::now();
    f.surface = rasteriseSvg(e.file, f.w, f.h, &f.error);
    f.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    return f;
}

// The counting, the report of a failure and the disk copy of a fetched picture.
SDL_Surface* TextureCache::accept(Entry& e, Fetched& f) {
    if (!f.surface) {
        if (reported_.insert(e.asset).second) log_.error("render: " + f.error);
        return nullptr;
    }
    counted(f);
    return f.surface;
}

void TextureCache::counted(Fetched& f) {
    if (f.fromDisk) {
        ++stats_.diskCacheHits;
    } else {
        ++stats_.rasterised;
        f.toDisk = writer_ && f.ms >= std::min(limits_.diskAboveMs, kRunsAboveMs);
    }
}

bool TextureCache::make(Entry& e, int side, bool exact, Fetched fetched) {
    (void)side;
    const int w = fetched.w, h = fetched.h;
    SDL_Surface* s = accept(e, fetched);
    if (!s) {
        if (!e.tex.texture) e.failed = true;
        return false;
    }
    SDL_Surface* box = askedBox(s, w, h);
    // Scanned on a helper already where the picture was fetched beside others.
    const PixelScan scan =
        fetched.scan.done ? fetched.scan : scanPixels(s, w, h, e.opacity == Opacity::Opaque);
    const bool opaque = e.opacity == Opacity::Opaque && scan.opaque;
    // Made at the size it is drawn, an opaque picture (a background at rest) needs no
    // filtering, which is most of what a software renderer spends on it. The filter is
    // chosen as the texture is made: changing it later rebinds textures behind the
    // renderer's back.
    const bool nearest = opaque && exact;
    SDL_Texture* t = box->format->format == SDL_PIXELFORMAT_RGBA32 ? takeSpare(box, nearest) : nullptr;
    if (!t && nearest) t = unfiltered([&] { return SDL_CreateTextureFromSurface(renderer_, box); });
    if (!t && !nearest) t = SDL_CreateTextureFromSurface(renderer_, box);
    // A nearest copy reads only the texel under each pixel; a filtered one, those beside it too.
    SDL_ScaleMode filter = SDL_ScaleModeLinear;
    if (t) SDL_GetTextureScaleMode(t, &filter);
    const TexelBox shown =
        opaque ? TexelBox{} : shownBox(scan.visible, box->w, box->h, filter == SDL_ScaleModeNearest ? 0 : 1);
    // The file holds the asked-for box only: the next start looks for exactly that size.
    // Packed already (made ahead), the pixels need not wait for the writer.
    const bool packed = !fetched.runs.empty();
    if (fetched.toDisk && !packed) {
        writer_->add(std::move(fetched.cached), box, s, fetched.ms < limits_.diskAboveMs);  // the writer frees them
    } else {
        if (fetched.toDisk)
            writer_->add(std::move(fetched.cached), nullptr, nullptr, true, std::move(fetched.runs));
        if (writer_ && size_t(w) * h * 4 >= kDiscardAsideFrom) {
            writer_->discard(box, s);
        } else {
            if (box != s) SDL_FreeSurface(box);
            SDL_FreeSurface(s);
        }
    }
    if (!t) {
        if (reported_.insert(e.asset).second)
            log_.error("render: texture for \"" + e.asset + "\": " + SDL_GetError());
        if (!e.tex.texture) e.failed = true;
        return false;
    }
    install(e, {t, w, h, opaque, shown}, nearest);
    return true;
}

void TextureCache::install(Entry& e, CachedTexture made, bool nearest) {
    release(e);
    e.tex = made;
    e.nearest = nearest;
    e.side = std::max(made.w, made.h);
    SDL_SetTextureBlendMode(made.texture, made.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    ++count_;
    bytes_ += uint64_t(made.w) * made.h * 4;
    keepInBudget(e);
}

void TextureCache::release(Entry& e) {
    if (e.tex.texture) SDL_DestroyTexture(takeOut(e));
}

SDL_Texture* TextureCache::takeOut(Entry& e) {
    SDL_Texture* t = std::exchange(e.tex.texture, nullptr);
    --count_;
    bytes_ -= uint64_t(e.tex.w) * e.tex.h * 4;
    e.side = 0;
    e.lastPixels = -1;
    return t;
}

// Over budget: the pictures not drawn for longest go first, never one drawn this frame.
void TextureCache::keepInBudget(const Entry& keep) {
    while (bytes_ > budget_) {
        Entry* oldest = nullptr;
        for (auto& [name, e] : entries_)
            if (e.tex.texture && &e != &keep && e.lastDrawn < frame_ &&
                (!oldest || e.lastDrawn < oldest->lastDrawn))
                oldest = &e;
        if (!oldest) return;
        release(*oldest);
    }
}

void TextureCache::keepOnly(const std::set<std::string, std::less<>>& used) {
    dropSpares();
    for (auto& [name, e] : entries_)
        if (e.tex.texture && !used.count(name)) {
            // Kept for the new scene's pictures of the same size: filling a texture is
            // cheaper than making one, which has the renderer find and clear its memory.
            uint32_t format = 0;
            if (SDL_QueryTexture(e.tex.texture, &format, nullptr, nullptr, nullptr) == 0 &&
                format == SDL_PIXELFORMAT_RGBA32) {
                const int w = e.tex.w, h = e.tex.h;
                spare_.push_back({takeOut(e), w, h, e.nearest});
            } else {
                release(e);
            }
        }
    makeAdopted();
}

void TextureCache::makeAdopted() {
    std::vector<Ahead> adopted = std::move(adopted_);
    adopted_.clear();
    for (Ahead& a : adopted) {
        if (a.entry->tex.texture || a.entry->failed) discardAhead(a);  // drawn meanwhile
        else makeAhead(a);
    }
}

void TextureCache::dropSpares() {
    for (const Spare& sp : spare_) SDL_DestroyTexture(sp.texture);
    spare_.clear();
}

// Only spares of a size the wanted pictures may have stay: the others would only hold
// their memory while the new pictures are fetched.
void TextureCache::keepSparesFor(const std::vector<std::pair<int, int>>& sizes) {
    std::vector<Spare> kept;
    std::vector<bool> taken(sizes.size(), false);
    for (const Spare& sp : spare_) {
        bool use = false;
        for (size_t i = 0; i < sizes.size() && !use; ++i)
            if (!taken[i] && sizes[i] == std::pair{sp.w, sp.h}) use = taken[i] = true;
        if (use)
            kept.push_back(sp);
        else
            SDL_DestroyTexture(sp.texture);
    }
    spare_ = std::move(kept);
}

SDL_Texture* TextureCache::takeSpare(SDL_Surface* box, bool nearest) {
    SDL_Texture* t = spareOf(box->w, box->h, nearest);
    if (t && SDL_UpdateTexture(t, nullptr, box->pixels, box->pitch) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    return t;
}

SDL_Texture* TextureCache::spareOf(int w, int h, bool nearest) {
    for (size_t i = 0; i < spare_.size(); ++i) {
        const Spare sp = spare_[i];
        if (sp.w != w || sp.h != h || sp.nearest != nearest) continue;
        spare_.erase(spare_.begin() + std::ptrdiff_t(i));
        SDL_SetTextureColorMod(sp.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(sp.texture, 255);
        return sp.texture;
    }
    return nullptr;
}

void TextureCache::dropAll() {
    for (Ahead& a : adopted_) discardAhead(a);
    adopted_.clear();
    dropSpares();
    for (auto& [name, e] : entries_) release(e);
}

}  // namespace stage::sdl

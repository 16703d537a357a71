// The pictures' textures. Each picture has one texture at one size while a scene runs
// (it grows when the picture is drawn larger, it never gets a second, smaller copy); a
// scene load releases the textures of pictures the new scene does not use, and the live
// set keeps within a byte budget, the least recently drawn going first. Opaque pictures
// (backgrounds) are rasterised at the size they are drawn and copied without blending.
// Rasterised pictures are kept on disk too; the files are written by a worker thread so
// the first visit of a scene does not wait for the PNG encoder.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stage/content/assets.h"
#include "stage/core/services.h"
#include "stage/sdl/raster.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace stage::sdl {

struct BackendStats;
class SvgColumns;

// The folder for rasterised pictures, made if missing; empty (and logged) when it cannot be.
std::filesystem::path UsableCacheDir(std::filesystem::path dir, Logger& log);

// How much the cache keeps, live and on disk.
struct TextureLimits {
    uint64_t budget = 32ull << 20;  // bytes of live picture textures
    // Pictures that rasterise quicker than this are not written to disk as PNG: reading a
    // PNG back costs more than drawing a simple picture again (runs still are written).
    double diskAboveMs = 4;
    // Of the budget, what textures made ahead for the scenes that may come next can take.
    uint64_t ahead = 16ull << 20;
};

// A texture as the painter draws it: null texture = not made (or released).
struct TexelBox {
    int x = 0, y = 0, w = 0, h = 0;
};

struct CachedTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    bool opaque = false;  // every pixel fully covered: drawn without blending at full opacity
    // The texels that can show, grown by one for the filter's reach: the see-through margin
    // around them is left undrawn. Empty: all of it.
    TexelBox shown;
};

// What a picture's pixels say about its texture, read once they are in.
struct PixelScan {
    struct Box {
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive; x1 < 0: nothing shows
    };
    bool done = false;
    bool opaque = false;  // every pixel covers (asked only of a picture that may)
    Box visible;          // the texels not wholly see-through, when not opaque
};

class TextureCache {
public:
    TextureCache(SDL_Renderer* renderer, const AssetCatalog& assets, Logger& log,
                 std::filesystem::path cacheDir, BackendStats& stats, TextureLimits limits = {});
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    struct Entry;  // one picture; lives as long as the cache, so a pointer to it stays good
    // The entry of a picture, made on first use; null (reported once) when the catalogue
    // has no file for it.
    Entry* entry(std::string_view asset);
    // The picture's texture, big enough for `pixels` (its longest side as drawn), made
    // or grown when it is not; stamped as drawn in this frame. Null when it cannot be made.
    const CachedTexture* use(Entry* e, float pixels);
    const CachedTexture* use(std::string_view asset, float pixels) { return use(entry(asset), pixels); }

    // Before a frame that shows a new scene: the pictures it will draw at once, then
    // made all together on every core.
    void want(Entry* e, float pixels);
    void makeWanted();

    // Pictures made ahead of their scene (prepare.h): planned here, fetched on a worker
    // thread, their textures made here. An entry stays good as long as the cache.
    struct Ahead;
    // False when the picture has its texture already (or cannot be made).
    bool planAhead(Entry* e, float pixels, Ahead& out);
    void fetchAhead(Ahead& a) const;  // on any thread
    // The texture, when it is still wanted and fits in `room` bytes and the budget; the
    // pixels are let go either way. The bytes it took. `atSceneLoad`: made only once the
    // scene before has given its textures back (keepOnly), so a background fills the old
    // one's texture instead of growing the memory by one beside it.
    uint64_t adoptAhead(Ahead& a, uint64_t room, bool atSceneLoad = false);
    static void discardAhead(Ahead& a);
    uint64_t bytesAhead(const Ahead& a) const;  // what its texture will take, at most
    SDL_Renderer* renderer() const { return renderer_; }
    // A cache made before its renderer (a window's start) gets it here, before any texture.
    void attach(SDL_Renderer* renderer) { renderer_ = renderer; }

    void beginFrame() { ++frame_; }
    // The budget is for a 1280x720 screen and grows with a bigger one: every picture's
    // pixels grow with it, and a budget that cannot hold one scene's pictures would make
    // them again frame after frame.
    void fitScreen(int w, int h) {
        const uint64_t pixels = uint64_t(std::max(w, 0)) * uint64_t(std::max(h, 0));
        budget_ = std::max(limits_.budget, limits_.budget * pixels / (1280 * 720));
    }
    // A new scene: pictures outside `used` give their textures back.
    void keepOnly(const std::set<std::string, std::less<>>& used);
    void dropAll();  // the renderer lost them; they are made again on use
    TextureFigures figures() const { return {count_, bytes_}; }

private:
    class Writer;
    struct Fetched {
        SDL_Surface* surface = nullptr;
        int w = 0, h = 0;
        bool fromDisk = false;
        bool toDisk = false;  // slow to rasterise: worth a file
        double ms = 0;  // rasterising took
        std::string error;
        std::filesystem::path cached;
        std::string runs;  // the picture packed as runs already: written as they are
        PixelScan scan;
        // Runs read back and checked, to be unpacked into `surface` in these parts.
        std::string readRuns;
        std::vector<RunsPart> parts;
    };
    enum class Opacity { Unknown, Opaque, Clear };
    struct Wanted {
        Entry* entry;
        float pixels;
    };
public:
    struct Ahead {
        Entry* entry = nullptr;
        float pixels = 0;
        Opacity opacity = Opacity::Unknown;
        int side = 0;
        bool exact = false;
        Fetched got;
        // A large picture waits for its texture as runs of equal pixels, which for a
        // background are a tenth of its pixels or less; `got.surface` is null meanwhile.
        std::string packed;
    };

private:
    static Opacity probe(const Entry& e);
    static int sideFor(const Entry& e, Opacity opacity, float pixels, bool& exact);
    bool needs(Entry& e, float pixels, int& side, bool& exact);
    // With `cut`, a large picture to rasterise may come back as a blank surface and the
    // columns that fill it.
    Fetched fetch(const Entry& e, int side, int columns = 1, std::unique_ptr<SvgColumns>* cut = nullptr) const;
    SDL_Surface* accept(Entry& e, Fetched& f);
    void counted(Fetched& f);  // a picture taken in: the stats, and whether it goes to disk
    void install(Entry& e, CachedTexture made, bool nearest);
    bool make(Entry& e, int side, bool exact, Fetched fetched);
    void release(Entry& e);
    SDL_Texture* takeOut(Entry& e);                              // its texture, no longer counted as live
    static std::pair<int, int> boxOf(const Entry& e, int side);  // the pixels fetched for `side`
    // Textures let go at a scene load, until its pictures are made.
    struct Spare {
        SDL_Texture* texture;
        int w, h;
        bool nearest;
    };
    void dropSpares();
    void keepSparesFor(const std::vector<std::pair<int, int>>& sizes);
    SDL_Texture* takeSpare(SDL_Surface* box, bool nearest);
    SDL_Texture* spareOf(int w, int h, bool nearest);
    void keepInBudget(const Entry& keep);
    bool makeAhead(Ahead& a);
    bool makeInBands(Entry& e, Ahead& a);
    void makeAdopted();  // the pictures taken in at a scene load, their textures now

    SDL_Renderer* renderer_;
    const AssetCatalog& assets_;
    Logger& log_;
    std::filesystem::path cacheDir_;
    BackendStats& stats_;
    TextureLimits limits_;
    uint64_t budget_ = limits_.budget;  // for the screen drawn on
    std::map<std::string, Entry, std::less<>> entries_;
    std::set<std::string, std::less<>> reported_;
    std::unique_ptr<Writer> writer_;
    std::vector<Wanted> wanted_;
    std::vector<Spare> spare_;
    std::vector<Ahead> adopted_;  // taken in at a scene load, their textures not made yet
    uint64_t frame_ = 0;
    size_t count_ = 0;
    uint64_t bytes_ = 0;
};

}  // namespace stage::sdl

// The SDL backend: window, drawing, sound, input and system services. The only code
// that includes SDL lives in stage/sdl/.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "stage/sdl/texture_cache.h"
#include "stage/core/services.h"
#include "stage/core/stage.h"

namespace stage::sdl {

// The scenes a child is likeliest to go to next from a scene, likeliest first.
using NextScenes = std::function<std::vector<std::string>(std::string_view scene)>;

struct BackendOptions {
    // Offscreen video, nothing on screen; the window and its renderer are made only when
    // the first frame is drawn, so a run that draws nothing never opens GL.
    bool headless = false;
    bool sound = true;          // open the audio device; headless game runs leave it shut
    int width = 1280, height = 720;
    std::filesystem::path cacheDir;  // rasterised sprites; empty = no disk cache
    TextureLimits textures;  // live picture textures, and which go to the disk cache
    std::string fontPath;       // default: the font found at build time
    std::string appIdentifier;
    bool vsync = true;
    // A frame that shows what the screen already does is not drawn again (off: to
    // compare the two).
    bool keepUnchanged = true;
    // A frame drawn whole leaves out what opaque pictures hide (off: to compare the two).
    bool cutHidden = true;
    bool smooth = true;  // pictures filtered linearly; off: nearest, as SDL's own sprite test draws
    // A window makes the pictures of these while a scene rests (prepare.h); none: it does not.
    NextScenes nextScenes;
    // The scene the run starts in: a window reads or rasterises its pictures while the
    // window and its renderer are being made. None: its first frame makes them.
    const SceneDef* firstScene = nullptr;
};

// What the backend did so far: tests check that a second start reads the disk cache.
struct BackendStats {
    uint64_t rasterised = 0;      // SVGs rasterised
    uint64_t diskCacheHits = 0;   // sprite textures read back from cacheDir
    uint64_t textsRendered = 0;   // label textures made
    uint64_t stillPictures = 0;   // still scroll areas drawn into their kept picture
    uint64_t framesSkipped = 0;   // frames that showed what was already there: not drawn
    uint64_t framesCrept = 0;     // of those, calm ones whose copies moved under half a pixel
    uint64_t keptPictures = 0;    // still bottoms of calm frames drawn into their kept picture
    uint64_t framesInPart = 0;    // frames that redrew only the boxes that changed
    bool screenKeeps = false;     // the screen was found to hold its pixels between presents
    uint64_t madeAhead = 0;       // textures made while the scene before rested
    std::string renderer;         // the SDL render driver in use
};

class Backend {
public:
    static std::unique_ptr<Backend> create(const BackendOptions& options, const AssetCatalog& assets,
                                           Logger& log);
    virtual ~Backend() = default;

    virtual SystemServices& services() = 0;
    // Reads window and input events into `frame`; returns false when the window closed.
    virtual bool pollInput(InputFrame& frame) = 0;
    // Nothing moves: sleep until an event arrives or `seconds` pass.
    virtual void waitForEvent(double seconds) = 0;
    virtual void render(const Stage& stage) = 0;       // draw and present
    virtual void syncAudio(Stage& stage) = 0;          // sound sources -> mixer channels
    virtual bool screenshot(const Stage& stage, const std::filesystem::path& png) = 0;
    // What the screen holds now, saved as it is, without drawing: a frame drawn in part
    // is checked against the same frame drawn whole.
    virtual bool capture(const std::filesystem::path& png) { (void)png; return false; }
    virtual Vec2 screenSize() const = 0;               // drawable pixels
    virtual BackendStats stats() const { return {}; }
    // The window can be seen (not hidden, not minimised, the app not in the background).
    // While it cannot, the loop draws nothing and the music is paused.
    virtual bool visible() const { return true; }
    virtual void hideWindow() {}  // as a minimise would (for measuring the hidden window)
    // Waits until the renderer has really drawn what it was given (for timing a frame).
    virtual void finishDrawing() {}
    // Whether a resting window makes the next scene's pictures (on unless headless).
    virtual void prepareAhead(bool) {}
};

// The per-user folder where settings.db lives (SDL's pref path), created if missing.
std::filesystem::path PrefPath();
// The folder that holds the running executable (SDL asks the system the portable way).
std::filesystem::path ExecutableDir();

}  // namespace stage::sdl

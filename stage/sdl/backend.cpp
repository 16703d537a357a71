// The SDL backend: window, events and the glue to drawing and sound.
#include "stage/sdl/backend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <algorithm>
#include <atomic>
#include <deque>
#include <string>
#include <thread>

#include "stage/sdl/audio.h"
#include "stage/sdl/painter.h"
#include "stage/sdl/platform.h"
#include "stage/sdl/prepare.h"
#include "stage/sdl/raster.h"

#ifndef SWEETLAB_FONT
#define SWEETLAB_FONT ""
#endif

namespace stage::sdl {

namespace {

class SdlBackend;

class SdlServices final : public SystemServices {
public:
    SdlServices(SdlBackend& backend, std::string appId, bool headless, Logger& log)
        : backend_(backend), appId_(std::move(appId)), headless_(headless), log_(log) {}
    void OpenUrl(std::string_view address) override {
        const std::string a(address);
        // Headless runs are tests and replays: a tapped rate button must not start a browser.
        if (headless_) {
            log_.info("services: headless, not opening " + a);
            return;
        }
        if (SDL_OpenURL(a.c_str()) != 0) log_.error("services: cannot open " + a + ": " + SDL_GetError());
    }
    std::string AppIdentifier() const override { return appId_; }
    bool NetworkReachable() const override { return networkReachable(); }
    void Quit() override;
    Vec2 ScreenSize() const override;
    void ShowPointer() override { SDL_ShowCursor(SDL_ENABLE); }
    TextureFigures Textures() const override;
    std::string Language() const override {
        // Headless runs are tests and replays: the same words on every machine.
        if (headless_) return {};
        std::string language;
        if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
            if (locales[0].language) language = locales[0].language;
            SDL_free(locales);
        }
        return language;
    }

private:
    SdlBackend& backend_;
    std::string appId_;
    bool headless_;
    Logger& log_;
};

// The first scene's pictures, read back from the disk cache or rasterised on helpers
// while the window and its GL context are made: most of a window's start is spent
// waiting in the driver, and the first frame would otherwise make them after it.
class FirstPictures {
public:
    FirstPictures(TextureCache& cache, const SceneDef& scene, const AssetCatalog& assets, Vec2 screen)
        : cache_(cache), screen_(screen) {
        const float pixelsPerUnit = screen.y / (2 * Stage::kCameraHalfHeight);
        for (const auto& [asset, pixels] : PicturesOf(scene, assets, pixelsPerUnit, screen))
            if (TextureCache::Ahead a; cache.planAhead(cache.entry(asset), pixels, a)) jobs_.push_back(std::move(a));
        // The largest first: the background takes longest.
        std::stable_sort(jobs_.begin(), jobs_.end(),
                         [](const TextureCache::Ahead& a, const TextureCache::Ahead& b) { return a.pixels > b.pixels; });
        const size_t helpers = std::min<size_t>(jobs_.size(), std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
        for (size_t i = 0; i < helpers; ++i) helpers_.emplace_back([this] { work(); });
    }
    ~FirstPictures() {
        join();
        for (auto& a : jobs_) TextureCache::discardAhead(a);
    }
    FirstPictures(const FirstPictures&) = delete;
    FirstPictures& operator=(const FirstPictures&) = delete;

    // Their textures, now that there is a renderer; none when it draws at another size
    // than they were made for (the frame then makes its own).
    void adopt(Vec2 drawable) {
        join();
        if (drawable.x == screen_.x && drawable.y == screen_.y)
            for (auto& a : jobs_) cache_.adoptAhead(a, UINT64_MAX);
        for (auto& a : jobs_) TextureCache::discardAhead(a);
        jobs_.clear();
    }

private:
    void work() {
        for (size_t i; (i = next_++) < jobs_.size();) cache_.fetchAhead(jobs_[i]);
    }
    void join() {
        for (std::thread& t : helpers_) t.join();
        helpers_.clear();
    }

    TextureCache& cache_;
    Vec2 screen_;
    std::vector<TextureCache::Ahead> jobs_;
    std::atomic<size_t> next_{0};
    std::vector<std::thread> helpers_;
};

bool isBackKey(SDL_Scancode k) {
    return k == SDL_SCANCODE_AC_BACK || k == SDL_SCANCODE_ESCAPE || k == SDL_SCANCODE_BACKSPACE;
}

class SdlBackend final : public Backend {
public:
    SdlBackend(const BackendOptions& options, const AssetCatalog& assets, Logger& log)
        : options_(options), assets_(assets), log_(log), services_(*this, options.appIdentifier, options.headless, log) {}

    ~SdlBackend() override {
        audio_.reset();
        preparer_.reset();
        first_.reset();
        painter_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (target_) SDL_FreeSurface(target_);
        if (TTF_WasInit()) TTF_Quit();
        if (SDL_WasInit(SDL_INIT_VIDEO)) IMG_Quit();
        SDL_Quit();
    }

    bool init() {
        if (options_.headless) {
            // Only when the caller has not chosen: a test may ask for another driver.
            SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
            SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
        }
        // Mesa's software renderer splits each frame over every core. Past four, handing
        // our small frames round costs more than it gains; below, busy frames (many
        // sprites) draw slower. Only when the caller has not chosen.
        const unsigned cores = std::thread::hardware_concurrency();
        SDL_setenv("LP_NUM_THREADS", std::to_string(std::clamp(cores, 1u, 4u)).c_str(), 0);
#ifdef __GLIBC__
        // Pictures' pixels come and go in blocks of megabytes: keep them mapped on their
        // own, so each goes back to the system when freed instead of growing the heap
        // (the allocator would otherwise raise this bound after the first such block).
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, options_.smooth ? "linear" : "nearest");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        // Touches arrive as touches; mouse events made from them would press twice.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        if (SDL_Init(SDL_INIT_EVENTS) != 0) {
            log_.error(std::string("sdl: cannot start: ") + SDL_GetError());
            return false;
        }
        audio_ = std::make_unique<Audio>(assets_, log_);
        // A window's first frame comes before its sound: the device opens after it is shown.
        if (options_.headless) openAudio();
        else audioLater_ = options_.sound;
        // A window shows at once; a headless run makes its drawing surface on first use.
        return options_.headless || openDrawing();
    }

    void openAudio() {
        audioLater_ = false;
        if (!options_.sound) return;
        // Audio alone may be missing; the game can run silent.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) audio_->open();
        else log_.error("sdl: no audio, running silent");
    }

    // The window, its renderer and the painter. Headless runs come here only for a
    // frame that is really drawn (a screenshot), so the game's log stays the same
    // whether or not one is taken: only failures are logged here then.
    bool openDrawing() {
        if (renderer_) return true;
        if (drawingFailed_) return false;
        drawingFailed_ = true;  // until it worked: a failure is reported once
        if (!options_.headless && options_.firstScene && !painter_) {
            painter_ = std::make_unique<Painter>(nullptr, assets_, log_, options_.cacheDir, fontPath(),
                                                 options_.textures);
            first_ = std::make_unique<FirstPictures>(painter_->pictureCache(), *options_.firstScene, assets_,
                                                     Vec2{float(options_.width), float(options_.height)});
        }
        if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 && !options_.headless) {
            log_.error(std::string("sdl: cannot start video: ") + SDL_GetError());
            return false;
        }
        if (!options_.headless && !displayFound()) return false;
        IMG_Init(IMG_INIT_PNG);
        if (!TTF_WasInit() && TTF_Init() != 0) log_.error(std::string("sdl: no text: ") + TTF_GetError());

        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#ifdef __ANDROID__
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
#endif
        if (options_.headless) flags |= SDL_WINDOW_HIDDEN;
        if (SDL_WasInit(SDL_INIT_VIDEO))
            window_ = SDL_CreateWindow("Sweet Lab", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                                       options_.height, flags);
        if (window_) {
            Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
            if (options_.vsync && !options_.headless) rflags |= SDL_RENDERER_PRESENTVSYNC;
            renderer_ = SDL_CreateRenderer(window_, -1, rflags);
            if (!renderer_) {
                if (!options_.headless)
                    log_.info(std::string("sdl: no accelerated renderer (") + SDL_GetError() + "), using software");
                renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
            }
        } else if (options_.headless) {
            // No video driver at all: draw into a plain surface so screenshots still work.
            target_ = SDL_CreateRGBSurfaceWithFormat(0, options_.width, options_.height, 32,
                                                     SDL_PIXELFORMAT_ARGB8888);
            if (target_) renderer_ = SDL_CreateSoftwareRenderer(target_);
        }
        if (!renderer_) {
            log_.error(std::string("sdl: cannot draw: ") + SDL_GetError());
            return false;
        }
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.name) rendererName_ = info.name;

        if (painter_) {
            painter_->attach(renderer_);
        } else {
            painter_ = std::make_unique<Painter>(renderer_, assets_, log_, options_.cacheDir, fontPath(),
                                                 options_.textures);
        }
        if (first_) {
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(renderer_, &w, &h);
            first_->adopt({float(w), float(h)});
            first_.reset();
        }
        painter_->keepUnchanged(options_.keepUnchanged);
        painter_->cutHidden(options_.cutHidden);
        if (options_.nextScenes && !options_.headless)
            preparer_ = std::make_unique<Preparer>(painter_->pictureCache(), options_.nextScenes, options_.textures.ahead);
        drawingFailed_ = false;
        return true;
    }

    std::string fontPath() const { return options_.fontPath.empty() ? SWEETLAB_FONT : options_.fontPath; }

    SystemServices& services() override { return services_; }

    // Without a display SDL falls back to a driver that draws nowhere: a window run would
    // go on for ever unseen. A driver the caller chose by name is taken as it is.
    bool displayFound() {
        const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
        const char* driver = SDL_GetCurrentVideoDriver();
        const bool nowhere =
            !driver || std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy";
        if (!nowhere || (chosen && *chosen)) return true;
        log_.error("sdl: no display to open a window on; run with --headless to play without one");
        return false;
    }

    // Every press and release gets a frame of its own, in order: a tap whose down and up
    // arrive between two frames would otherwise cancel out and never reach the game. A
    // frame that waits in the queue takes what follows it until the next edge.
    bool pollInput(InputFrame& frame) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            readEvent(e);
            const InputFrame now = current();
            const InputFrame& tail = queued_.empty() ? handedOut_ : queued_.back().frame;
            const bool edge = now.pointerDown != tail.pointerDown || now.backDown != tail.backDown;
            const bool moved = now.pointer.x != tail.pointer.x || now.pointer.y != tail.pointer.y;
            // A press keeps the place it went down: a move after it waits a frame.
            if (edge || (!queued_.empty() && queued_.back().edge && moved))
                queued_.push_back({now, edge});
            else if (!queued_.empty())
                queued_.back().frame = now;
        }
        if (queued_.empty()) {
            handedOut_ = current();
        } else {
            handedOut_ = queued_.front().frame;
            queued_.pop_front();
        }
        frame = handedOut_;
        frame.wheel = wheel_;
        wheel_ = 0;
        return !closed_;
    }

    InputFrame current() const {
        InputFrame f;
        f.backDown = backKeys_ != 0;
        f.pointerDown = mouseDown_ || finger_;
        f.pointer = pointer_;
        f.touches = finger_ ? std::max(touches_, 1) : (mouseDown_ ? 1 : 0);
        return f;
    }

    void readEvent(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                closed_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
                noteWindow(e.window.event);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERFOREGROUND:
                noteBackground(e.type == SDL_APP_WILLENTERBACKGROUND);
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                if (painter_) painter_->dropTextures();  // made again on the next frame, from the disk cache
                break;
            case SDL_KEYDOWN:
                if (isBackKey(e.key.keysym.scancode)) backKeys_ |= 1u << backBit(e.key.keysym.scancode);
                if (e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) toggleFullScreen();
                break;
            case SDL_KEYUP:
                if (isBackKey(e.key.keysym.scancode)) backKeys_ &= ~(1u << backBit(e.key.keysym.scancode));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                mouseDown_ = e.type == SDL_MOUSEBUTTONDOWN;
                pointer_ = fromWindow(e.button.x, e.button.y);
                break;
            case SDL_MOUSEWHEEL:
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                wheel_ += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || finger_) break;
                pointer_ = fromWindow(e.motion.x, e.motion.y);
                break;
            case SDL_FINGERDOWN:
                ++touches_;
                if (!finger_) {
                    finger_ = true;
                    fingerId_ = e.tfinger.fingerId;
                    pointer_ = fromNormalized(e.tfinger.x, e.tfinger.y);
                }
                break;
            case SDL_FINGERMOTION:
                if (finger_ && e.tfinger.fingerId == fingerId_)
                    pointer_ = fromNormalized(e.tfinger.x, e.tfinger.y);
                break;
            case SDL_FINGERUP:
                touches_ = touches_ > 0 ? touches_ - 1 : 0;
                if (finger_ && e.tfinger.fingerId == fingerId_) {
                    finger_ = false;
                    pointer_ = fromNormalized(e.tfinger.x, e.tfinger.y);
                }
                break;
            default:
                break;
        }
    }

    void waitForEvent(double seconds) override {
        if (!queued_.empty()) return;  // the next frame is already waiting
        const int ms = seconds <= 0 ? 0 : int(std::min(seconds * 1000, 3.6e6));
        if (preparer_ && preparer_->pending()) return preparer_->wait(seconds);  // the rest makes pictures
        SDL_WaitEventTimeout(nullptr, ms);  // null: the event stays queued for pollInput
    }

    void render(const Stage& stage) override {
        if (!openDrawing()) return;
        if (preparer_) preparer_->noteScene(stage);
        if (painter_->draw(stage)) SDL_RenderPresent(renderer_);
        if (audioLater_) openAudio();
    }

    void syncAudio(Stage& stage) override { audio_->sync(stage); }

    bool screenshot(const Stage& stage, const std::filesystem::path& png) override {
        if (!openDrawing()) {
            log_.error("sdl: screenshot " + png.string() + ": nothing to draw with");
            return false;
        }
        painter_->draw(stage, true);
        const bool ok = save(png);
        SDL_RenderPresent(renderer_);
        return ok;
    }

    bool capture(const std::filesystem::path& png) override { return renderer_ && save(png); }

    bool save(const std::filesystem::path& png) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        bool ok = shot && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                               shot->pitch) == 0;
        if (ok) {
            std::error_code ec;
            if (png.has_parent_path()) std::filesystem::create_directories(png.parent_path(), ec);
            std::string why;
            ok = savePng(shot, png, &why);
            if (!ok) SDL_SetError("%s", why.c_str());
        }
        if (!ok) log_.error("sdl: screenshot " + png.string() + ": " + SDL_GetError());
        if (shot) SDL_FreeSurface(shot);
        return ok;
    }

    // Before a headless run draws, the size its surface will have.
    Vec2 screenSize() const override {
        if (!renderer_) return {float(options_.width), float(options_.height)};
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        return {float(w), float(h)};
    }

    // Asking which renderer draws makes it, as a frame drawn would.
    BackendStats stats() const override {
        if (!renderer_) const_cast<SdlBackend*>(this)->openDrawing();
        BackendStats s = painter_ ? painter_->stats() : BackendStats{};
        s.renderer = rendererName_;
        s.madeAhead = preparer_ ? preparer_->made() : 0;
        return s;
    }

    TextureFigures textures() const { return painter_ ? painter_->textures() : TextureFigures{}; }

    bool visible() const override { return !hidden_ && !background_; }
    void finishDrawing() override {
        // Reading a pixel back waits for every queued draw, as nothing else portably does.
        uint32_t pixel = 0;
        const SDL_Rect one{0, 0, 1, 1};
        if (renderer_) SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    }
    void prepareAhead(bool on) override {
        if (preparer_) preparer_->enable(on);
    }
    void hideWindow() override {
        if (window_) SDL_HideWindow(window_);
    }

    void requestClose() {
        closed_ = true;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);  // wakes a loop that waits for events
    }

private:
    // Hidden or minimised: nothing to draw for, and the music waits for the child.
    void noteWindow(Uint8 event) {
        if (event == SDL_WINDOWEVENT_HIDDEN || event == SDL_WINDOWEVENT_MINIMIZED) hidden_ = true;
        else if (event == SDL_WINDOWEVENT_SHOWN || event == SDL_WINDOWEVENT_RESTORED ||
                 event == SDL_WINDOWEVENT_EXPOSED || event == SDL_WINDOWEVENT_MAXIMIZED)
            hidden_ = false;
        else return;
        if (!hidden_ && painter_) painter_->redrawNext();  // what was shown may be gone
        audio_->suspend(!visible());
    }
    void noteBackground(bool background) {
        background_ = background;
        // Back from the background the renderer may have lost its textures (Android).
        if (!background && painter_) painter_->dropTextures();
        audio_->suspend(!visible());
    }

    static int backBit(SDL_Scancode k) {
        return k == SDL_SCANCODE_AC_BACK ? 0 : k == SDL_SCANCODE_ESCAPE ? 1 : 2;
    }

    void toggleFullScreen() {
        if (!window_) return;
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    // Mouse positions are window points; the game works in drawable pixels (high-DPI screens differ).
    Vec2 fromWindow(int x, int y) const {
        int ww = 0, wh = 0;
        if (window_) SDL_GetWindowSize(window_, &ww, &wh);
        const Vec2 d = screenSize();
        const float sx = ww > 0 ? d.x / ww : 1, sy = wh > 0 ? d.y / wh : 1;
        return {x * sx, y * sy};
    }
    // Touch positions come normalized to 0..1 of the window.
    Vec2 fromNormalized(float x, float y) const {
        const Vec2 d = screenSize();
        return {x * d.x, y * d.y};
    }

    BackendOptions options_;
    const AssetCatalog& assets_;
    Logger& log_;
    SdlServices services_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* target_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::string rendererName_;
    std::unique_ptr<Painter> painter_;
    std::unique_ptr<FirstPictures> first_;  // fetched while the window starts, theirs at its first frame
    std::unique_ptr<Preparer> preparer_;
    std::unique_ptr<Audio> audio_;
    unsigned backKeys_ = 0;
    float wheel_ = 0;  // wheel notches since the last frame handed out
    bool mouseDown_ = false, finger_ = false, closed_ = false;
    bool hidden_ = false, background_ = false, drawingFailed_ = false;
    bool audioLater_ = false;  // a window's sound, opened after its first frame
    SDL_FingerID fingerId_ = 0;
    int touches_ = 0;
    Vec2 pointer_;
    struct Queued {
        InputFrame frame;
        bool edge = false;
    };
    std::deque<Queued> queued_;  // frames read but not yet handed out
    InputFrame handedOut_;
};

void SdlServices::Quit() { backend_.requestClose(); }
Vec2 SdlServices::ScreenSize() const { return backend_.screenSize(); }
TextureFigures SdlServices::Textures() const { return backend_.textures(); }

}  // namespace

std::unique_ptr<Backend> Backend::create(const BackendOptions& options, const AssetCatalog& assets, Logger& log) {
    auto backend = std::make_unique<SdlBackend>(options, assets, log);
    if (!backend->init()) return nullptr;
    return backend;
}

}  // namespace stage::sdl

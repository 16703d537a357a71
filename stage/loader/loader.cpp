// Finding, loading and standing in for the SDL side. See loader.h.
#include "stage/loader/loader.h"

#ifdef SWEETLAB_BACKEND_MODULE
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "stage/sdl/module.h"
#include "stage/sdl/platform.h"
#endif

namespace stage::loader {

#ifndef SWEETLAB_BACKEND_MODULE

// Linked in (Android): the SDL side is there from the start.
std::unique_ptr<sdl::Backend> OpenBackend(const sdl::BackendOptions& options, const AssetCatalog& assets,
                                          Logger& log) {
    return sdl::Backend::create(options, assets, log);
}
void LoadAhead() {}
std::filesystem::path PrefPath(Logger&) { return sdl::PrefPath(); }
std::filesystem::path ExecutableDir() { return sdl::ExecutableDir(); }

#else

namespace {

constexpr const char* kModuleFile = "sweetlab-sdl.so";

// The executable's own folder, as the system knows it: never the current folder and
// never one an environment variable names, so nobody can slip in another module.
std::optional<std::filesystem::path> ownFolder() {
    std::vector<char> buf(4096);
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0 || size_t(n) >= buf.size()) return std::nullopt;
    return std::filesystem::path(std::string(buf.data(), size_t(n))).parent_path();
}

// Loaded once for the whole run, whichever thread asks first; the others wait for it.
class Module {
public:
    static Module& get() {
        static Module module;
        return module;
    }
    ~Module() {
        if (helper_.joinable()) helper_.join();
    }
    void ahead() {
        std::call_once(started_, [this] { helper_ = std::thread([this] { entry(); }); });
    }
    // Null when it cannot be loaded; `error()` then says why.
    const sdl::ModuleEntry* entry() {
        std::call_once(loaded_, [this] { load(); });
        return entry_;
    }
    const std::string& error() const { return error_; }

private:
    void load() {
        const auto dir = ownFolder();
        if (!dir) {
            error_ = "sdl: cannot find the game's own folder to load the drawing module from";
            return;
        }
        // The build tree keeps it beside the executable, an install one level up.
        const std::filesystem::path places[] = {*dir / "lib" / "sweetlab" / kModuleFile,
                                                dir->parent_path() / "lib" / "sweetlab" / kModuleFile};
        std::error_code ec;
        const auto found = std::find_if(std::begin(places), std::end(places),
                                        [&](const auto& p) { return std::filesystem::exists(p, ec); });
        if (found == std::end(places)) {
            error_ = "sdl: no drawing module: neither " + places[0].string() + " nor " + places[1].string();
            return;
        }
        // The module binds its own symbols at once (it is linked so), and a module that does
        // not fit the game fails here, not at its first call; SDL's libraries bind as used.
        void* handle = dlopen(found->c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!handle) {
            error_ = std::string("sdl: cannot load the drawing module: ") + dlerror();
            return;
        }
        using EntryFn = const sdl::ModuleEntry* (*)();
        const auto fn = reinterpret_cast<EntryFn>(dlsym(handle, SWEETLAB_MODULE_ENTRY));
        const sdl::ModuleEntry* e = fn ? fn() : nullptr;
        if (!e || e->version != sdl::ModuleEntry::kVersion || e->optionsSize != sizeof(sdl::BackendOptions) ||
            !e->create || !e->prefPath) {
            error_ = "sdl: " + found->string() + " is not the drawing module of this build of the game";
            return;  // left loaded: its code may be what the game's own threads still run
        }
        entry_ = e;
    }

    std::once_flag started_, loaded_;
    std::thread helper_;
    const sdl::ModuleEntry* entry_ = nullptr;
    std::string error_;
};

std::unique_ptr<sdl::Backend> loadBackend(const sdl::BackendOptions& options, const AssetCatalog& assets,
                                          Logger& log) {
    const sdl::ModuleEntry* entry = Module::get().entry();
    if (!entry) {
        log.error(Module::get().error());
        return nullptr;
    }
    return std::unique_ptr<sdl::Backend>(entry->create(options, assets, log));
}

// A window's close and a Ctrl-C end a headless run cleanly, as SDL's own handlers do.
volatile std::sig_atomic_t interrupted = 0;
void onSignal(int) { interrupted = 1; }
void catchSignals() {
    for (int sig : {SIGINT, SIGTERM}) {
        struct sigaction now {};
        if (sigaction(sig, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) continue;  // the caller chose
        struct sigaction ours {};
        ours.sa_handler = onSignal;
        sigemptyset(&ours.sa_mask);
        sigaction(sig, &ours, nullptr);
    }
}

class QuietBackend;

// What a headless SDL backend answers, without it; once it is there, what it answers.
class QuietServices final : public SystemServices {
public:
    QuietServices(QuietBackend& backend, std::string appId, Logger& log)
        : backend_(backend), appId_(std::move(appId)), log_(log) {}
    // Headless runs are tests and replays: a tapped rate button must not start a browser.
    void OpenUrl(std::string_view address) override {
        log_.info("services: headless, not opening " + std::string(address));
    }
    std::string AppIdentifier() const override { return appId_; }
    bool NetworkReachable() const override { return sdl::networkReachable(); }
    void Quit() override;
    Vec2 ScreenSize() const override;
    void ShowPointer() override;
    TextureFigures Textures() const override;
    // The same words on every machine.
    std::string Language() const override { return {}; }

private:
    QuietBackend& backend_;
    std::string appId_;
    Logger& log_;
};

// A headless run's backend until it first draws: then the SDL one, loaded from the module
// and made then, takes over. Nothing before that differs in state or log from what the
// SDL one would have done: a headless run reads no events but its own quit.
class QuietBackend final : public sdl::Backend {
public:
    QuietBackend(const sdl::BackendOptions& options, const AssetCatalog& assets, Logger& log)
        : options_(options), assets_(assets), log_(log), services_(*this, options.appIdentifier, log) {
        catchSignals();
    }

    SystemServices& services() override { return services_; }
    bool pollInput(InputFrame& frame) override {
        if (sdl_ && !sdl_->pollInput(frame)) closed_ = true;
        if (!sdl_) frame = InputFrame{};
        return !closed_ && !interrupted;
    }
    void waitForEvent(double seconds) override {
        if (sdl_) return sdl_->waitForEvent(seconds);
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::max(seconds, 0.0));
        while (!interrupted && !closed_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    void render(const Stage& stage) override {
        if (drawing()) sdl_->render(stage);
    }
    void syncAudio(Stage& stage) override {
        if (sdl_) sdl_->syncAudio(stage);
    }
    bool screenshot(const Stage& stage, const std::filesystem::path& png) override {
        if (drawing()) return sdl_->screenshot(stage, png);
        log_.error("sdl: screenshot " + png.string() + ": nothing to draw with");
        return false;
    }
    bool capture(const std::filesystem::path& png) override { return sdl_ && sdl_->capture(png); }
    Vec2 screenSize() const override {
        return sdl_ ? sdl_->screenSize() : Vec2{float(options_.width), float(options_.height)};
    }
    // Asking which renderer draws makes it, as a frame drawn would.
    sdl::BackendStats stats() const override {
        return const_cast<QuietBackend*>(this)->drawing() ? sdl_->stats() : sdl::BackendStats{};
    }
    bool visible() const override { return !sdl_ || sdl_->visible(); }
    void hideWindow() override {
        if (sdl_) sdl_->hideWindow();
    }
    void finishDrawing() override {
        if (sdl_) sdl_->finishDrawing();
    }
    void prepareAhead(bool on) override {
        if (sdl_) sdl_->prepareAhead(on);
    }

    void requestClose() {
        closed_ = true;
        if (sdl_) sdl_->services().Quit();
    }
    sdl::Backend* sdl() const { return sdl_.get(); }

private:
    // The SDL backend, loaded and made on first use; a failure is said once.
    bool drawing() {
        if (!sdl_ && !failed_) {
            sdl_ = loadBackend(options_, assets_, log_);
            failed_ = !sdl_;
        }
        return bool(sdl_);
    }

    sdl::BackendOptions options_;
    const AssetCatalog& assets_;
    Logger& log_;
    QuietServices services_;
    std::unique_ptr<sdl::Backend> sdl_;
    bool closed_ = false, failed_ = false;
};

void QuietServices::Quit() { backend_.requestClose(); }
Vec2 QuietServices::ScreenSize() const { return backend_.screenSize(); }
void QuietServices::ShowPointer() {
    if (backend_.sdl()) backend_.sdl()->services().ShowPointer();
}
TextureFigures QuietServices::Textures() const {
    return backend_.sdl() ? backend_.sdl()->services().Textures() : TextureFigures{};
}

}  // namespace

std::unique_ptr<sdl::Backend> OpenBackend(const sdl::BackendOptions& options, const AssetCatalog& assets,
                                          Logger& log) {
    if (options.headless) return std::make_unique<QuietBackend>(options, assets, log);
    return loadBackend(options, assets, log);
}

void LoadAhead() { Module::get().ahead(); }

std::filesystem::path PrefPath(Logger& log) {
    const sdl::ModuleEntry* entry = Module::get().entry();
    if (!entry) {
        log.error(Module::get().error());
        return {};
    }
    return entry->prefPath();
}

std::filesystem::path ExecutableDir() { return ownFolder().value_or(std::filesystem::current_path()); }

#endif

}  // namespace stage::loader

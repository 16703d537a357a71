// The game's run: find the files, make the stage, and step it in a window or headless.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/app.h"
#include "app/autoplay.h"
#include "app/bench_switches.h"
#include "app/monkey.h"
#include "flow/game.h"
#include "flow/scene_flow.h"
#include "stage/adverts/ad_policy.h"
#include "stage/adverts/ads.h"
#include "stage/adverts/house_ads.h"
#include "stage/content/compiled.h"
#include "stage/core/stage.h"
#include "stage/loader/loader.h"
#include "stage/overlays/parental_gate.h"
#include "stage/record/dump.h"
#include "stage/record/replay.h"
#include "stage/sdl/backend.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kHeadlessStep = 1.0 / 60;
constexpr double kLongestStep = 1.0 / 20;  // a stalled window must not jump the game ahead
constexpr double kAmbientStep = 1.0 / 20;  // frames of a scene where only pulses and blinks move
constexpr double kEndlessPlays = 10;       // seconds pulses play alone before they rest (a window's)
constexpr double kRestingLook = 0.25;      // scripts that watch the clock still get a look this often
constexpr double kSlack = 1e-6;
constexpr std::string_view kAdsSetting = "ads";  // off | house | fill | fail, when no flag says

enum Exit { kDone = 0, kFailed = 1, kBadInput = 2, kReplayStuck = 3 };

// Input as it happened, written back as a replay file that plays the same.
class Recorder {
public:
    void frame(const stage::Stage& stage, const stage::InputFrame& in) {
        const double t = stage.time();
        stage::Vec3 w = stage.screenToWorld(in.pointer);
        if (in.pointerDown && !down_)
            add(t, "down", w);
        else if (in.pointerDown && (w.x != last_.x || w.y != last_.y))
            add(t, "move", w);
        else if (!in.pointerDown && down_)
            lines_.push_back({t, fmt(t) + " up"});
        if (in.backDown && !backSince_) backSince_ = t;
        if (!in.backDown && backSince_) closeBack(t);
        down_ = in.pointerDown;
        last_ = w;
    }
    bool write(const std::filesystem::path& file, double endTime) {
        if (backSince_) closeBack(endTime);
        std::stable_sort(lines_.begin(), lines_.end(),
                         [](const Line& a, const Line& b) { return a.time < b.time; });
        std::ofstream out(file);
        out << "# recorded by sweetlab: times in seconds of game time, points in world units\n";
        for (const Line& l : lines_) out << l.text << "\n";
        out.close();  // a full disk shows only when the last bytes go out
        return bool(out);
    }

private:
    struct Line {
        double time;
        std::string text;
    };
    static std::string fmt(double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.6f", v);
        return buf;
    }
    void add(double t, const char* what, stage::Vec3 w) {
        lines_.push_back({t, fmt(t) + " " + what + " " + fmt(w.x) + " " + fmt(w.y)});
    }
    void closeBack(double t) {
        // Held for whole frames: a little under the span so playback lets go on the same frame.
        lines_.push_back(
            {*backSince_, fmt(*backSince_) + " back " + fmt(std::max(0.0, t - *backSince_ - 1e-4))});
        backSince_.reset();
    }
    std::vector<Line> lines_;
    bool down_ = false;
    stage::Vec3 last_;
    std::optional<double> backSince_;
};

bool writeText(const std::filesystem::path& file, const std::string& text, stage::Logger& log) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        log.error("app: cannot write " + file.string() + " (" + std::strerror(errno) + ")");
        return false;
    }
    return true;
}

}  // namespace

std::filesystem::path FindShareRoot() {
    const auto dir = stage::loader::ExecutableDir();
    for (const auto& candidate : {dir / "share" / "sweetlab", dir.parent_path() / "share" / "sweetlab"})
        if (std::filesystem::exists(candidate / "content")) return candidate;
    return dir / "share" / "sweetlab";
}

int Run(Options options) {
    const auto launched = Clock::now();
    stage::Logger log;
    // With --log-times each line carries the game time it was written at; lines from
    // before the stage exists are at 0.
    const stage::Stage* clock = nullptr;
    double clockEnded = 0;  // lines after the stage is gone carry the time it ended at
    auto stamped = [&](std::string_view text) {
        if (!options.logTimes) return std::string(text);
        char buf[32];
        std::snprintf(buf, sizeof buf, "[%.3f] ", clock ? clock->time() : clockEnded);
        return buf + std::string(text);
    };
    // A headless run can log a line every frame (a drag does): its stderr is written in
    // blocks, each error line at once, and the rest when the run ends.
    static char stderrBuffer[1 << 16];
    if (options.headless) std::setvbuf(stderr, stderrBuffer, _IOFBF, sizeof stderrBuffer);
    log.addSink([&](stage::Logger::Level level, std::string_view text) {
        const std::string line = stamped(text) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        if (level == stage::Logger::Level::Error) std::fflush(stderr);
    });
    std::ofstream logFile;
    bool logFailed = false;  // said once on stderr; the run then ends with 1
    if (!options.logFile.empty()) {
        logFile.open(options.logFile);
        if (!logFile) {
            std::cerr << "sweetlab: --log: cannot write " << options.logFile << "\n";
            return kBadInput;
        }
        log.addSink([&](stage::Logger::Level, std::string_view text) {
            if (logFailed) return;
            logFile << stamped(text) << "\n";
            logFile.flush();
            if (!logFile) {
                logFailed = true;
                std::cerr << "sweetlab: --log: cannot write " << options.logFile << " (" << std::strerror(errno)
                          << "); the log goes on only here\n";
            }
        });
    }

    // The replay is read first: a bad file is the caller's mistake, reported before any window.
    std::optional<stage::ReplayPlayer> player;
    bool replayShoots = false;
    if (!options.replay.empty()) {
        try {
            auto events = stage::LoadReplay(options.replay);
            replayShoots = std::any_of(events.begin(), events.end(), [](const stage::ReplayEvent& e) {
                return e.kind == stage::ReplayEvent::Kind::Screenshot;
            });
            player.emplace(std::move(events));
        } catch (const stage::ReplayError& e) {
            std::cerr << "sweetlab: bad replay: " << e.what() << "\n";
            return kBadInput;
        }
    }

    const auto share = FindShareRoot();
    const std::filesystem::path contentRoot =
        options.contentDir.empty() ? share / "content" : std::filesystem::path(options.contentDir);
    // A fixture content root may bring its own art.
    std::filesystem::path artRoot = share / "assets";
    if (!options.contentDir.empty() && std::filesystem::is_directory(contentRoot / "assets"))
        artRoot = contentRoot / "assets";

    // The compiled content is read while the assets it is checked against are scanned.
    std::shared_ptr<stage::CompiledAhead> compiled;
    if (!options.check) compiled = stage::ReadCompiledAhead(contentRoot);
    stage::AssetCatalog assets;
    assets.scan(artRoot, share / "sounds");
    // A run that will draw (or ask SDL for the settings' folder) has the SDL side loaded
    // while the content is read. Not before the scan: the threads it starts would wait
    // for the system's loader to finish mapping the libraries.
    if (!options.headless || !options.screenshots.empty() || replayShoots || options.monkey ||
        options.benchSwitches || options.dataDir.empty())
        stage::loader::LoadAhead();

    stage::ScriptRegistry registry;
    game::RegisterGameScripts(registry);
    if (options.fixtures) RegisterFixtureScripts(registry);

    // Only the scene the run starts in is read before its first frame; the rest are read
    // on helper threads from then on, or when first asked for. --check reads them all now.
    // Read whole (compiled), the content is left for the system to free at exit: thousands
    // of definitions freed one by one cost a headless run a few percent. Still reading on
    // demand, it goes as before, so no helper reads on while the process ends.
    static stage::ContentLibrary* const kept = new stage::ContentLibrary;
    stage::ContentLibrary& content = *kept;
    struct Release {
        stage::ContentLibrary& content;
        ~Release() {
            if (content.readsOnDemand()) content = stage::ContentLibrary();
        }
    } release{content};
    try {
        std::string why;
        if (options.check)
            content.load(contentRoot, registry, assets);
        else if (content.openCompiled(contentRoot, registry, assets, &why, std::move(compiled)))
            log.info("content: " + std::to_string(content.sceneCount()) + " scenes read compiled");
        else {
            if (!why.empty()) log.info("content: " + why);
            content.open(contentRoot, registry, assets);
        }
        if (!options.compileContent.empty()) content.writeCompiled(options.compileContent, registry, assets);
    } catch (const std::exception& e) {
        log.error(std::string("content: ") + e.what());
        return kFailed;
    }
    if (options.check) {
        log.info("content: " + std::to_string(content.sceneCount()) + " scenes read, no fault");
        return kDone;
    }

    int startIndex = 0;
    if (!options.scene.empty()) {
        // A build index when it is all digits (too many for an int is no scene), else a name.
        const std::string& s = options.scene;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), startIndex);
        const bool digits = std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
        if (!digits)
            startIndex = content.indexOf(s);
        else if (ec != std::errc() || end != s.data() + s.size())
            startIndex = -1;
        if (startIndex < 0 || startIndex >= content.sceneCount()) {
            std::vector<std::string> names;
            for (int i = 0; i < content.sceneCount(); ++i) names.push_back(content.sceneName(i));
            std::cerr << "sweetlab: --scene: no scene \"" << options.scene << "\" in the build list\n"
                      << SceneList(names);
            return kBadInput;
        }
    }

    if (!content.scene(startIndex)) {
        if (auto fault = content.fault(false)) log.error(std::string("content: ") + fault->what());
        return kFailed;
    }

    std::error_code ec;
    const std::filesystem::path dataDir =
        options.dataDir.empty() ? stage::loader::PrefPath(log) : std::filesystem::path(options.dataDir);
    if (dataDir.empty()) {
        std::cerr << "sweetlab: no folder for the settings (is HOME set?); give one with --data-dir\n";
        return kFailed;
    }
    std::filesystem::create_directories(dataDir, ec);
    auto settings = stage::SqliteSettings::open(dataDir, log);
    if (!settings) {
        log.error("app: no settings store in " + dataDir.string());
        return kFailed;
    }

    stage::sdl::BackendOptions bo;
    bo.headless = options.headless;
    bo.sound = !options.headless;  // a headless run is heard by nobody: no audio device
    bo.width = options.width;
    bo.height = options.height;
    bo.cacheDir = dataDir / "sprite-cache";
    bo.appIdentifier = SWEETLAB_APP_ID;
    bo.nextScenes = game::ScenesAfter;
    bo.firstScene = content.scene(startIndex);
    auto backend = stage::loader::OpenBackend(bo, assets, log);
    if (!backend) return kFailed;  // the backend said why

    // Adverts: the flag, else the setting, else our own cards in a window and none headless
    // (tests and replays say what they want).
    std::string adsText = options.ads;
    if (adsText.empty()) adsText = settings->getString(kAdsSetting);
    if (adsText.empty() || !stage::ParseAdsMode(adsText)) adsText = options.headless ? "off" : "house";
    const stage::AdLimits limits;
    stage::HouseAdsTimes times;
    times.closeAfter = std::min(times.closeAfter, limits.closeWithin);
    stage::HouseAds houseAds(*stage::ParseAdsMode(adsText), times);
    stage::AdPolicy ads(houseAds, limits);
    log.info("ads: " + adsText);

    std::optional<stage::ForcedNetwork> forced;
    if (!options.network.empty()) forced.emplace(backend->services(), options.network == "on");

    stage::Stage::Config config;
    config.content = &content;
    config.registry = &registry;
    config.assets = &assets;
    config.settings = settings.get();
    config.services = forced ? static_cast<stage::SystemServices*>(&*forced) : &backend->services();
    config.ads = &ads;
    config.log = &log;
    config.seed = options.seed;
    stage::Stage stage(config);
    clock = &stage;
    // Lines the stage writes as it goes away take no time from it.
    struct ClockOff {
        const stage::Stage*& c;
        double& ended;
        ~ClockOff() {
            ended = c->time();
            c = nullptr;
        }
    } clockOff{clock, clockEnded};
    houseAds.attach(stage);
    ads.attach(stage);
    // A window run asks new questions each time; headless ones follow the seed.
    if (!options.headless) stage.gate().reseed(uint64_t(Clock::now().time_since_epoch().count()));

    std::vector<TimedFile> shots = options.screenshots, dumps = options.dumps;
    std::optional<Recorder> recorder;
    if (!options.record.empty()) recorder.emplace();
    int exitCode = kDone;
    bool captureFailed = false;  // a screenshot or dump that was asked for but not written
    auto shoot = [&](const std::string& file) { captureFailed |= !backend->screenshot(stage, file); };
    auto dump = [&](const std::string& file) {
        captureFailed |= !writeText(file, stage::DumpState(stage), log);
    };

    // Screenshots and dumps whose time has come; each is taken once.
    auto takeDue = [&] {
        auto due = [&](const TimedFile& f) { return stage.time() + kSlack >= f.time; };
        for (auto it = shots.begin(); it != shots.end();) {
            if (!due(*it)) {
                ++it;
                continue;
            }
            shoot(it->file);
            it = shots.erase(it);
        }
        for (auto it = dumps.begin(); it != dumps.end();) {
            if (!due(*it)) {
                ++it;
                continue;
            }
            dump(it->file);
            it = dumps.erase(it);
        }
    };

    std::optional<SwitchBench> switches;
    if (options.benchSwitches) switches.emplace(content, game::ScenesAfter);
    std::optional<Monkey> monkey;
    if (options.monkey) {
        monkey.emplace(*options.monkey);
        monkey->watch(log);
    }
    // Headless, autoplay ends home after its sweets; in a window it goes round again.
    std::optional<Autoplay> autoplay;
    if (!options.autoplay.empty())
        autoplay.emplace(Autoplay::Chains(options.autoplay), options.seed, !options.headless);

    // A window left alone stops drawing its endless pulses after a while; replays, the
    // monkey and autoplay keep every frame as a headless run has it.
    if (!options.headless && !player && !monkey && !autoplay && !switches) stage.restEndlessMotionAfter(kEndlessPlays);
    stage.start(startIndex);
    // The other scenes, those next in the build list first, on cores the first frame leaves
    // free; a window's once its first frame is shown, which the driver draws on four cores.
    auto readAhead = [&] {
        content.readAhead(startIndex + 1, int(std::clamp(std::thread::hardware_concurrency(), 2u, 7u)) - 1);
    };
    if (options.headless) readAhead();
    takeDue();
    auto wallLeft = [&] {
        return *options.wallSeconds - std::chrono::duration<double>(Clock::now() - launched).count();
    };

    auto contentFault = [&] {
        auto fault = content.fault(!options.headless);
        if (fault && exitCode == kDone) {
            log.error(std::string("content: ") + fault->what());
            exitCode = kFailed;
        }
        return bool(fault);
    };

    stage::InputFrame live;
    bool firstFrame = true;
    uint64_t frameCount = 0;
    auto last = Clock::now();
    while (true) {
        if (options.seconds && stage.time() + kSlack >= *options.seconds) break;
        if (options.wallSeconds &&
            std::chrono::duration<double>(Clock::now() - launched).count() >= *options.wallSeconds)
            break;
        // A headless replay with no time limit ends with its last event and capture.
        if (options.headless && player && !options.seconds && player->finished() && shots.empty() &&
            dumps.empty())
            break;
        if (!options.headless && options.hideAfter &&
            std::chrono::duration<double>(Clock::now() - launched).count() >= *options.hideAfter) {
            backend->hideWindow();
            options.hideAfter.reset();
        }
        const stage::Stage::Motion motion = stage.motion();
        const bool held = live.pointerDown || live.backDown;
        if (!options.headless && !firstFrame && !player && !monkey && !autoplay && !switches && !held &&
            motion == stage::Stage::Motion::None) {
            // Idle: sleep until a timer, a capture or the time limit is due, or an event
            // comes, instead of spinning. Sleeping before the events are read lets the one
            // that wakes us (a release, a resize) reach this frame. A replay keeps it awake.
            double wait = stage.endlessResting() ? kRestingLook : 3600;
            if (auto due = stage.nextDueTime()) wait = std::min(wait, *due - stage.time());
            if (options.seconds) wait = std::min(wait, *options.seconds - stage.time());
            for (const auto& f : shots) wait = std::min(wait, f.time - stage.time());
            for (const auto& f : dumps) wait = std::min(wait, f.time - stage.time());
            if (options.wallSeconds) wait = std::min(wait, wallLeft());
            if (options.hideAfter)
                wait = std::min(wait, *options.hideAfter - std::chrono::duration<double>(Clock::now() - launched).count());
            if (wait > 0) backend->waitForEvent(wait);
        }
        if (!backend->pollInput(live)) break;  // the window closed
        if (!options.headless && !backend->visible()) {
            // Hidden or minimised: the game waits where it is (the backend paused the
            // music) and takes up again from the moment it is shown.
            backend->waitForEvent(options.wallSeconds ? std::min(1.0, wallLeft()) : 1.0);
            last = Clock::now();
            continue;
        }

        stage::InputFrame in = live;
        if (monkey) in = monkey->next(stage, backend->screenSize());
        if (autoplay) {
            in = autoplay->next(stage);
            in.backDown = in.backDown || live.backDown;
            if (autoplay->stuck()) {
                log.error(*autoplay->stuck());
                exitCode = kReplayStuck;
                break;
            }
            if (autoplay->finished()) break;
        }
        if (player) {
            stage::ReplayPlayer::Actions act;
            in = player->next(stage, act);
            in.backDown = in.backDown || live.backDown;
            for (const auto& f : act.screenshots) shoot(f);
            for (const auto& f : act.dumps) dump(f);
            if (act.failure) {
                log.error(*act.failure);
                exitCode = kReplayStuck;
                break;
            }
            if (act.quit) break;
        }
        if (recorder) recorder->frame(stage, in);

        double dt = kHeadlessStep;
        if (!options.headless) {
            const auto now = Clock::now();
            const double real = std::chrono::duration<double>(now - last).count();
            last = now;
            // A long idle sleep is taken in one step (nothing moves then); busy frames are clamped.
            dt = motion == stage::Stage::Motion::None && !held ? real : std::min(real, kLongestStep);
            if (dt <= 0) dt = 1e-4;
        }

        if (switches && !switches->beforeStep(stage)) break;
        if (switches) backend->prepareAhead(switches->prepares());
        const auto frameStart = Clock::now();
        stage.setInput(in);
        stage.step(dt);
        backend->syncAudio(stage);
        // Headless runs draw only for screenshots: no frame is shown, so none is made. The
        // monkey's draw every fourth, so that the painter is put through the scenes too.
        if (options.headless && ((monkey && frameCount % 4 == 0) || switches)) backend->render(stage);
        ++frameCount;
        if (!options.headless) backend->render(stage);
        if (switches) {
            backend->finishDrawing();
            switches->frameDone(std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count(),
                                backend->stats());
        }
        if (!options.headless) {
            // Where vsync does not hold the frame (no display, a virtual one), keep to
            // about 60 frames a second instead of drawing flat out; a scene whose only
            // motion is ambient (pulses, blinks) is drawn at a calmer rate that looks
            // the same. An event wakes it early.
            const bool calm = !player && !monkey && !autoplay && !held && !in.pointerDown &&
                              stage.motion() == stage::Stage::Motion::Ambient;
            const double frame = calm ? kAmbientStep : kHeadlessStep;
            const double spent = std::chrono::duration<double>(Clock::now() - last).count();
            if (spent < frame) backend->waitForEvent(frame - spent);
        }
        // A scene that cannot be read ends the run as a fault at the start would. Headless,
        // only a scene the run asked for counts, so it fails at the same frame every time.
        if (contentFault()) break;
        if (firstFrame) {
            firstFrame = false;
            if (!options.headless) readAhead();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - launched).count();
            char buf[64];
            std::snprintf(buf, sizeof buf, "app: first frame after %.0f ms", ms);
            log.info(buf);
        }
        takeDue();
        if (stage.quitRequested()) break;
    }

    contentFault();  // one the helpers found while the window slept
    if (monkey) {
        log.info(monkey->summary());
        log.info(monkey->coverage());
    }

    // Captures timed after the end of the run were never taken: say so, not only by their absence.
    for (const auto* list : {&shots, &dumps})
        for (const TimedFile& f : *list) {
            captureFailed = true;
            log.error("app: " + f.file + " not written: the run ended at " + stage::JsonNumber(stage.time()) +
                      " s, before " + stage::JsonNumber(f.time) + " s");
        }
    if (recorder && !recorder->write(options.record, stage.time())) {
        log.error("app: cannot write " + options.record);
        captureFailed = true;
    }
    if ((captureFailed || logFailed) && exitCode == kDone) exitCode = kFailed;
    return exitCode;
}

}  // namespace app

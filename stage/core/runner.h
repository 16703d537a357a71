// The headless runner: a whole stage with in-memory services, stepped at a fixed
// 1/60 s. Every test and the app's replays drive the game through it.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "stage/content/assets.h"
#include "stage/content/content.h"
#include "stage/core/script.h"
#include "stage/core/services.h"
#include "stage/store/settings.h"
#include "stage/core/stage.h"

namespace stage {

class Runner {
public:
    static constexpr double kStep = 1.0 / 60;

    struct Options {
        std::function<void(ScriptRegistry&)> registerScripts;  // fills the registry
        SettingsStore* settings = nullptr;                     // null: an in-memory store of the runner's own
        AdServices* ads = nullptr;
        uint64_t seed = 1;
        Vec2 screen{1280, 720};
    };

    Runner();
    explicit Runner(Options options);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Filled before start(): scenes, collections and sprite sizes.
    ContentLibrary& content() { return content_; }
    AssetCatalog& assets() { return assets_; }
    ScriptRegistry& registry() { return registry_; }

    Stage& stage() { return *stage_; }
    Logger& log() { return log_; }
    RecordingServices& services() { return services_; }
    SettingsStore& settings() { return *settings_; }

    void start(int buildIndex = 0);
    void step();  // one frame with the current input
    void steps(int frames);
    void runFor(double seconds);  // whole frames covering this much wall time (1 s = 60 frames)

    // Input, held from one frame to the next until changed. Points are world points.
    void press(Vec3 world);  // pointer goes down there
    void move(Vec3 world);
    void release();
    void tap(Vec3 world);                   // down for one frame, up the next
    void tap(std::string_view objectName);  // at the object's world position
    void holdBack(bool down);
    // Answers the grown-ups' gate rightly, as a parent would; false when it is not showing.
    bool passGate();
    const InputFrame& input() const { return input_; }

    // Inspection.
    ObjectId find(std::string_view name) const;
    Object* object(std::string_view name);  // findAny, then findPath; null if none
    Vec3 position(std::string_view name) const;
    bool active(std::string_view name) const;

private:
    ObjectId lookup(std::string_view name) const;  // findAny, then findPath
    Logger log_;
    std::unique_ptr<MemorySettings> ownSettings_;
    SettingsStore* settings_;
    RecordingServices services_;
    AssetCatalog assets_;
    ContentLibrary content_;
    ScriptRegistry registry_;
    std::unique_ptr<Stage> stage_;
    InputFrame input_;
};

}  // namespace stage

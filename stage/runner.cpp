/*
 * Builds a Stage together with what it needs and starts it by build index. The constructor
 * collects pointers to the runner's own members in a Stage::Config, so those members have to
 * outlive the stage.
 */
#include "stage/runner.h"

namespace stage {

Runner::Runner(Options options) : settings_(options.settings) {
    if (!settings_) {
        // Without settings from the caller the runner owns a set of its own; settings_ points at
        // whichever is in use.
        ownSettings_ = std::make_unique<MemorySettings>();
        settings_ = ownSettings_.get();
    }
    services_.screen = options.screen;
    // Scripts are registered before the stage is constructed with this registry.
    if (options.registerScripts) options.registerScripts(registry_);
    Stage::Config c;
    c.content = &content_;
    c.registry = &registry_;
    c.assets = &assets_;
    c.settings = settings_;
    c.services = &services_;
    c.ads = options.ads;
    c.log = &log_;
    c.seed = options.seed;
    stage_ = std::make_unique<Stage>(std::move(c));
}

Runner::Runner() : Runner(Options()) {}
Runner::~Runner() = default;

void Runner::start(int buildIndex) { stage_->start(buildIndex); }
void Runner::step() {}
void Runner::steps(int frames) {}
void Runner::runFor(double seconds) {}
void Runner::press(Vec3 world) {}
void Runner::move(Vec3 world) {}
void Runner::release() {}
void Runner::tap(Vec3 world) {}
void Runner::tap(std::string_view objectName) {}
void Runner::holdBack(bool down) {}
ObjectId Runner::find(std::string_view name) const { return {}; }
Object* Runner::object(std::string_view name) { return nullptr; }
Vec3 Runner::position(std::string_view name) const { return {}; }
bool Runner::active(std::string_view name) const { return false; }

}  // namespace stage

/*
 * Wires a stage to services, settings, content and a log that live in this object, then plays it
 * frame by frame without a window. Input calls only change the held input_, which step hands to
 * the stage before advancing it by kStep, so a press has no effect until a step follows. World
 * points become screen points when the input is set, using the view of that moment.
 */
#include "stage/core/runner.h"

#include <cmath>

#include "stage/overlays/parental_gate.h"

namespace stage {

Runner::Runner(Options options) : settings_(options.settings) {
    if (!settings_) {
        // The runner's own store is made only when the caller gave none; settings_ points at
        // whichever is in use.
        ownSettings_ = std::make_unique<MemorySettings>();
        settings_ = ownSettings_.get();
    }
    services_.screen = options.screen;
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

void Runner::step() {
    stage_->setInput(input_);
    stage_->step(kStep);
}

void Runner::steps(int frames) {
    for (int i = 0; i < frames; ++i) step();
}

void Runner::runFor(double seconds) {
    // Frames of wall time, so a paused game (time scale 0) still gets its frames.
    const int frames = int(std::ceil(seconds / kStep - 1e-6));
    steps(frames);
}

void Runner::press(Vec3 world) {
    input_.pointerDown = true;
    input_.touches = 1;
    input_.pointer = stage_->worldToScreen(world);
}

void Runner::move(Vec3 world) { input_.pointer = stage_->worldToScreen(world); }

void Runner::release() {
    input_.pointerDown = false;
    input_.touches = 0;
}

void Runner::tap(Vec3 world) {
    press(world);
    // A step is needed between press and release, or the stage would never see the pointer down.
    step();
    release();
    step();
}

void Runner::tap(std::string_view objectName) { tap(position(objectName)); }

void Runner::holdBack(bool down) { input_.backDown = down; }

bool Runner::passGate() {
    const ParentalGate& gate = stage_->gate();
    if (!gate.showing()) return false;
    // Kept as a copy before tapping, since the taps themselves act on the gate.
    const auto digits = gate.answer();
    for (int d : digits) tap(ParentalGate::keyPath(d));
    return true;
}

ObjectId Runner::find(std::string_view name) const { return stage_->find(name); }

ObjectId Runner::lookup(std::string_view name) const {
    ObjectId id = stage_->findAny(name);
    return id ? id : stage_->findPath(name);
}

Object* Runner::object(std::string_view name) { return stage_->object(lookup(name)); }

Vec3 Runner::position(std::string_view name) const { return stage_->worldPosition(lookup(name)); }

bool Runner::active(std::string_view name) const { return stage_->activeInHierarchy(lookup(name)); }

}  // namespace stage

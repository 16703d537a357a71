// A stage with its own content, scripts, assets, settings, services and log, and no
// runner around it: for tests that build their scene object by object.
#pragma once

#include <memory>

#include "stage/content/assets.h"
#include "stage/content/content.h"
#include "stage/core/script.h"
#include "stage/core/services.h"
#include "stage/store/settings.h"
#include "stage/core/stage.h"

namespace testing_support {

struct BareStage {
    stage::ContentLibrary content;
    stage::ScriptRegistry registry;
    stage::AssetCatalog assets;
    stage::MemorySettings settings;
    stage::RecordingServices services;
    stage::Logger log;
    std::unique_ptr<stage::Stage> stage;

    // Made once the scripts and assets the test wants are in; `system` stands in for the
    // recording services (a real backend's, say).
    void makeStage(stage::SystemServices* system = nullptr) {
        stage::Stage::Config config;
        config.content = &content;
        config.registry = &registry;
        config.assets = &assets;
        config.settings = &settings;
        config.services = system ? system : &services;
        config.log = &log;
        stage = std::make_unique<stage::Stage>(config);
    }
};

}  // namespace testing_support

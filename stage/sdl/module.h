// What the SDL module gives the game when it is loaded at run time: the one door into
// the backend. Kept apart from backend.h so the loader needs no SDL to read it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

#include "stage/sdl/backend.h"

namespace stage::sdl {

struct ModuleEntry {
    // A module made from other sources than the game that loads it is refused.
    static constexpr int kVersion = 1;
    int version = kVersion;
    size_t optionsSize = sizeof(BackendOptions);
    Backend* (*create)(const BackendOptions& options, const AssetCatalog& assets, Logger& log);
    std::filesystem::path (*prefPath)();
};

}  // namespace stage::sdl

// The module's one exported name.
#define SWEETLAB_MODULE_ENTRY "sweetlab_sdl_entry"

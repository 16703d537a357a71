// The door of the SDL module: what a game that loads it at run time calls.
#include "stage/sdl/module.h"

namespace {

stage::sdl::Backend* create(const stage::sdl::BackendOptions& options, const stage::AssetCatalog& assets,
                            stage::Logger& log) {
    return stage::sdl::Backend::create(options, assets, log).release();
}

const stage::sdl::ModuleEntry entry{stage::sdl::ModuleEntry::kVersion, sizeof(stage::sdl::BackendOptions),
                                    &create, &stage::sdl::PrefPath};

}  // namespace

extern "C" __attribute__((visibility("default"))) const stage::sdl::ModuleEntry* sweetlab_sdl_entry() {
    return &entry;
}

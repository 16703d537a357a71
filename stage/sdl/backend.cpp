// The SDL backend: window, events and the glue to drawing and sound.
#include "stage/sdl/backend.h"

namespace stage::sdl {

std::unique_ptr<Backend> Backend::create(const BackendOptions&, const AssetCatalog&, Logger&) {
    return nullptr;
}

}  // namespace stage::sdl

// The backend as the app gets it. Where the SDL side is a module of its own, it is
// loaded only when a run first needs it (a window, a drawn frame, a screenshot): a
// headless run that draws nothing runs on a backend with no SDL in it at all, and does
// not pay for mapping the libraries SDL and its image, mixer and font parts bring.
#pragma once

#include <filesystem>
#include <memory>

#include "stage/sdl/backend.h"

namespace stage::loader {

// A window run fails here (logged) when the SDL side cannot be loaded; a headless one
// says so when it first has to draw.
std::unique_ptr<sdl::Backend> OpenBackend(const sdl::BackendOptions& options, const AssetCatalog& assets,
                                          Logger& log);
// Starts loading the SDL side on a helper, for a run that will need it: the loading then
// goes on while the content is read.
void LoadAhead();
// The per-user folder where settings.db lives, created if missing; empty when there is
// none (or, logged, when the SDL side that knows it cannot be loaded).
std::filesystem::path PrefPath(Logger& log);
// The folder that holds the running executable.
std::filesystem::path ExecutableDir();

}  // namespace stage::loader

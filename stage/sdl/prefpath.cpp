#include <SDL.h>

#include "stage/sdl/backend.h"

namespace stage::sdl {

std::filesystem::path PrefPath() {
    // No home to put it in is no folder at all: never the current folder instead.
    char* raw = SDL_GetPrefPath("SweetLab", "sweetlab");
    if (!raw) return {};
    std::filesystem::path path(raw);
    SDL_free(raw);
    return path;
}

std::filesystem::path ExecutableDir() {
    char* raw = SDL_GetBasePath();
    if (!raw) return std::filesystem::current_path();
    std::filesystem::path path(raw);
    SDL_free(raw);
    return path.parent_path();  // SDL ends it with a separator
}

}  // namespace stage::sdl

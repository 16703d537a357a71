// The module's sound library, loaded when the sound first opens instead of with the
// module: a window opens its sound after its first frame, and loading the mixer (with
// the decoders it brings) is time its start would otherwise wait for. Each call the
// audio code makes goes through here; one it makes that is missing here leaves the
// module with an undefined name, which stops it loading with that name said.
#include <SDL_mixer.h>
#include <dlfcn.h>

#ifndef SWEETLAB_MIXER_LIBRARY
#define SWEETLAB_MIXER_LIBRARY "libSDL2_mixer-2.0.so.0"
#endif

namespace {

void* mixer(const char* name) {
    static void* const library = dlopen(SWEETLAB_MIXER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    return library ? dlsym(library, name) : nullptr;
}

template <class F>
F* real(const char* name) {
    return reinterpret_cast<F*>(mixer(name));
}

}  // namespace

// Only after the sound opened: the audio code calls nothing else before.
#define SWEETLAB_MIX(ret, name, params, ...)                          \
    extern "C" ret SDLCALL name params {                               \
        static auto* const f = real<decltype(name)>(#name);            \
        return f(__VA_ARGS__);                                         \
    }

// The two that open the sound say so when the library cannot be had.
extern "C" int SDLCALL Mix_Init(int flags) {
    static auto* const f = real<decltype(Mix_Init)>("Mix_Init");
    return f ? f(flags) : 0;
}
extern "C" int SDLCALL Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize) {
    static auto* const f = real<decltype(Mix_OpenAudio)>("Mix_OpenAudio");
    if (!f) return SDL_SetError("no sound library (%s): %s", SWEETLAB_MIXER_LIBRARY, dlerror());
    return f(frequency, format, channels, chunksize);
}

SWEETLAB_MIX(int, Mix_AllocateChannels, (int numchans), numchans)
SWEETLAB_MIX(void, Mix_CloseAudio, (void))
SWEETLAB_MIX(void, Mix_FreeChunk, (Mix_Chunk * chunk), chunk)
SWEETLAB_MIX(void, Mix_FreeMusic, (Mix_Music * music), music)
SWEETLAB_MIX(int, Mix_HaltChannel, (int channel), channel)
SWEETLAB_MIX(int, Mix_HaltMusic, (void))
SWEETLAB_MIX(Mix_Music*, Mix_LoadMUS, (const char* file), file)
SWEETLAB_MIX(Mix_Chunk*, Mix_LoadWAV, (const char* file), file)
SWEETLAB_MIX(void, Mix_Pause, (int channel), channel)
SWEETLAB_MIX(void, Mix_PauseMusic, (void))
SWEETLAB_MIX(int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops), channel, chunk, loops)
SWEETLAB_MIX(int, Mix_PlayMusic, (Mix_Music * music, int loops), music, loops)
SWEETLAB_MIX(int, Mix_QuerySpec, (int* frequency, Uint16* format, int* channels), frequency, format, channels)
SWEETLAB_MIX(void, Mix_Quit, (void))
SWEETLAB_MIX(void, Mix_Resume, (int channel), channel)
SWEETLAB_MIX(void, Mix_ResumeMusic, (void))
SWEETLAB_MIX(void, Mix_SetPostMix, (void (SDLCALL * mix)(void*, Uint8*, int), void* arg), mix, arg)
SWEETLAB_MIX(int, Mix_Volume, (int channel, int volume), channel, volume)
SWEETLAB_MIX(int, Mix_VolumeMusic, (int volume), volume)

/* Preloaded into a program that draws with SDL: writes, on its first SDL_RenderPresent,
 * the milliseconds since FIRSTPRESENT_T0 (ns of CLOCK_REALTIME, taken just before the
 * exec) to stderr as "firstpresent: N ms", or to the file FIRSTPRESENT_OUT names. With
 * FIRSTPRESENT_EXIT set the program ends right after that present; FIRSTPRESENT_SHOT
 * names a BMP file for what that first present showed (read back, so not for timing).
 * The same shim times the game and SDL's testsprite2, so both are measured from exec in
 * the same way. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static long long now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static long long loaded_ns;

/* The frame about to be shown, read back through SDL's own calls. */
static void save_frame(void* sdl, void* renderer, const char* file) {
    int (*size)(void*, int*, int*) = (int (*)(void*, int*, int*))dlsym(sdl, "SDL_GetRendererOutputSize");
    void* (*make)(unsigned, int, int, int, unsigned) =
        (void* (*)(unsigned, int, int, int, unsigned))dlsym(sdl, "SDL_CreateRGBSurfaceWithFormat");
    int (*read)(void*, const void*, unsigned, void*, int) =
        (int (*)(void*, const void*, unsigned, void*, int))dlsym(sdl, "SDL_RenderReadPixels");
    void* (*open)(const char*, const char*) = (void* (*)(const char*, const char*))dlsym(sdl, "SDL_RWFromFile");
    int (*save)(void*, void*, int) = (int (*)(void*, void*, int))dlsym(sdl, "SDL_SaveBMP_RW");
    void (*drop)(void*) = (void (*)(void*))dlsym(sdl, "SDL_FreeSurface");
    int w = 0, h = 0;
    if (!size || !make || !read || !open || !save || !drop || size(renderer, &w, &h) != 0) return;
    const unsigned argb8888 = 0x16362004u;
    /* Only the fields SDL_Surface has first: flags, format, w, h, pitch, pixels. */
    struct head { unsigned flags; void* format; int w, h, pitch; void* pixels; };
    struct head* s = (struct head*)make(0, w, h, 32, argb8888);
    if (!s) return;
    if (read(renderer, NULL, argb8888, s->pixels, s->pitch) == 0) save(s, open(file, "wb"), 1);
    drop(s);
}

__attribute__((constructor)) static void at_load(void) { loaded_ns = now_ns(); }

void SDL_RenderPresent(void* renderer) {
    static void (*real)(void*);
    static int done;
    /* The game opens SDL privately (RTLD_LOCAL), where RTLD_NEXT does not reach. */
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    if (!real) {
        void* lib = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
        if (lib) real = (void (*)(void*))dlsym(lib, "SDL_RenderPresent");
    }
    void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    const char* shot = getenv("FIRSTPRESENT_SHOT");
    if (!done && sdl && shot && *shot) save_frame(sdl, renderer, shot);
    if (real) real(renderer);
    if (done) return;
    done = 1;
    const char* t0 = getenv("FIRSTPRESENT_T0");
    const long long from = t0 && *t0 ? atoll(t0) : loaded_ns;
    const double ms = (double)(now_ns() - from) / 1e6;
    const char* out = getenv("FIRSTPRESENT_OUT");
    FILE* f = out && *out ? fopen(out, "a") : NULL;
    fprintf(f ? f : stderr, "firstpresent: %.1f ms\n", ms);
    if (f) fclose(f);
    if (getenv("FIRSTPRESENT_EXIT")) _exit(0);
}

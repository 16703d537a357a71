// The pictures of the scene that comes next, made while this one rests. A worker thread
// rasterises them (or reads them back from the disk cache), and the waits between calm or
// idle frames make their textures one at a time, only where the wait has room for one, so
// no frame comes late. Owns the worker and the pixels it holds; the textures it makes are
// the picture cache's, within its budget, and go at the next scene load if the child went
// elsewhere. Headless runs draw nothing and prepare nothing.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "stage/sdl/backend.h"
#include "stage/sdl/texture_cache.h"

namespace stage {
class Stage;
struct SceneDef;
}  // namespace stage

namespace stage::sdl {

// A picture of a scene as its first frame draws it: the asset, its longest side in pixels.
using ScenePicture = std::pair<std::string, float>;
// The pictures a scene's switched-on objects show at their authored scale, with
// `pixelsPerUnit` and the screen `screen` (pixels); each picture once, at its largest.
std::vector<ScenePicture> PicturesOf(const SceneDef& scene, const AssetCatalog& assets, float pixelsPerUnit,
                                     Vec2 screen);

class Preparer {
public:
    // `room`: the bytes of textures made ahead at most, on top of what the scene shows.
    Preparer(TextureCache& cache, NextScenes next, uint64_t room);
    ~Preparer();
    Preparer(const Preparer&) = delete;
    Preparer& operator=(const Preparer&) = delete;

    void enable(bool on);  // off: what was planned is let go
    // Before each frame is drawn. On a new scene what was made for it is taken in now and
    // the rest let go; the scenes after it are planned at the next wait.
    void noteScene(const Stage& stage);
    bool pending() const { return enabled_ && (!planned_ || outstanding_ > 0); }
    // Waits for an event for at most `seconds`, making textures while there is room.
    void wait(double seconds);

    uint64_t made() const { return made_; }  // textures made ahead, since the start

private:
    void plan();
    void cancel(std::vector<TextureCache::Ahead>& ready);
    bool makeOne(double leftMs);
    void run();

    TextureCache& cache_;
    NextScenes next_;
    uint64_t room_, used_ = 0;
    const Stage* stage_ = nullptr;
    const SceneDef* scene_ = nullptr;
    bool enabled_ = true, planned_ = true;
    int outstanding_ = 0;  // planned and not yet made or let go
    double nsPerPixel_ = 4;  // a texture's making, as measured here
    uint64_t made_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<TextureCache::Ahead> jobs_;   // for the worker, largest first
    std::vector<TextureCache::Ahead> ready_;  // fetched, waiting for their textures
    uint64_t generation_ = 0;                 // a new scene: fetches under way are let go
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace stage::sdl

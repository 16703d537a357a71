#include "stage/sdl/prepare.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "stage/content/content.h"
#include "stage/core/stage.h"
#include "stage/sdl/raster.h"

namespace stage::sdl {

namespace {

using Clock = std::chrono::steady_clock;

// A texture is made only where the wait has this much room left after it.
constexpr double kSpareMs = 2;
// However slow textures have been, a calm frame's wait has room for one.
constexpr double kLongestMs = 20;
constexpr size_t kReadyAtMost = 1;

void collect(const ObjectDef& d, Vec3 scale, const AssetCatalog& assets, float pixelsPerUnit, Vec2 screen,
             std::map<std::string, float, std::less<>>& out) {
    if (!d.active || d.isTemplate) return;
    scale = {scale.x * d.scale.x, scale.y * d.scale.y, scale.z * d.scale.z};
    auto add = [&](const std::string& asset) {
        const auto size = assets.spriteSize(asset);
        if (asset.empty() || !size) return;
        const float w = size->x * std::abs(scale.x) * pixelsPerUnit, h = size->y * std::abs(scale.y) * pixelsPerUnit;
        if (std::max(w, h) < 0.5f || tooBigToDraw(w, h, screen)) return;
        float& most = out[asset];
        most = std::max(most, std::max(w, h));
    };
    if (d.sprite && d.sprite->drawn) add(d.sprite->asset);
    if (d.image && d.image->drawn) add(d.image->asset);
    for (const ObjectDef& c : d.children) collect(c, scale, assets, pixelsPerUnit, screen, out);
}

}  // namespace

std::vector<ScenePicture> PicturesOf(const SceneDef& scene, const AssetCatalog& assets, float pixelsPerUnit,
                                     Vec2 screen) {
    std::map<std::string, float, std::less<>> most;
    for (const ObjectDef& d : scene.objects) collect(d, {1, 1, 1}, assets, pixelsPerUnit, screen, most);
    return {most.begin(), most.end()};
}

Preparer::Preparer(TextureCache& cache, NextScenes next, uint64_t room)
    : cache_(cache), next_(std::move(next)), room_(room), worker_([this] { run(); }) {}

Preparer::~Preparer() {
    std::vector<TextureCache::Ahead> ready;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    worker_.join();
    cancel(ready);
    for (auto& a : ready) TextureCache::discardAhead(a);
}

void Preparer::enable(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    std::vector<TextureCache::Ahead> ready;
    cancel(ready);
    for (auto& a : ready) TextureCache::discardAhead(a);
    planned_ = !on;
}

// Stops what the worker has not begun and hands back what it has fetched.
void Preparer::cancel(std::vector<TextureCache::Ahead>& ready) {
    std::lock_guard lock(mutex_);
    ++generation_;
    for (auto& a : jobs_) TextureCache::discardAhead(a);
    jobs_.clear();
    ready = std::move(ready_);
    ready_.clear();
    outstanding_ = 0;
}

void Preparer::noteScene(const Stage& stage) {
    stage_ = &stage;
    const SceneDef* scene = stage.currentSceneDef();
    if (scene == scene_) return;
    scene_ = scene;
    std::vector<TextureCache::Ahead> ready;
    cancel(ready);
    used_ = 0;
    if (!ready.empty() && scene) {
        // What was fetched for this scene saves its switch the rasterising.
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(cache_.renderer(), &w, &h);
        const auto shown = PicturesOf(*scene, stage.assets(), h / (2 * Stage::kCameraHalfHeight), {float(w), float(h)});
        for (auto& a : ready) {
            const bool wanted = std::any_of(shown.begin(), shown.end(),
                                            [&](const ScenePicture& p) { return cache_.entry(p.first) == a.entry; });
            if (wanted) used_ += cache_.adoptAhead(a, room_ - std::min(room_, used_), true);
            else TextureCache::discardAhead(a);
        }
    }
    for (auto& a : ready) TextureCache::discardAhead(a);
    planned_ = !enabled_;
}

// The scenes after this one, their pictures that have no texture yet, largest first:
// the background is most of what a switch would wait for.
void Preparer::plan() {
    planned_ = true;
    if (!stage_ || !scene_) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(cache_.renderer(), &w, &h);
    const float pixelsPerUnit = h / (2 * Stage::kCameraHalfHeight);
    std::vector<TextureCache::Ahead> jobs;
    for (const std::string& name : next_(scene_->name)) {
        const SceneDef* def = stage_->content().scene(name);
        if (!def || def == scene_) continue;
        for (const auto& [asset, pixels] : PicturesOf(*def, stage_->assets(), pixelsPerUnit, {float(w), float(h)})) {
            TextureCache::Entry* e = cache_.entry(asset);
            auto same = std::find_if(jobs.begin(), jobs.end(), [&](const TextureCache::Ahead& a) { return a.entry == e; });
            if (same != jobs.end()) same->pixels = std::max(same->pixels, pixels);
            else if (TextureCache::Ahead a; cache_.planAhead(e, pixels, a)) jobs.push_back(std::move(a));
        }
    }
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const TextureCache::Ahead& a, const TextureCache::Ahead& b) { return a.pixels > b.pixels; });
    // Only what fits in the room is fetched: the rest would be pixels made to be let go.
    uint64_t planned = 0;
    std::erase_if(jobs, [&](const TextureCache::Ahead& a) {
        const uint64_t bytes = cache_.bytesAhead(a);
        if (planned + bytes > room_) return true;
        planned += bytes;
        return false;
    });
    if (jobs.empty()) return;
    {
        std::lock_guard lock(mutex_);
        for (auto& a : jobs) jobs_.push_back(std::move(a));
        outstanding_ = int(jobs_.size());
    }
    wake_.notify_one();
}

// One fetched picture's texture, when the wait has room for its making.
bool Preparer::makeOne(double leftMs) {
    TextureCache::Ahead a;
    {
        std::lock_guard lock(mutex_);
        // The first that fits: a big one waits for a longer rest, the small ones need not.
        auto fits = [&](const TextureCache::Ahead& r) {
            return std::min(double(r.got.w) * r.got.h * nsPerPixel_ / 1e6, kLongestMs) + kSpareMs <= leftMs;
        };
        const auto it = std::find_if(ready_.begin(), ready_.end(), fits);
        if (it == ready_.end()) return false;
        a = std::move(*it);
        ready_.erase(it);
    }
    wake_.notify_one();
    const auto began = Clock::now();
    const double pixels = double(a.got.w) * a.got.h;
    const uint64_t made = cache_.adoptAhead(a, room_ - std::min(room_, used_));
    if (made) {
        used_ += made;
        ++made_;
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - began).count();
        // Learn how long this renderer takes, one texture at a time.
        nsPerPixel_ = 0.7 * nsPerPixel_ + 0.3 * ns / std::max(pixels, 1.0);
    }
    outstanding_ = std::max(0, outstanding_ - 1);
    return true;
}

void Preparer::wait(double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(std::max(seconds, 0.0));
    if (!planned_) plan();
    for (;;) {
        const double leftMs = std::chrono::duration<double, std::milli>(end - Clock::now()).count();
        if (leftMs <= 0) return;
        if (makeOne(leftMs)) {
            if (SDL_WaitEventTimeout(nullptr, 0)) return;  // a touch came meanwhile: its frame first
            continue;
        }
        // Nothing ready that fits: look again soon while the worker is at it.
        const int nap = int(outstanding_ > 0 ? std::min(leftMs, 4.0) : std::min(leftMs, 3.6e6));
        if (nap <= 0 || SDL_WaitEventTimeout(nullptr, nap)) return;
    }
}

void Preparer::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // One picture ahead of the textures made is enough: a background waiting beside the
        // one being fetched was the most memory a rest took.
        wake_.wait(lock, [&] { return stop_ || (!jobs_.empty() && ready_.size() < kReadyAtMost); });
        if (stop_) return;
        TextureCache::Ahead a = std::move(jobs_.front());
        jobs_.pop_front();
        const uint64_t generation = generation_;
        lock.unlock();
        cache_.fetchAhead(a);
        lock.lock();
        if (generation == generation_) ready_.push_back(std::move(a));
        else TextureCache::discardAhead(a);
    }
}

}  // namespace stage::sdl

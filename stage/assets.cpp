/*
 * Keeps two tables, sprites with their world size and clips with their length, each entry with the
 * file it came from. addSprite() and addClip() fill them, and the lookups answer by name without
 * touching the disk. A missing name is no error: each lookup has its own empty answer.
 */
#include "stage/assets.h"

namespace stage {

void AssetCatalog::scan(const std::filesystem::path& artRoot, const std::filesystem::path& soundRoot) {}

void AssetCatalog::addSprite(const std::string& name, Vec2 worldSize, std::filesystem::path file) {
    // Adding a name again replaces its size and file.
    sprites_[name] = {worldSize, std::move(file)};
}

void AssetCatalog::addClip(const std::string& name, double seconds, std::filesystem::path file) {
    clips_[name] = {seconds, std::move(file)};
}

bool AssetCatalog::hasSprite(std::string_view name) const { return sprites_.find(name) != sprites_.end(); }

std::optional<Vec2> AssetCatalog::spriteSize(std::string_view name) const {
    auto it = sprites_.find(name);
    if (it == sprites_.end()) return std::nullopt;
    return it->second.size;
}

// An unknown name gives an empty path, just as a sprite added without a file does.
std::filesystem::path AssetCatalog::spriteFile(std::string_view name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? std::filesystem::path() : it->second.file;
}

bool AssetCatalog::hasClip(std::string_view name) const { return clips_.find(name) != clips_.end(); }

// 0 stands for an unknown clip; hasClip() tells it from one added with no length.
double AssetCatalog::clipLength(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? 0.0 : it->second.seconds;
}

std::filesystem::path AssetCatalog::clipFile(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? std::filesystem::path() : it->second.file;
}

std::vector<std::string> AssetCatalog::spriteNames() const {
    std::vector<std::string> names;
    for (const auto& [name, sprite] : sprites_) names.push_back(name);
    return names;
}

std::vector<std::string> AssetCatalog::clipNames() const {
    std::vector<std::string> names;
    for (const auto& [name, clip] : clips_) names.push_back(name);
    return names;
}

std::optional<Vec2> AssetCatalog::svgSize(std::string_view svgText) { return std::nullopt; }

std::optional<double> AssetCatalog::wavLength(const std::filesystem::path& file) { return std::nullopt; }

}  // namespace stage

// The catalogue of our own art and sound: every SVG under the assets folder is a
// sprite asset named by its path without ".svg" ("menu/play"); every WAV or Ogg Vorbis
// file in the sounds folder is a clip named by its file name without the ending ("pour").
// Only sizes and lengths are read here, so the core needs no graphics or audio library.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stage/core/types.h"

namespace stage {

class AssetCatalog {
public:
    // Reads the sizes of all SVGs under `artRoot` and the lengths of all WAVs under
    // `soundRoot` (either may be empty or missing).
    void scan(const std::filesystem::path& artRoot, const std::filesystem::path& soundRoot);

    // Adds an asset by hand (tests): size in world units.
    void addSprite(const std::string& name, Vec2 worldSize, std::filesystem::path file = {});
    void addClip(const std::string& name, double seconds, std::filesystem::path file = {});

    bool hasSprite(std::string_view name) const;
    std::optional<Vec2> spriteSize(std::string_view name) const;  // world units
    std::filesystem::path spriteFile(std::string_view name) const;
    bool hasClip(std::string_view name) const;
    double clipLength(std::string_view name) const;  // 0 if unknown
    std::filesystem::path clipFile(std::string_view name) const;
    std::vector<std::string> spriteNames() const;
    std::vector<std::string> clipNames() const;
    // Files the last scan skipped, one line each ("assets: \"<file>\": <why>").
    const std::vector<std::string>& problems() const { return problems_; }
    // Why a file that is there under this name cannot be used ("\"<file>\" has no width ...");
    // nothing when there is no such file or it is fine.
    std::optional<std::string> spriteProblem(std::string_view name) const;
    std::optional<std::string> clipProblem(std::string_view name) const;

    // The largest side an SVG may declare, in SVG units (a hundred times the screen's height).
    static constexpr float kMaxSvgSide = 100'000;
    // An SVG's bytes, and the numbers of one path (or polygon), at most: our largest
    // picture is 20 KB and its busiest path has a few hundred; the rasteriser's time and
    // memory grow with both.
    static constexpr size_t kMaxSvgBytes = 1 << 20;
    static constexpr size_t kMaxPathNumbers = 20'000;

    // Width and height of an SVG from its width/height attributes or its viewBox, in
    // SVG units; nullopt if the text has neither.
    static std::optional<Vec2> svgSize(std::string_view svgText);
    // Length in seconds of a PCM WAV file's data; nullopt if it is not one, with the
    // reason in `why` when given.
    static std::optional<double> wavLength(const std::filesystem::path& file, std::string* why = nullptr);
    // Length in seconds of an Ogg Vorbis file, from its first and last pages.
    static std::optional<double> oggLength(const std::filesystem::path& file, std::string* why = nullptr);
    // Why an SVG's text gives no usable size; empty when it gives one.
    static std::string svgProblem(std::string_view svgText);

private:
    struct Sprite { Vec2 size; std::filesystem::path file; };
    struct Clip { double seconds = 0; std::filesystem::path file; };
    std::map<std::string, Sprite, std::less<>> sprites_;
    std::map<std::string, Clip, std::less<>> clips_;
    std::vector<std::string> problems_;
    std::map<std::string, std::string, std::less<>> brokenSprites_, brokenClips_;
};

}  // namespace stage

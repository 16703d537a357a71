// How much a content file may hold: YAML aliases share nodes, so a small file can
// stand for a huge or endless tree. These bounds stop such a file with a ContentError
// that names the file and the place before the reader walks it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace YAML {
class Node;
}

namespace stage {

struct SourcePlace;

inline constexpr int kMaxYamlDepth = 64;           // nested lists and maps in one file
inline constexpr size_t kMaxYamlNodes = 100'000;   // nodes of one file with every alias spelt out
inline constexpr size_t kMaxYamlText = 1 << 20;    // bytes its aliases add to its scalars, spelt out
inline constexpr size_t kMaxSceneObjects = 2'000;  // objects of one scene, placed pieces included
inline constexpr int kMaxParticles = 2'000;         // live particles of one emitter (kept in memory up front)
inline constexpr double kMaxParticleRate = 2'000;  // particles a second
inline constexpr size_t kMaxBursts = 64;           // bursts of one emitter, each at most kMaxParticles
inline constexpr size_t kQuoteHead = 40;           // bytes of a quoted token shown in a message

// Throws a ContentError when the tree under `root` refers to itself, nests deeper than
// kMaxYamlDepth or spells out to more than kMaxYamlNodes nodes, or to kMaxYamlText bytes
// more than the `fileBytes` it was read from.
void CheckYamlBounds(const YAML::Node& root, const std::string& file, size_t fileBytes);

// `text` in double quotes; a long one shortened to its head, so a huge token gives a short line.
std::string QuoteHead(std::string_view text);
// A message built from content, cut to `limit` bytes with "..." after the cut.
std::string MessageHead(std::string_view text, size_t limit = 240);

}  // namespace stage

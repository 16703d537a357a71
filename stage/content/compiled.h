// The compiled form of the content: the scenes, pieces and collections a whole load reads,
// written once at build time (`sweetlab --compile-content FILE`) and read back at start in
// place of the YAML. It is keyed by the bytes of every content file, the asset and clip
// names and the script classes the reading checked against, so an edited scene or a copy
// of the content that differs is read from its YAML; a form that is damaged or cut short
// is refused whole, never half used.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace stage {

class AssetCatalog;
class ScriptRegistry;

// Where the form of a content folder lives: beside it, "<folder>.form".
std::filesystem::path CompiledFormPath(const std::filesystem::path& contentRoot);

// The form of `contentRoot` read, checked whole and decoded on a thread of its own, and
// the content's files hashed, while the assets it is checked against are scanned; hand
// it to ContentLibrary::openCompiled.
struct CompiledAhead;
std::shared_ptr<CompiledAhead> ReadCompiledAhead(const std::filesystem::path& contentRoot);

// What the reading of `contentRoot` depends on, as one number.
uint64_t CompiledContentKey(const std::filesystem::path& contentRoot, const ScriptRegistry& registry,
                            const AssetCatalog& assets);

}  // namespace stage

// Scene files: what the loader reads from content/ and the stage instantiates.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stage/core/components.h"
#include "stage/motion/tween.h"
#include "stage/content/value.h"

namespace stage {

class ScriptRegistry;
class AssetCatalog;
struct CompiledAhead;

// A preset tween of the scene, played by group id (or at once when autoPlay).
struct PresetTween {
    TweenSpec spec;
    std::string group;       // the id string PlayGroup / PauseGroup use
    bool autoPlay = false;
    std::string onDone;      // operation called on the scripts of onDoneTarget
    std::string onDoneTarget;  // object path; empty = the tween's own object
    SourcePlace at;
    bool operator==(const PresetTween&) const = default;
};

struct ScriptDef {
    std::string className;
    std::vector<std::pair<std::string, Value>> fields;  // authored field values
    bool enabled = true;
    SourcePlace at;
    bool operator==(const ScriptDef&) const = default;
};

// An authored object: place, components (the Parts), scripts, tweens and children.
struct ObjectDef : Parts {
    std::string name;
    bool active = true;
    Vec3 position, rotation, scale{1, 1, 1};  // local
    std::vector<ScriptDef> scripts;
    std::vector<PresetTween> tweens;
    std::vector<ObjectDef> children;
    bool keep = false;  // KeepAcrossScenes from the start
    bool isTemplate = false;  // an inactive original kept for Spawn
    SourcePlace at;
    bool operator==(const ObjectDef&) const = default;
};

struct SceneDef {
    std::string name;
    std::filesystem::path file;
    Color background{0.98f, 0.93f, 0.85f, 1};
    std::vector<ObjectDef> objects;
    bool operator==(const SceneDef&) const = default;
};

// A sprite collection: sprite name -> asset name.
using SpriteCollection = std::map<std::string, std::string, std::less<>>;

// All content of the game: the build list, the scene files, the sprite collections
// and the reusable pieces. Every error is a ContentError naming file:line:column.
class ContentLibrary {
public:
    // Reads <root>/build.yaml, <root>/collections.yaml (if present), <root>/pieces/*.yaml
    // and every scene the build list names, checking script classes and fields against
    // `registry` and sprite names against `assets`.
    void load(const std::filesystem::path& root, const ScriptRegistry& registry, const AssetCatalog& assets);
    // The quick start: reads the build list and the collections, and finds every scene's
    // file, but reads a scene (and the pieces it places) only when it is first asked for,
    // or earlier on helper threads (readAhead). `registry` and `assets` must outlive it.
    void open(const std::filesystem::path& root, const ScriptRegistry& registry, const AssetCatalog& assets);
    // Reads the scenes not read yet on `threads` threads, those after `from` in the build
    // list first; then every piece no scene placed and the names kept objects are found by.
    void readAhead(int from, int threads);
    void waitForReadAhead();
    // The first fault of a scene read after open(): of a scene this thread asked for (so a
    // headless run fails at the same frame every time), or, with `readAhead`, any fault
    // the helpers found too. A scene with a fault is no scene (nullptr).
    std::optional<ContentError> fault(bool readAhead) const;
    // The compiled form beside `root` (stage/content/compiled.cpp), used in place of the
    // YAML when it was made from exactly these files, these assets and these script
    // classes: then everything is read, as after load(). False when there is none or it
    // does not fit; `why` then says what was wrong with one that is there.
    // `ahead` is the form read ahead (ReadCompiledAhead), taken when it is of `root`.
    bool openCompiled(const std::filesystem::path& root, const ScriptRegistry& registry,
                      const AssetCatalog& assets, std::string* why = nullptr,
                      std::shared_ptr<CompiledAhead> ahead = {});
    // Writes what load() read as the compiled form of `root` to `file`.
    void writeCompiled(const std::filesystem::path& file, const ScriptRegistry& registry,
                       const AssetCatalog& assets) const;
    // After open(): scenes are read when asked for, or by helpers that may still run.
    bool readsOnDemand() const { return lazy_ != nullptr; }
    // The pieces load() read, by name (empty after open()).
    const std::map<std::string, ObjectDef, std::less<>>& pieces() const { return pieces_; }

    // Parses one scene file on its own (tests); pieces and collections must be loaded.
    SceneDef parseScene(const std::filesystem::path& file, const ScriptRegistry& registry,
                        const AssetCatalog& assets) const;
    // Same, from text; `fileName` is used in error places.
    SceneDef parseSceneText(const std::string& text, const std::string& fileName,
                            const ScriptRegistry& registry, const AssetCatalog& assets) const;

    // Adds a scene made in code (tests) at the next build index.
    void addScene(SceneDef scene);
    void addCollection(const std::string& name, SpriteCollection collection);

    int sceneCount() const { return int(buildList_.size()); }
    const SceneDef* scene(int buildIndex) const;
    const SceneDef* scene(std::string_view name) const;
    int indexOf(std::string_view name) const;  // -1 if not in the build list
    const std::string& sceneName(int buildIndex) const { return buildList_.at(size_t(buildIndex)); }
    // The folder it was loaded from (empty for content made in code); texts the game shows live there.
    const std::filesystem::path& root() const { return root_; }
    const SpriteCollection* collection(std::string_view name) const;

private:
    friend struct CompiledAhead;
    struct Lazy;
    const ObjectDef& piece(const std::string& name, const SourcePlace& at) const;
    std::shared_ptr<Lazy> lazy_;  // what open() has not read yet
    std::vector<std::string> buildList_;
    std::map<std::string, SceneDef, std::less<>> scenes_;
    std::map<std::string, SpriteCollection, std::less<>> collections_;
    std::map<std::string, ObjectDef, std::less<>> pieces_;
    std::filesystem::path root_;
};

}  // namespace stage

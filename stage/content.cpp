// Scene files: reads the YAML under content/ into the typed defs the stage makes scenes from.
#include "stage/content.h"

#include <utility>

#include "stage/assets.h"
#include "stage/script.h"

namespace stage {

void ContentLibrary::load(const std::filesystem::path&, const ScriptRegistry&, const AssetCatalog&) {}

SceneDef ContentLibrary::parseScene(const std::filesystem::path& file, const ScriptRegistry&,
                                    const AssetCatalog&) const {
    SceneDef def;
    def.name = file.stem().string();
    def.file = file;
    return def;
}

SceneDef ContentLibrary::parseSceneText(const std::string&, const std::string& fileName,
                                        const ScriptRegistry&, const AssetCatalog&) const {
    SceneDef def;
    def.file = fileName;
    return def;
}

// A name gets its build index the first time it is added. Adding it again replaces the def and
// leaves buildList_ alone, so existing indices hold: after "menu", "cafe", "menu" the menu is
// still 0 and the cafe 1. The name is copied first because the last step moves the def away.
void ContentLibrary::addScene(SceneDef scene) {
    std::string name = scene.name;
    if (scenes_.count(name) == 0) buildList_.push_back(name);
    scenes_[name] = std::move(scene);
}

void ContentLibrary::addCollection(const std::string& name, SpriteCollection collection) {
    collections_[name] = std::move(collection);
}

// An index outside the build list gives null, so the -1 that indexOf returns for an unknown name
// can be passed straight in.
const SceneDef* ContentLibrary::scene(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= int(buildList_.size())) return nullptr;
    return scene(std::string_view(buildList_[buildIndex]));
}

const SceneDef* ContentLibrary::scene(std::string_view name) const {
    auto it = scenes_.find(name);
    return it == scenes_.end() ? nullptr : &it->second;
}

// The reverse of scene(int). Stage::restInstead and Stage::restWhenOverdue read a negative result
// as "no rest scene" and leave the scene flow as it is.
int ContentLibrary::indexOf(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == name) return int(i);
    return -1;
}

const SpriteCollection* ContentLibrary::collection(std::string_view name) const {
    auto it = collections_.find(name);
    return it == collections_.end() ? nullptr : &it->second;
}

}  // namespace stage

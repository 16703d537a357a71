// Any bytes as a scene file: the loader either reads them or throws a ContentError.
// Anything else (a crash, another exception, a sanitizer report) is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "stage/content/assets.h"
#include "stage/content/content.h"
#include "stage/core/script.h"

namespace {

// One field of each kind a scene file can set.
struct Fields : stage::Script {
    float speed = 0;
    int count = 0;
    bool flag = false;
    std::string label;
    stage::Vec3 where;
    stage::Color tint;
    stage::ObjectId target;
    std::vector<stage::ObjectId> panels;
    std::vector<std::string> words;
    void go() {}
    static void Describe(stage::ScriptClass<Fields>& c) {
        c.field("speed", &Fields::speed)
            .field("count", &Fields::count)
            .field("flag", &Fields::flag)
            .field("label", &Fields::label)
            .field("where", &Fields::where)
            .field("tint", &Fields::tint)
            .field("target", &Fields::target)
            .field("panels", &Fields::panels)
            .field("words", &Fields::words)
            .op("go", &Fields::go);
    }
};

struct World {
    stage::ScriptRegistry registry;
    stage::AssetCatalog assets;
    stage::ContentLibrary library;
    World() {
        registry.add<Fields>("Fields");
        for (const char* a : {"ui/round", "ui/panel", "kitchen/bowl", "fx/star"}) assets.addSprite(a, {1, 1});
        assets.addClip("pour", 1.5);
        library.addCollection("bowl", {{"bowl", "kitchen/bowl"}, {"star", "fx/star"}});
    }
};

// The file is named after the scene it says it is, so the checks after the names run too.
std::string fileNameFor(const std::string& text) {
    size_t at = text.find("scene: ");
    if (at == std::string::npos) return "fuzz.yaml";
    size_t end = text.find_first_of(" \r\n#", at + 7);
    std::string name = text.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7);
    if (name.empty() || name.size() > 64 || name.find('/') != std::string::npos) return "fuzz.yaml";
    return name + ".yaml";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        world.library.parseSceneText(text, fileNameFor(text), world.registry, world.assets);
    } catch (const stage::ContentError&) {
    }
    return 0;
}

// The compiled form of the content: read back, it is exactly what the YAML gives; made
// from other files, assets or scripts, or damaged, it is not used and the YAML is read.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "flow/game.h"
#include "stage/content/assets.h"
#include "stage/content/compiled.h"
#include "stage/content/content.h"
#include "stage/core/script.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using stage::ContentLibrary;

namespace {

std::string readAll(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
void writeAll(const fs::path& f, const std::string& text) {
    std::ofstream(f, std::ios::binary | std::ios::trunc) << text;
}

// The game's own content, copied to a folder of the test's, with its form beside it.
class CompiledForm : public ::testing::Test {
protected:
    void SetUp() override {
        game::RegisterGameScripts(registry);
        assets.scan(fs::path(SWEETLAB_SOURCE_DIR) / "assets",
                    fs::path(SWEETLAB_BUILD_DIR) / "share/sweetlab/sounds");
        fs::copy(fs::path(SWEETLAB_SOURCE_DIR) / "content", root, fs::copy_options::recursive);
        yaml.load(root, registry, assets);
        yaml.writeCompiled(stage::CompiledFormPath(root), registry, assets);
    }

    testing_support::TempDir dir{"compiled"};
    fs::path root = dir.path() / "content";
    stage::ScriptRegistry registry;
    stage::AssetCatalog assets;
    ContentLibrary yaml;
};

void expectSame(const ContentLibrary& a, const ContentLibrary& b) {
    ASSERT_EQ(a.sceneCount(), b.sceneCount());
    for (int i = 0; i < a.sceneCount(); ++i) {
        SCOPED_TRACE(a.sceneName(i));
        EXPECT_EQ(a.sceneName(i), b.sceneName(i));
        ASSERT_TRUE(a.scene(i) && b.scene(i));
        EXPECT_TRUE(*a.scene(i) == *b.scene(i));
    }
    EXPECT_EQ(a.pieces().size(), b.pieces().size());
    for (const auto& [name, piece] : a.pieces()) {
        SCOPED_TRACE("piece " + name);
        auto it = b.pieces().find(name);
        ASSERT_NE(it, b.pieces().end());
        EXPECT_TRUE(piece == it->second);
    }
    // The collections the scenes' sprites name, which SetSprite looks names up in.
    std::function<void(const std::vector<stage::ObjectDef>&)> collections = [&](const auto& list) {
        for (const stage::ObjectDef& o : list) {
            if (o.sprite && !o.sprite->collection.empty()) {
                ASSERT_TRUE(a.collection(o.sprite->collection) && b.collection(o.sprite->collection));
                EXPECT_EQ(*a.collection(o.sprite->collection), *b.collection(o.sprite->collection));
            }
            collections(o.children);
        }
    };
    for (int i = 0; i < a.sceneCount(); ++i) collections(a.scene(i)->objects);
}

TEST_F(CompiledForm, LosesNothingOfTheRealContent) {
    ContentLibrary compiled;
    std::string why;
    ASSERT_TRUE(compiled.openCompiled(root, registry, assets, &why)) << why;
    EXPECT_EQ(compiled.root(), root);
    expectSame(yaml, compiled);

    // Moved with its folder, its places name the files where they are now.
    const fs::path moved = dir.path() / "elsewhere";
    fs::rename(root, moved);
    fs::rename(stage::CompiledFormPath(root), stage::CompiledFormPath(moved));
    ContentLibrary there, thereYaml;
    ASSERT_TRUE(there.openCompiled(moved, registry, assets, &why)) << why;
    thereYaml.load(moved, registry, assets);
    expectSame(thereYaml, there);
    EXPECT_EQ(there.scene(0)->file, moved / "scenes" / (there.sceneName(0) + ".yaml"));
    EXPECT_EQ(there.scene(0)->objects.at(0).at.file.rfind(moved.string(), 0), 0u);
}

// Whatever the reading depends on, changed after the form was made, makes it stale.
TEST_F(CompiledForm, IsNotUsedForOtherContent) {
    const std::string firstScene = yaml.sceneName(0);
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"a comment added to a scene",
         [&] {
             const fs::path f = root / "scenes" / (firstScene + ".yaml");
             writeAll(f, readAll(f) + "\n# edited\n");
         }},
        {"a piece file more", [&] { writeAll(root / "pieces" / "spare.yaml", "name: spare\n"); }},
        {"a collection edited",
         [&] {
             const fs::path f = root / "collections.yaml";
             writeAll(f, readAll(f) + "\n");
         }},
        {"a sprite more",
         [&] {
             assets.addSprite("spare/sprite", {1, 1});
         }},
        {"a clip more", [&] { assets.addClip("spare", 1); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        ContentLibrary lib;
        std::string why;
        EXPECT_FALSE(lib.openCompiled(root, registry, assets, &why));
        EXPECT_EQ(why, "");
        EXPECT_EQ(lib.sceneCount(), 0);
        // Made again from what is there now, it fits again.
        ContentLibrary again;
        again.load(root, registry, assets);
        again.writeCompiled(stage::CompiledFormPath(root), registry, assets);
        EXPECT_TRUE(lib.openCompiled(root, registry, assets, &why)) << why;
    }

    // Other script classes: the form of the game is no form for a registry without them.
    stage::ScriptRegistry none;
    ContentLibrary lib;
    EXPECT_FALSE(lib.openCompiled(root, none, assets));
}

TEST_F(CompiledForm, AnEditedSceneIsReadFromItsYaml) {
    const std::string name = yaml.sceneName(0);
    const fs::path f = root / "scenes" / (name + ".yaml");
    std::string text = readAll(f);
    const auto at = text.find("background:");
    ASSERT_NE(at, std::string::npos) << "the first scene gives its background";
    text.replace(at, text.find('\n', at) - at, "background: \"#102030\"");
    writeAll(f, text);

    ContentLibrary lib;
    ASSERT_FALSE(lib.openCompiled(root, registry, assets));
    lib.open(root, registry, assets);
    ASSERT_TRUE(lib.scene(0));
    EXPECT_NEAR(lib.scene(0)->background.r, float(0x10) / 255, 1e-6);
}

// A form cut short or damaged anywhere is refused whole, and says so; the library stays
// empty for the YAML to fill.
TEST_F(CompiledForm, DamagedOrCutShortIsRefused) {
    const fs::path file = stage::CompiledFormPath(root);
    const std::string good = readAll(file);
    ASSERT_GT(good.size(), 100u);
    struct Damage {
        const char* what;
        std::string bytes;
        const char* says;
    };
    auto flipped = [&](size_t at) {
        std::string b = good;
        b[at] = char(b[at] ^ 0x5a);
        return b;
    };
    const Damage damages[] = {
        {"empty", "", "cut short"},
        {"half a header", good.substr(0, 20), "cut short"},
        {"header only", good.substr(0, 48), "cut short"},
        {"half the body", good.substr(0, good.size() / 2), "cut short"},
        {"last byte gone", good.substr(0, good.size() - 1), "cut short"},
        {"bytes after it", good + "xyz", "cut short"},
        {"another file", std::string(good.size(), 'a'), "not a compiled form"},
        {"another version", flipped(8), "a form of another version"},
        {"a byte of the body", flipped(good.size() / 2), "damaged"},
        {"the last byte", flipped(good.size() - 1), "damaged"},
        {"the body's hash", flipped(36), "damaged"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        writeAll(file, d.bytes);
        ContentLibrary lib;
        std::string why;
        EXPECT_FALSE(lib.openCompiled(root, registry, assets, &why));
        EXPECT_NE(why.find(file.string() + ": " + d.says), std::string::npos) << why;
        EXPECT_EQ(lib.sceneCount(), 0);
        lib.open(root, registry, assets);
        EXPECT_TRUE(lib.scene(0));
    }
    // A folder where the form should be is no form, and nothing to say.
    fs::remove(file);
    fs::create_directory(file);
    ContentLibrary lib;
    std::string why;
    EXPECT_FALSE(lib.openCompiled(root, registry, assets, &why));
    EXPECT_EQ(why, "");
}

}  // namespace

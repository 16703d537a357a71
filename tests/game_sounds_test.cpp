// The game's own sounds: every clip our synthesiser makes is heard somewhere, and the
// splash greets the child with its jingle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "flow_fixture.h"
#include "support/temp_dir.h"

namespace {

void CollectClips(const stage::ObjectDef& o, std::set<std::string>& placed) {
    if (o.sound) placed.insert(o.sound->clip);
    for (const stage::ObjectDef& c : o.children) CollectClips(c, placed);
}

// Asks the synthesiser itself, into a folder of its own: a build folder may still hold
// clips it no longer makes.
TEST(GameSounds, EveryClipTheSynthMakesIsPlacedInAScene) {
    testing_support::TempDir out("synth");
    const std::string synth = std::string(SWEETLAB_BUILD_DIR) + "/synth " + out.path().string();
    ASSERT_EQ(std::system(synth.c_str()), 0) << synth;
    std::vector<std::string> made;
    for (const auto& f : std::filesystem::directory_iterator(out.path())) made.push_back(f.path().stem().string());
    ASSERT_FALSE(made.empty()) << "the synthesiser made nothing";
    flow_test::GameRun run;
    std::set<std::string> placed;
    const stage::ContentLibrary& content = run.runner().content();
    for (int i = 0; i < content.sceneCount(); ++i)
        for (const stage::ObjectDef& o : content.scene(i)->objects) CollectClips(o, placed);
    for (const std::string& clip : made) EXPECT_TRUE(placed.count(clip)) << clip << " is made but never played";
}

TEST(GameSounds, TheSplashPlaysItsJingleAsItOpens) {
    flow_test::GameRun run;
    run.runner().start(0);
    run.runner().step();
    const stage::Stage& st = run.stage();
    const stage::Object* jingle = st.object(st.find("jingle"));
    ASSERT_TRUE(jingle && jingle->sound);
    EXPECT_EQ(jingle->sound->clip, "jingle");
    EXPECT_EQ(jingle->sound->state, stage::SoundSource::State::Playing);
}

}  // namespace

// The whole game on the headless runner: our real content, art and sounds, the game's
// scripts, and a fresh run-wide state for every test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "flow/game.h"
#include "stage/adverts/ads.h"
#include "stage/core/ops.h"
#include "stage/core/runner.h"
#include "stage/core/stage.h"
#include "support/support.h"

namespace flow_test {

// Extra scripts a test can place on objects at run time.
using ExtraScripts = void (*)(stage::ScriptRegistry&);

class GameRun {
public:
    explicit GameRun(stage::SettingsStore* settings = nullptr, ExtraScripts extra = nullptr) {
        game::ResetRunState();
        stage::Runner::Options o;
        o.registerScripts = [extra](stage::ScriptRegistry& r) {
            game::RegisterGameScripts(r);
            if (extra) extra(r);
        };
        o.settings = settings;
        o.ads = &ads;
        runner_ = std::make_unique<stage::Runner>(std::move(o));
        runner_->assets().scan(std::filesystem::path(SWEETLAB_SOURCE_DIR) / "assets",
                               std::filesystem::path(SWEETLAB_BUILD_DIR) / "share/sweetlab/sounds");
        runner_->content().load(std::filesystem::path(SWEETLAB_SOURCE_DIR) / "content", runner_->registry(),
                                runner_->assets());
    }

    stage::Runner& runner() { return *runner_; }
    stage::Stage& stage() { return runner_->stage(); }
    stage::SettingsStore& settings() { return runner_->settings(); }
    stage::RecordingServices& services() { return runner_->services(); }
    const std::string& scene() { return stage().sceneName(); }

    // The main menu first, so that what it brings along (the music, the addresses) is
    // there, then the named scene.
    void enter(std::string_view sceneName) {
        runner_->start(1);
        runner_->step();
        if (sceneName == "Scene1") return;
        load(sceneName);
    }
    // Goes on to another scene from wherever the run is.
    // The load lands at the end of one frame; the new scene starts in the next.
    void load(std::string_view sceneName) {
        stage().requestLoad(sceneName);
        runner_->steps(2);
    }

    void backFrames(int frames) {
        runner_->holdBack(true);
        runner_->steps(frames);
        runner_->holdBack(false);
    }
    // A back key pressed and let go: down for one frame, up the next.
    void backPress() {
        backFrames(1);
        runner_->step();
    }
    // Taps the object at this path where it is drawn now, down one frame, up the next.
    void tap(std::string_view path) {
        const stage::ObjectId id = stage().findPath(path);
        ASSERT_TRUE(id) << "no object " << path;
        runner_->tap(stage().worldPosition(id));
    }
    bool active(std::string_view path) { return stage().activeInHierarchy(stage().findPath(path)); }
    stage::Object* object(std::string_view path) { return stage().object(stage().findPath(path)); }
    // Calls an operation of the named script class in the current scene, as a button would.
    void call(std::string_view scriptClass, std::string_view operation) {
        stage::Script* s = stage().findScript(scriptClass);
        ASSERT_NE(s, nullptr) << scriptClass;
        stage().invoke(*s, operation);
    }
    // A small scene made in code after the catalogue: one object per (name, script class).
    int addScene(std::string name, std::vector<std::pair<std::string, std::string>> objects) {
        stage::SceneDef scene;
        scene.name = std::move(name);
        for (auto& [objectName, scriptClass] : objects) {
            stage::ObjectDef o;
            o.name = objectName;
            if (!scriptClass.empty()) o.scripts.push_back({scriptClass, {}, true, {}});
            scene.objects.push_back(std::move(o));
        }
        runner_->content().addScene(scene);
        return runner_->content().indexOf(scene.name);
    }
    // A scene holding only this script, started: what a script does when its content
    // lacks every object.
    void enterBare(const std::string& scriptClass) {
        enter("Scene1");
        runner_->start(addScene("bare", {{"script", scriptClass}}));
        runner_->step();
    }
    // A turning tween of the group on an object of its own: it turns once the group plays
    // and stands still while the group is paused.
    void addGroupProbe(const std::string& group, bool autoPlay = false) {
        stage::ObjectDef d;
        d.name = "probe" + group;
        stage::PresetTween t;
        t.spec.property = stage::TweenProperty::Rotation;
        t.spec.to = {0, 0, 360};
        t.spec.duration = 4;
        t.spec.loops = -1;
        t.group = group;
        t.autoPlay = autoPlay;
        d.tweens.push_back(t);
        stage().instantiate(d);
    }
    float probeTurn(const std::string& group) { return object("probe" + group)->localRotation.z; }
    bool logged(std::string_view fragment) { return runner_->log().contains(fragment); }
    std::vector<std::string> errors() { return testing_support::ErrorLines(runner_->log()); }
    // Errors about what the flow puts in a stage scene. The stages' own play lands scene
    // by scene, and until its content does, its scripts miss their objects: not ours.
    std::vector<std::string> flowErrors() {
        static const char* const kOurs[] = {"\"star\"", "\"pause",    "\"next\"",       "\"BGS\"",
                                            "\"rateUs", "\"rateCall", "RateUSDailouge", "sweet\""};
        std::vector<std::string> out;
        for (const std::string& e : errors())
            for (const char* ours : kOurs)
                if (e.find(ours) != std::string::npos) {
                    out.push_back(e);
                    break;
                }
        return out;
    }

    stage::FakeAds ads;

private:
    std::unique_ptr<stage::Runner> runner_;
};

inline const std::vector<std::string> kNoErrors;

// A game entered at one scene, as the scene tests play it: its objects by name, the
// centre of a picture, and a clock from a moment the test sets (`t0`).
class ScenePlay {
public:
    stage::Runner& runner() { return run.runner(); }
    stage::Stage& stage() { return run.stage(); }
    stage::Object* obj(std::string_view name) { return stage().object(stage().find(name)); }
    stage::Ops ops() { return stage::Ops(&stage()); }
    stage::Vec3 centre(std::string_view name) {
        const stage::Rect b = stage().spriteBounds(stage().find(name));
        return {(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2, 0};
    }
    // Steps until this long after `t0`.
    void until(double since) {
        while (stage().time() < t0 + since - 1e-6) runner().step();
    }
    void probe(const std::string& group, bool autoPlay = false) { run.addGroupProbe(group, autoPlay); }
    bool played(const std::string& group) { return run.probeTurn(group) != 0; }

    GameRun run;
    double t0 = 0;
};

// The picture of the named object stands wholly on a 4:3 tablet, the narrowest screen.
inline void ExpectOnATablet(const stage::Stage& st, std::string_view name) {
    const stage::Rect b = st.spriteBounds(st.find(name));
    const float halfW = stage::Stage::kCameraHalfHeight * 4 / 3, halfH = stage::Stage::kCameraHalfHeight;
    EXPECT_TRUE(b.minX >= -halfW && b.maxX <= halfW && b.minY >= -halfH && b.maxY <= halfH)
        << name << " at [" << b.minX << ", " << b.minY << ", " << b.maxX << ", " << b.maxY << "]";
}

}  // namespace flow_test

// Small scenes with the widget scripts on the headless runner: the scene under test
// at build index 0, a second one to leave it for, started and stepped once.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "flow/game.h"
#include "stage/core/runner.h"
#include "stage/core/stage.h"
#include "support/support.h"

namespace widgets_test {

using testing_support::Def;

// Field values are handed over as text, numbers and switches included, so a test writes S("0.5")
// or S("true") and the field's own type does the parsing.
inline stage::Value S(std::string t) { return stage::Value::scalar(std::move(t)); }
// std::to_string writes six decimals, so 90 becomes "90.000000" and anything finer than a
// millionth is lost.
inline stage::Value V(float x, float y, float z = 0) {
    return stage::Value::list({S(std::to_string(x)), S(std::to_string(y)), S(std::to_string(z))});
}
inline stage::Value L(std::vector<std::string> items) {
    std::vector<stage::Value> v;
    for (auto& i : items) v.push_back(S(std::move(i)));
    return stage::Value::list(std::move(v));
}

class Scene {
public:
    // The sprites and both scenes have to be in place before start(0). One step is then taken, so
    // a test begins with the first frame already behind it and the stage's clock slightly on.
    explicit Scene(std::vector<Def> objects, std::vector<Def> other = {}, stage::Vec2 screen = {1280, 720}) {
        game::ResetRunState();  // each scene is a new run
        stage::Runner::Options o;
        o.registerScripts = [](stage::ScriptRegistry& r) { game::RegisterWidgetScripts(r); };
        o.screen = screen;
        runner_ = std::make_unique<stage::Runner>(std::move(o));
        runner_->assets().addSprite("box", {1, 1});
        runner_->assets().addSprite("wide", {2, 1});
        add("widgets", std::move(objects));
        add("other", std::move(other));
        runner_->start(0);
        runner_->step();
    }
    stage::Runner& runner() { return *runner_; }
    stage::Stage& stage() { return runner_->stage(); }
    stage::Ops ops() { return stage::Ops(&stage()); }
    // The name must belong to an existing object, since the result is dereferenced directly.
    stage::Object& o(std::string_view name) { return *runner_->object(name); }
    // Also reaches an object that has been switched off, which the toggle test needs in order to
    // switch it on again.
    stage::ObjectId id(std::string_view name) { return stage().findAny(name); }
    stage::Vec3 world(std::string_view name) { return stage().worldPosition(runner_->find(name)); }
    // Returns after the step that carries out the request, so the new scene can be examined
    // straight away.
    void load(std::string_view scene) {
        stage().requestLoad(scene);
        runner_->step();
    }
    std::vector<std::string> errors() { return testing_support::ErrorLines(runner_->log()); }

private:
    // Build indexes follow the order of these calls, so the scene under test has to be added
    // before the other one.
    void add(std::string name, std::vector<Def> objects) {
        stage::SceneDef scene;
        scene.name = std::move(name);
        for (auto& d : objects) scene.objects.push_back(d.def);
        runner_->content().addScene(std::move(scene));
    }
    std::unique_ptr<stage::Runner> runner_;
};

inline const std::vector<std::string> kNoErrors;

}  // namespace widgets_test

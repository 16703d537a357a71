// The advert scripts on the headless runner: small fixture scenes, scriptable networks,
// and a fresh run-wide state (banner, first menu visit, kept callers) for every test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow/game.h"
#include "stage/adverts/ads.h"
#include "stage/core/runner.h"
#include "support/support.h"

namespace ads_test {

using testing_support::Def;

inline stage::Value V(const std::string& text) { return stage::Value::scalar(text); }

class AdsRun : public ::testing::Test {
protected:
    AdsRun() { fresh(); }
    ~AdsRun() override { game::ResetRunState(); }

    // A new run of the program: new networks, new stage, the same settings store.
    void fresh() {
        runner_.reset();
        game::ResetRunState();
        ads_ = std::make_unique<stage::FakeAds>();
        stage::Runner::Options o;
        o.registerScripts = game::RegisterGameScripts;
        o.ads = ads_.get();
        o.settings = &settings;
        runner_ = std::make_unique<stage::Runner>(std::move(o));
        runner_->assets().addSprite("box", {1, 1});
        runner_->services().network = true;
        started_ = false;
    }

    int addScene(std::string name, std::vector<Def> objects) {
        stage::SceneDef scene;
        scene.name = std::move(name);
        for (auto& d : objects) scene.objects.push_back(std::move(d.def));
        runner_->content().addScene(std::move(scene));
        return runner_->content().sceneCount() - 1;
    }
    // Starts the first scene, or loads another one as a later scene of the same run.
    void enter(int index) {
        if (!started_) {
            runner_->start(index);
            started_ = true;
        } else {
            runner_->stage().requestLoad(index);
            runner_->step();
        }
        runner_->step();
    }

    stage::Runner& run() { return *runner_; }
    stage::Stage& stage() { return runner_->stage(); }
    bool logged(std::string_view line) { return runner_->log().contains(line); }
    size_t countLogged(std::string_view line) { return runner_->log().count(line); }
    bool active(std::string_view path) { return stage().activeInHierarchy(stage().findPath(path)); }
    stage::Object* object(std::string_view path) { return stage().object(stage().findPath(path)); }
    void setActive(std::string_view path, bool on) { stage().setActive(stage().findPath(path), on); }
    template <class T>
    T* script(std::string_view className) {
        return dynamic_cast<T*>(stage().findScript(className));
    }
    std::vector<std::string> errors() { return testing_support::ErrorLines(runner_->log()); }

    stage::FakeAds& ads() { return *ads_; }
    stage::MemorySettings settings;

private:
    std::unique_ptr<stage::FakeAds> ads_;
    std::unique_ptr<stage::Runner> runner_;
    bool started_ = false;
};

}  // namespace ads_test

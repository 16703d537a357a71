// GoogleTest side of the headless runner: a fixture that owns a Runner, small scene
// builders, and a journal that fixture scripts write what happened into.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "stage/core/runner.h"

namespace testing_support {

// What fixture scripts saw, in order: "Awake a", "Start a", "pani 1.5" ...
std::vector<std::string>& Journal();
void Note(std::string line);
bool Noted(std::string_view line);
size_t CountNoted(std::string_view line);

// The error lines of a log, in order.
std::vector<std::string> ErrorLines(const stage::Logger& log);

// A small object definition; add parts to it with the setters.
struct Def {
    stage::ObjectDef def;
    explicit Def(std::string name, std::vector<Def> children = {});
    Def& at(float x, float y, float z = 0);
    Def& off();                                    // made switched off
    Def& scaled(float s);
    Def& turned(float degrees);
    Def& script(std::string className, std::vector<std::pair<std::string, stage::Value>> fields = {});
    Def& sprite(std::string asset, std::string layer = "Default", int order = 0);
    Def& touch(float w, float h);
    Def& button(std::string operation, std::string target = {}, std::string argument = {});
    Def& keep();
    operator stage::ObjectDef() const { return def; }
};

class StageTest : public ::testing::Test {
protected:
    StageTest();
    // Scripts the test registers; called when the runner is made (first use).
    virtual void registerScripts(stage::ScriptRegistry& registry) {}

    stage::Runner& runner();
    stage::Stage& stage() { return runner().stage(); }
    stage::Logger& log() { return runner().log(); }
    stage::Ops ops() { return stage::Ops(&stage()); }

    // A scene at the next build index; sprite assets "box" (1x1) and "wide" (2x1) exist.
    int addScene(std::string name, std::vector<Def> objects);
    stage::ObjectId find(std::string_view name) { return stage().find(name); }
    stage::Object* obj(std::string_view name) { return runner().object(name); }
    std::vector<std::string> errors();  // error lines of the log

private:
    std::unique_ptr<stage::Runner> runner_;
};

}  // namespace testing_support

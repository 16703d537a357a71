// GoogleTest side of the headless runner: a fixture that owns a Runner, helpers to
// build small scenes in code, and log assertions.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "stage/runner.h"

namespace testing_support {

class StageTest : public ::testing::Test {
protected:
    // Scripts the test registers; called before the runner is made.
    virtual void registerScripts(stage::ScriptRegistry& registry) {}

    stage::Runner& runner();
    stage::Stage& stage() { return runner().stage(); }
    stage::Logger& log() { return runner().log(); }

private:
    std::unique_ptr<stage::Runner> runner_;
};

}  // namespace testing_support

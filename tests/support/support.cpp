#include "support/support.h"

namespace testing_support {

stage::Runner& StageTest::runner() {
    if (!runner_) {
        stage::Runner::Options o;
        o.registerScripts = [this](stage::ScriptRegistry& r) { registerScripts(r); };
        runner_ = std::make_unique<stage::Runner>(std::move(o));
    }
    return *runner_;
}

}  // namespace testing_support

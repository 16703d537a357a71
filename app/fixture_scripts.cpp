#include "app/app.h"

namespace app {

void RegisterFixtureScripts(stage::ScriptRegistry&) {}

}  // namespace app

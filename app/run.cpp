#include "app/app.h"

namespace app {

std::filesystem::path FindShareRoot() { return {}; }
int Run(const Options&) { return 0; }

}  // namespace app

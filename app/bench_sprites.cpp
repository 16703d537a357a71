#include "app/app.h"

namespace app {

int RunSpriteBench(const Options&) { return 0; }

}  // namespace app

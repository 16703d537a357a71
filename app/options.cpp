#include "app/app.h"

namespace app {

Options ParseArgs(const std::vector<std::string>&) { return {}; }
std::string UsageText() { return "usage: sweetlab [flags]\n"; }

}  // namespace app

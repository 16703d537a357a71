/*
 * Ignores what it is given: the setter keeps nothing, the rest return fixed text.
 */
#include "stage/dump.h"

namespace stage {

void SetGameManagerJson(std::function<std::string()>) {}
std::string DumpState(const Stage&) { return "{}"; }
std::string JsonQuote(std::string_view) { return "\"\""; }
std::string JsonNumber(double) { return "0"; }

}  // namespace stage

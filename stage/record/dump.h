// A JSON picture of the running stage: the scene, every object and its parts, the
// settings, the log. Written by --dump and by replay "dump" lines; read by tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace stage {

class Stage;

// The game can describe its run-wide record here (JSON text); "null" until it does.
void SetGameManagerJson(std::function<std::string()> describe);

std::string DumpState(const Stage& stage);

// JSON building blocks, shared with anything else that writes JSON by hand.
std::string JsonQuote(std::string_view text);
std::string JsonNumber(double v);  // null when not finite

}  // namespace stage

// What a scene shows, asked in a few words the content can write beside a widget:
//   "dor1 sprite dooropen"  "dor1 button off"  "candy opaque"  "s1 gone"  "cont children"
//   "next onscreen"  "f1 shown"  "pipe arriving"
// "not " before them turns one round; alternatives are joined by " | ".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "stage/core/ops.h"

namespace game {

// True when the scene shows what the words say; words that make no sense say nothing.
bool SceneShows(const stage::Ops& ops, std::string_view words);
// Why the words make no sense, or empty when they do.
std::string SceneWordsFault(std::string_view words);
// Every entry holds / some entry holds (an empty list: true / false).
bool SceneShowsAll(const stage::Ops& ops, const std::vector<std::string>& list);
bool SceneShowsAny(const stage::Ops& ops, const std::vector<std::string>& list);
// Logs a content error for every entry that makes no sense.
void CheckSceneWords(stage::Ops& ops, std::string_view widget, const std::vector<std::string>& list);

}  // namespace game

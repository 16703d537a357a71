/*
 * Here a replay holds nothing: parsing and loading return no events whatever they are given, and
 * the player is finished from the start and answers each frame with a default InputFrame.
 */
#include "stage/replay.h"

namespace stage {

std::vector<ReplayEvent> ParseReplay(std::string_view, const std::string&) { return {}; }
std::vector<ReplayEvent> LoadReplay(const std::filesystem::path&) { return {}; }
ReplayPlayer::ReplayPlayer(std::vector<ReplayEvent> events) : events_(std::move(events)) {}
InputFrame ReplayPlayer::next(const Stage&, Actions&) { return {}; }
bool ReplayPlayer::finished() const { return true; }
bool ReplayPlayer::startEvent(const ReplayEvent&, const Stage&, double, Actions&) { return true; }
bool ReplayPlayer::waitHolds(const ReplayEvent&, const Stage&) const { return true; }

}  // namespace stage

/*
 * Keeps one process-wide GameManager in a function-local static, built on first use, and writes it
 * out as JSON.
 */
#include "flow/game_manager.h"

#include "stage/core/script.h"

namespace game {

namespace {
GameManager& Slot() {
    static GameManager instance;
    return instance;
}
std::string JsonChoice(const std::optional<std::string>& v) {
    return v ? stage::fields::json(*v) : std::string("null");
}
}  // namespace

GameManager& GameManager::Instance() { return Slot(); }

// Assigns over the same object, so references from Instance() stay valid and see the defaults.
void GameManager::Reset() { Slot() = GameManager{}; }

std::string GameManager::Json() const {
    return "{\"b_isRateCall\":" + stage::fields::json(b_isRateCall) + ",\"eye\":" + JsonChoice(eye) +
           ",\"lolipop\":" + JsonChoice(lolipop) + ",\"sprinkl\":" + JsonChoice(sprinkl) +
           ",\"sauce\":" + JsonChoice(sauce) + "}";
}

}  // namespace game

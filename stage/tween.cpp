/*
 * Accepts the whole tween interface while animating nothing: what is added is dropped, lookups
 * find nothing, and updates, pauses and kills leave every object as it was.
 */
#include "stage/stage.h"
#include "stage/tween_system.h"

namespace stage {

// Each setter drops its argument and returns the same ref, so chained calls still work.
TweenRef& TweenRef::delay(float) { return *this; }
TweenRef& TweenRef::ease(Ease) { return *this; }
TweenRef& TweenRef::loops(int, LoopMode) { return *this; }
TweenRef& TweenRef::onDone(std::string) { return *this; }
TweenRef& TweenRef::relative(bool) { return *this; }
void TweenRef::kill() {}
bool TweenRef::alive() const { return false; }

// Both adds answer 0 for every tween, so ids don't tell tweens apart.
uint64_t TweenSystem::add(ObjectId, const TweenSpec&, ScriptId) { return 0; }
uint64_t TweenSystem::addPreset(ObjectId, const TweenSpec&, std::string, bool, std::string, ObjectId) { return 0; }
TweenState* TweenSystem::get(uint64_t) { return nullptr; }
void TweenSystem::kill(uint64_t) {}
void TweenSystem::killTarget(ObjectId) {}
void TweenSystem::playGroup(std::string_view) {}
void TweenSystem::pauseGroup(std::string_view) {}
void TweenSystem::pauseTarget(ObjectId) {}
void TweenSystem::update(Stage&, float) {}
size_t TweenSystem::size() const { return 0; }
size_t TweenSystem::running() const { return 0; }
void TweenSystem::clear() {}

TweenRef MakeNamedTween(Stage&, ObjectId, const NamedTweenArgs&, ScriptId) { return {}; }

}  // namespace stage

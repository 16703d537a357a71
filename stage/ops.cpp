/*
 * Defines the operations of Ops with bodies that have no effect. Those returning void do nothing,
 * and the others return a value-initialized result: false, 0, an empty string, a null pointer or a
 * default-made object. No operation looks at its arguments, calls another or keeps any state, so
 * the order of calls makes no difference and asking after a change gives the same answer as before
 * it.
 */
#include "stage/ops.h"

#include "stage/script.h"
#include "stage/stage.h"

namespace stage {

ObjectId Ops::Find(std::string_view name) const { return {}; }
// The result is a null pointer for any name, so callers have to test it before use.
Script* Ops::FindScript(std::string_view className) const { return {}; }
void Ops::SetActive(Target o, bool on) { }
bool Ops::IsActive(Target o) const { return {}; }
// Returns a default Vec3 whatever was passed to SetPosition or SetLocalPosition.
Vec3 Ops::GetPosition(Target o) const { return {}; }
void Ops::SetPosition(Target o, Vec3 p) { }
void Ops::SetLocalPosition(Target o, Vec3 p) { }
Vec3 Ops::GetScale(Target o) const { return {}; }
void Ops::SetScale(Target o, Vec3 s) { }
ObjectId Ops::Spawn(Target templ, Vec3 p) { return {}; }
void Ops::SetParent(Target o, Target parent) { }
void Ops::DestroyObject(Target o) { }
void Ops::KeepAcrossScenes(Target o) { }
void Ops::AttachDrag(Target o) { }
void Ops::RemoveDrag(Target o) { }
void Ops::SetScrollPosition(Target o, float horizontal, float vertical) { }
void Ops::ShowSprite(Target o) { }
void Ops::HideSprite(Target o) { }
// False both after ShowSprite and after HideSprite, as neither records anything.
bool Ops::IsSpriteShown(Target o) const { return {}; }
void Ops::SetSprite(Target o, std::string_view spriteName) { }
void Ops::SetSpriteAsset(Target o, std::string_view asset) { }
std::string Ops::CurrentSpriteName(Target o) const { return {}; }
Rect Ops::SpriteBounds(Target o) const { return {}; }
void Ops::SetSortingOrder(Target o, int order) { }
void Ops::SetButton(Target o, bool on) { }
void Ops::SetCollider(Target o, bool on) { }
void Ops::SetAlpha(Target o, float alpha) { }
void Ops::SetText(Target o, std::string_view text) { }
void Ops::PlayParticles(Target o) { }
void Ops::StopParticles(Target o) { }
bool Ops::IsParticlesPlaying(Target o) const { return {}; }
void Ops::PlaySound(Target o) { }
void Ops::PlaySoundAfter(Target o, double delay) { }
void Ops::StopSound(Target o) { }
void Ops::PauseSound(Target o) { }
bool Ops::IsSoundPlaying(Target o) const { return {}; }
void Ops::SetSoundVolume(Target o, float volume) { }
void Ops::SetMasterVolume(float volume) { }
void Ops::SetAnimator(Target o, bool on) { }
void Ops::PlayFrames(Target o) { }
void Ops::PauseFrames(Target o) { }
void Ops::ResumeFrames(Target o) { }
// The default TweenRef holds no stage, so chained calls such as delay() or onDone() return it
// unchanged, alive() is false and an operation given to onDone() is not run. The same holds for
// the other tween operations below.
TweenRef Ops::Jump(Target o, Vec3 end, float power, int jumps, float duration) { return {}; }
TweenRef Ops::MoveTo(Target o, Vec3 end, float duration) { return {}; }
TweenRef Ops::MoveXTo(Target o, float x, float duration) { return {}; }
TweenRef Ops::MoveYTo(Target o, float y, float duration) { return {}; }
TweenRef Ops::ScaleTo(Target o, Vec3 scale, float duration) { return {}; }
TweenRef Ops::FadeTo(Target o, float alpha, float duration) { return {}; }
TweenRef Ops::RotateTo(Target o, Vec3 degrees, float duration) { return {}; }
void Ops::PlayGroup(std::string_view id) { }
void Ops::PauseGroup(std::string_view id) { }
void Ops::PauseTweensOf(Target o) { }
// Creates no tween and leaves the object where it is, even when args.from is set.
TweenRef Ops::NamedTween(Target o, const NamedTweenArgs& args) { return {}; }
void Ops::LoadScene(std::string_view name) { }
void Ops::LoadScene(int buildIndex) { }
int Ops::CurrentSceneIndex() const { return {}; }
std::string Ops::CurrentSceneName() const { return {}; }
void Ops::SendByName(Target o, std::string_view operation) { }
void Ops::SetTimeScale(float speed) { }
bool Ops::BackKeyHeld() const { return {}; }
bool Ops::BackKeyReleased() const { return {}; }
bool Ops::PointerPressed() const { return {}; }
bool Ops::PointerDown() const { return {}; }
int Ops::TouchCount() const { return {}; }
Vec3 Ops::ScreenToWorld(float x, float y, float depth) const { return {}; }
void Ops::ShowPointer() { }
void Ops::OpenUrl(std::string_view address) { }
std::string Ops::AppIdentifier() const { return {}; }
bool Ops::NetworkReachable() const { return {}; }
// The result is 0 whatever the bounds, and no generator is advanced.
double Ops::RandomBetween(double min, double max) { return {}; }
void Ops::Quit() { }
void Ops::Log(std::string_view text) { }
void Ops::LogError(std::string_view text) { }
// Gives 0 for any key, so a caller cannot tell an absent setting from a stored 0; GetString
// likewise gives an empty string.
int Ops::GetInt(std::string_view key) const { return {}; }
std::string Ops::GetString(std::string_view key) const { return {}; }
void Ops::SetInt(std::string_view key, int value) { }
void Ops::SetString(std::string_view key, std::string_view value) { }
void Ops::ClearSettings() { }

}  // namespace stage

// The stage operations that game scripts call, under their own names. A script
// derives from Ops (through Script); tests can use an Ops bound to a stage directly.
// Objects are named by exact name (looked up with Find at the moment of the call) or
// by handle; a name that finds nothing is a content error naming scene, object and
// operation, logged once, and the operation does nothing.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "stage/motion/tween.h"
#include "stage/core/types.h"

namespace stage {

class Stage;

// An object given by name or by handle.
struct Target {
    ObjectId id;
    std::string_view name;
    Target(ObjectId i) : id(i) {}
    Target(const char* n) : name(n) {}
    Target(std::string_view n) : name(n) {}
    Target(const std::string& n) : name(n) {}
};

class Ops {
public:
    Ops() = default;
    explicit Ops(Stage* stage) : stage_(stage) {}
    Stage& stage() const { return *stage_; }

    // objects
    ObjectId Find(std::string_view name) const;
    class Script* FindScript(std::string_view className) const;
    template <class T>
    T* FindScript(std::string_view className) const { return dynamic_cast<T*>(FindScript(className)); }
    void SetActive(Target o, bool on);
    bool IsActive(Target o) const;
    Vec3 GetPosition(Target o) const;
    void SetPosition(Target o, Vec3 p);
    void SetPosition(Target o, float x, float y, float z) { SetPosition(o, Vec3{x, y, z}); }
    void SetLocalPosition(Target o, Vec3 p);
    Vec3 GetScale(Target o) const;
    void SetScale(Target o, Vec3 s);
    ObjectId Spawn(Target templ, Vec3 p);
    void SetParent(Target o, Target parent);
    void DestroyObject(Target o);
    void KeepAcrossScenes(Target o);
    void AttachDrag(Target o);
    void RemoveDrag(Target o);
    void SetScrollPosition(Target o, float horizontal, float vertical);
    void SetScrollContent(Target o, float width, float height);  // the size of what it scrolls over
    int ChildCount(Target o) const;
    ObjectId ChildAt(Target o, int index) const;  // in authored order; none past the end

    // sprites
    void ShowSprite(Target o);
    void HideSprite(Target o);
    bool IsSpriteShown(Target o) const;
    void SetSprite(Target o, std::string_view spriteName);
    void SetSpriteAsset(Target o, std::string_view asset);
    std::string CurrentSpriteName(Target o) const;
    Rect SpriteBounds(Target o) const;
    void SetSortingOrder(Target o, int order);
    void SetButton(Target o, bool on);
    bool IsButtonOn(Target o) const;
    void PressButton(Target o);  // its operation runs as if the object had been tapped
    void SetCollider(Target o, bool on);
    void SetAlpha(Target o, float alpha);
    float GetAlpha(Target o) const;
    void SetText(Target o, std::string_view text);

    // particles, sound, animation
    void PlayParticles(Target o);
    void StopParticles(Target o);
    bool IsParticlesPlaying(Target o) const;
    void PlaySound(Target o);
    void PlaySoundAfter(Target o, double delay);
    void StopSound(Target o);
    void PauseSound(Target o);
    bool IsSoundPlaying(Target o) const;
    void SetSoundVolume(Target o, float volume);
    void SetMasterVolume(float volume);
    void SetAnimator(Target o, bool on);
    void PlayFrames(Target o);
    void PauseFrames(Target o);
    void ResumeFrames(Target o);

    // tweens (the ref sets delay, ease, loops and on-done)
    TweenRef Jump(Target o, Vec3 end, float power, int jumps, float duration);
    TweenRef MoveTo(Target o, Vec3 end, float duration);
    TweenRef MoveXTo(Target o, float x, float duration);
    TweenRef MoveYTo(Target o, float y, float duration);
    TweenRef ScaleTo(Target o, Vec3 scale, float duration);
    TweenRef FadeTo(Target o, float alpha, float duration);
    TweenRef RotateTo(Target o, Vec3 degrees, float duration);
    void PlayGroup(std::string_view id);
    void PauseGroup(std::string_view id);
    void PauseTweensOf(Target o);
    bool IsArriving(Target o) const;  // a move tween that will end still takes it somewhere
    TweenRef NamedTween(Target o, const NamedTweenArgs& args);

    // flow and time
    void LoadScene(std::string_view name);
    void LoadScene(int buildIndex);
    int CurrentSceneIndex() const;
    std::string CurrentSceneName() const;
    void SendByName(Target o, std::string_view operation);
    void SetTimeScale(float speed);
    double Time() const;  // game time since the run began
    double FrameTime() const;  // the game time the last frame took

    // input
    bool BackKeyHeld() const;
    bool BackKeyReleased() const;  // only in the scene that saw the key go down
    bool BackKeyStep() const;      // the press, then auto-repeat: one step back each
    bool PointerPressed() const;
    bool PointerDown() const;
    Vec2 PointerPosition() const;  // screen pixels, y down
    int TouchCount() const;
    Vec3 ScreenToWorld(float x, float y, float depth) const;
    Rect ScreenBounds() const;  // the world box the camera shows
    void ShowPointer();

    // system
    void OpenUrl(std::string_view address);
    // The grown-ups' gate, then (only when passed) the named operation of this script.
    void AskGrownUp(std::string_view operation);
    // A text file under the content folder ("privacy.txt"); empty, and an error line, if unreadable.
    std::string ContentText(std::string_view file) const;
    // Back from rest: the play limit counts from now.
    void RestartPlayClock();
    // The same, and `onOpened` runs once the grown-up has passed the gate and the address
    // was handed to the system; a refused address or a gate not passed runs nothing.
    void OpenUrl(std::string_view address, std::function<void(Stage&)> onOpened);
    std::string AppIdentifier() const;
    bool NetworkReachable() const;
    double RandomBetween(double min, double max);
    void Quit();
    void Log(std::string_view text);
    void LogError(std::string_view text);

    // settings store
    int GetInt(std::string_view key) const;
    int GetInt(std::string_view key, int absent) const;  // `absent` for a key never written
    std::string GetString(std::string_view key) const;
    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string_view value);
    void ClearSettings();

protected:
    friend class Stage;
    // The script on whose behalf tweens' on-done and content errors are reported.
    virtual const class Script* self() const { return nullptr; }
    TweenRef addTween(Target o, std::string_view operation, const TweenSpec& spec);
    Stage* stage_ = nullptr;
};

}  // namespace stage

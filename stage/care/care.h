// What a grown-up has set in the parents' panel, as the stage obeys it. Each setting is a
// key of its own in the settings store; the stage reads them at the start and again
// whenever a script writes one.
#pragma once

#include <string_view>

#include "stage/core/types.h"

namespace stage {

class SettingsStore;
struct TweenSpec;

namespace care {

inline constexpr std::string_view kMusic = "music";                 // 0/1, absent: 1
inline constexpr std::string_view kEffects = "effects";             // 0/1, absent: 1
inline constexpr std::string_view kSoundKeptOff = "parentSoundOff"; // 0/1: wins over "sounds"
inline constexpr std::string_view kAssist = "assist";               // 0/1
inline constexpr std::string_view kCalmMotion = "calmMotion";       // 0/1
inline constexpr std::string_view kPlayLimit = "playLimit";         // minutes: 0 (off), 10, 20, 30
inline constexpr std::string_view kResting = "resting";             // 1 while the child rests

// The scene a spent play time leads to; without it in the build list nobody is sent to rest.
inline constexpr std::string_view kRestScene = "rest";
// A scene that has not finished this long after the play time ran out is ended anyway.
inline constexpr double kFinishGrace = 180;

bool IsKey(std::string_view key);
int DefaultOf(std::string_view key);
// The key's value, or its default when it was never written (an absent "music" is on).
int Read(const SettingsStore& settings, std::string_view key);
int ReadOr(const SettingsStore& settings, std::string_view key, int absent);

}  // namespace care

struct Care {
    bool music = true, effects = true, soundKeptOff = false, calmMotion = false;
    int playLimitMinutes = 0;

    static Care From(const SettingsStore& settings);
    // How loud a source is heard: the master volume (the child's sound button), then the
    // grown-ups' switches.
    float heard(float master, bool isMusic) const;
};

// Calmer motion keeps what a scene says, only smaller and slower: endless pulses, wobbles and
// hops swing a third as far at a slower pace, a shake shakes less, a blink never flashes, and a
// burst sends fewer particles, less far.
namespace calm {
inline constexpr float kSwing = 0.35f;       // share of a pulse's or wobble's swing that is left
inline constexpr float kSlower = 1.6f;       // endless motion takes this much longer a pass
inline constexpr float kBurstShare = 0.35f;  // share of a burst's particles
inline constexpr float kBurstSpeed = 0.6f;   // and of their speed

// Tones down a tween as it takes its start value.
void CalmDown(TweenSpec& spec, Vec3 start);
int BurstCount(int count);
}  // namespace calm

// Game time played since the limit was set, or since the child came back from rest.
class PlayClock {
public:
    void restart(double now, int limitMinutes, bool resting = false);
    bool spent(double now) const;    // the play time is over: the next scene is the rest
    bool overdue(double now) const;  // and the scene has been given its grace to finish
    int limitMinutes() const { return limit_; }

private:
    double start_ = 0;
    int limit_ = 0;
    bool resting_ = false;
};

}  // namespace stage

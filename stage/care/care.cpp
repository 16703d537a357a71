#include "stage/care/care.h"

#include <algorithm>
#include <cmath>

#include "stage/motion/tween.h"
#include "stage/store/settings.h"

namespace stage {

namespace care {

bool IsKey(std::string_view key) {
    for (std::string_view k : {kMusic, kEffects, kSoundKeptOff, kAssist, kCalmMotion, kPlayLimit, kResting})
        if (key == k) return true;
    return false;
}

int DefaultOf(std::string_view key) { return key == kMusic || key == kEffects ? 1 : 0; }

int ReadOr(const SettingsStore& settings, std::string_view key, int absent) {
    // The store answers 0 for a key never written: only its list of entries tells absent from 0.
    if (absent == 0) return settings.getInt(key);
    const auto all = settings.all();
    const auto it = all.find(std::string(key));
    return it != all.end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second) : absent;
}

int Read(const SettingsStore& settings, std::string_view key) { return ReadOr(settings, key, DefaultOf(key)); }

}  // namespace care

Care Care::From(const SettingsStore& settings) {
    Care c;
    c.music = care::Read(settings, care::kMusic) != 0;
    c.effects = care::Read(settings, care::kEffects) != 0;
    c.soundKeptOff = settings.getInt(care::kSoundKeptOff) != 0;
    c.calmMotion = settings.getInt(care::kCalmMotion) != 0;
    c.playLimitMinutes = std::max(0, settings.getInt(care::kPlayLimit));
    return c;
}

float Care::heard(float master, bool isMusic) const {
    if (soundKeptOff || !(isMusic ? music : effects)) return 0;
    return master;
}

namespace calm {

void CalmDown(TweenSpec& spec, Vec3 start) {
    using P = TweenProperty;
    const bool endless = spec.loops < 0;
    const bool swings = spec.property == P::Scale || spec.property == P::Rotation || spec.property == P::Alpha;
    // A finite yoyo of whole out-and-back pairs ends where it began, so its size may change.
    const bool comesBack = spec.loopMode == LoopMode::Yoyo && spec.loops > 1 && spec.loops % 2 == 0;
    if (spec.ease == Ease::Punch || (swings && (endless || comesBack))) {
        spec.to = start + (spec.to - start) * kSwing;
    } else if (spec.property == P::Jump && endless) {
        spec.jumpPower *= kSwing;
    } else {
        return;  // moves that take something somewhere keep their way and their time
    }
    if (endless) {
        spec.duration *= kSlower;
        spec.gap *= kSlower;  // the same rhythm, slower
    }
}

int BurstCount(int count) { return count <= 0 ? count : std::max(1, int(std::lround(count * kBurstShare))); }

}  // namespace calm

void PlayClock::restart(double now, int limitMinutes, bool resting) {
    start_ = now;
    limit_ = std::max(0, limitMinutes);
    resting_ = resting;
}

bool PlayClock::spent(double now) const {
    return limit_ > 0 && (resting_ || now - start_ >= limit_ * 60.0);
}

bool PlayClock::overdue(double now) const {
    return limit_ > 0 && (resting_ || now - start_ >= limit_ * 60.0 + care::kFinishGrace);
}

}  // namespace stage

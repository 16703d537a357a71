#include "stage/sdl/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace stage::sdl {

namespace {

constexpr float kHeadroom = MixEnd::kHeadroom;
constexpr uint32_t kFadeMs = uint32_t(MixEnd::kFadeSeconds * 1000);

}  // namespace

void MixEnd::run(int16_t* samples, int count, bool fadedOut, bool fromSilence) {
    constexpr float kFadeStep = 1.0f / (kFadeSeconds * kRate), kRelease = 1.0f / (kReleaseSeconds * kRate);
    if (fromSilence) fade = 0;
    const float aim = fadedOut ? 0.0f : 1.0f;
    for (int i = 0; i < count; ++i) {
        fade += std::clamp(aim - fade, -kFadeStep, kFadeStep);
        const float x = float(samples[i]) * fade;
        const float level = std::abs(x);
        limit = level * limit > kCeiling ? kCeiling / level : std::min(1.0f, limit + kRelease);
        samples[i] = int16_t(std::lround(std::clamp(x * limit, -kCeiling, kCeiling)));
    }
}

Audio::Audio(const AssetCatalog& assets, Logger& log) : assets_(assets), log_(log) {}

Audio::~Audio() {
    if (!open_) return;
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [name, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
}

bool Audio::open() {
    Mix_Init(MIX_INIT_OGG);
    // Our clips are mono at 44.1 kHz: a mono device keeps them as they are, not doubled.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 1, 1024) != 0) {
        log_.error(std::string("audio: no device, running silent: ") + Mix_GetError());
        return false;
    }
    open_ = true;
    // The mixer marks a paused channel with the tick count, and a count of 0 reads as not
    // paused: a pause in the very first millisecond after start would be lost.
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    channels_ = Mix_AllocateChannels(16);
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) && format == AUDIO_S16SYS) Mix_SetPostMix(postMix, this);
    for (int c = channels_ - 1; c >= 0; --c) freeChannels_.push_back(c);
    return true;
}

Mix_Chunk* Audio::chunk(const std::string& clip) {
    if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    const auto file = assets_.clipFile(clip);
    if (file.empty()) {
        log_.error("audio: no clip \"" + clip + "\"");
    } else if (!(c = Mix_LoadWAV(file.string().c_str()))) {
        log_.error("audio: " + file.string() + ": " + Mix_GetError());
    }
    chunks_.emplace(clip, c);  // a failed clip is remembered so it is reported once
    return c;
}

// Longer than any effect: a music loop.
constexpr double kStreamAbove = 10;

bool Audio::streams(const std::string& clip) const { return assets_.clipLength(clip) > kStreamAbove; }

void Audio::halt(const Voice& v) {
    if (v.streamed) Mix_HaltMusic();
    else Mix_HaltChannel(v.channel);
}

void Audio::followStream(Voice& v, const SoundSource& s, float master, bool held) {
    using State = SoundSource::State;
    const bool restart = s.state == State::Playing &&
                         (v.playCount != s.playCount || v.clip != s.clip || !v.streamed ||
                          v.state == State::Stopped || v.state == State::Scheduled);
    if (restart) {
        if (!v.streamed) Mix_HaltChannel(v.channel);
        Mix_HaltMusic();
        if (musicClip_ != s.clip) {
            if (music_) Mix_FreeMusic(music_);
            musicClip_ = s.clip;
            const auto file = assets_.clipFile(s.clip);
            music_ = file.empty() ? nullptr : Mix_LoadMUS(file.string().c_str());
            if (!music_) log_.error("audio: " + file.string() + ": " + Mix_GetError());
        }
        if (music_) Mix_PlayMusic(music_, s.loop ? -1 : 1);
    } else if (s.state == State::Playing && v.state == State::Paused) {
        if (v.pauseAt) {
            v.pauseAt = 0;  // back before the fade was out: it never stopped
        } else {
            if (heldBefore_ && !held) fadeIns_.fetch_add(1);
            Mix_ResumeMusic();
        }
    } else if (s.state == State::Paused && v.state == State::Playing) {
        // Under a full-screen advert the music fades out with the rest before it stops.
        if (held)
            v.pauseAt = std::max<uint32_t>(SDL_GetTicks() + kFadeMs, 1);
        else
            Mix_PauseMusic();
    } else if ((s.state == State::Stopped || s.state == State::Scheduled) &&
               (v.state == State::Playing || v.state == State::Paused)) {
        Mix_HaltMusic();
    }
    if (s.state != State::Paused && s.state != State::Playing) v.pauseAt = 0;
    const float volume = std::clamp(s.volume, 0.0f, 1.0f) * std::clamp(master, 0.0f, 1.0f) * kHeadroom;
    Mix_VolumeMusic(int(std::lround(volume * MIX_MAX_VOLUME)));
    v.streamed = true;
    v.state = s.state;
    v.playCount = s.playCount;
    v.clip = s.clip;
}

int Audio::takeChannel() {
    if (freeChannels_.empty()) {
        const int more = channels_;
        channels_ = Mix_AllocateChannels(channels_ * 2);
        for (int c = channels_ - 1; c >= more; --c) freeChannels_.push_back(c);
    }
    const int c = freeChannels_.back();
    freeChannels_.pop_back();
    return c;
}

// On the audio thread, after the channels are mixed.
void Audio::postMix(void* self, uint8_t* stream, int length) {
    Audio& a = *static_cast<Audio*>(self);
    const uint32_t fadeIns = a.fadeIns_.load();
    const bool fromSilence = fadeIns != a.fadeInsSeen_;  // going on after an advert: softly
    a.fadeInsSeen_ = fadeIns;
    a.end_.run(reinterpret_cast<int16_t*>(stream), length / int(sizeof(int16_t)), a.fadedOut_.load(), fromSilence);
}

void Audio::follow(Voice& v, const SoundSource& s, float master, bool held) {
    if (streams(s.clip)) return followStream(v, s, master, held);
    using State = SoundSource::State;
    const bool restart = s.state == State::Playing &&
                         (v.playCount != s.playCount || v.clip != s.clip || v.streamed ||
                          v.state == State::Stopped || v.state == State::Scheduled);
    if (restart) {
        halt(v);
        v.streamed = false;
        if (Mix_Chunk* c = chunk(s.clip)) Mix_PlayChannel(v.channel, c, s.loop ? -1 : 0);
    } else if (s.state == State::Playing && v.state == State::Paused) {
        if (v.pauseAt) {
            v.pauseAt = 0;  // back before the fade was out: it never stopped
        } else {
            if (heldBefore_ && !held) fadeIns_.fetch_add(1);
            Mix_Resume(v.channel);
        }
    } else if (s.state == State::Paused && v.state == State::Playing) {
        // A full-screen advert pauses everything: fade out first, a hard stop clicks.
        if (held)
            v.pauseAt = std::max<uint32_t>(SDL_GetTicks() + kFadeMs, 1);
        else
            Mix_Pause(v.channel);
    } else if ((s.state == State::Stopped || s.state == State::Scheduled) &&
               (v.state == State::Playing || v.state == State::Paused)) {
        Mix_HaltChannel(v.channel);
    }
    if (s.state != State::Paused && s.state != State::Playing) v.pauseAt = 0;
    const float volume = std::clamp(s.volume, 0.0f, 1.0f) * std::clamp(master, 0.0f, 1.0f) * kHeadroom;
    Mix_Volume(v.channel, int(std::lround(volume * MIX_MAX_VOLUME)));
    v.state = s.state;
    v.playCount = s.playCount;
    v.clip = s.clip;
}

// Walks the tree in place: building a list of the objects each frame would touch the heap.
void Audio::visit(const Stage& stage, ObjectId id, float master, bool held) {
    const Object* o = stage.object(id);
    if (!o || !o->activeSelf) return;
    if (o->sound) {
        auto [it, made] = voices_.try_emplace(id);
        if (made) it->second.channel = takeChannel();
        it->second.seen = true;
        // Music and effects are heard apart, as the grown-ups set them.
        follow(it->second, *o->sound, stage.care().heard(master, o->sound->music), held);
    }
    for (size_t i = 0; i < o->children.size(); ++i) visit(stage, o->children[i], master, held);
}

// Channels whose fade is out are paused now; the mix comes back up over silence.
void Audio::finishFades() {
    const uint32_t now = SDL_GetTicks();
    bool fading = false;
    for (auto& [id, v] : voices_) {
        if (!v.pauseAt) continue;
        if (int32_t(now - v.pauseAt) >= 0) {
            if (v.streamed)
                Mix_PauseMusic();
            else
                Mix_Pause(v.channel);
            v.pauseAt = 0;
        } else {
            fading = true;
        }
    }
    fadedOut_.store(fading);
}

void Audio::sync(Stage& stage) {
    if (!open_) return;
    for (auto& [id, v] : voices_) v.seen = false;
    const float master = stage.masterVolume();
    const bool held = stage.sceneHeld();
    for (const auto* roots : {&stage.sceneRootList(), &stage.keptRootList()})
        for (size_t i = 0; i < roots->size(); ++i) visit(stage, (*roots)[i], master, held);
    heldBefore_ = held;
    finishFades();
    // Sources that were switched off fall silent but keep their voice, so a hint that
    // blinks on and off costs nothing; those that went away give their channel back.
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        if (!v.seen && v.state != SoundSource::State::Stopped) {
            halt(v);
            v.state = SoundSource::State::Stopped;
            v.pauseAt = 0;
        }
        if (v.seen || stage.object(it->first)) { ++it; continue; }
        freeChannels_.push_back(v.channel);
        it = voices_.erase(it);
    }
    if (suspended_) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    }
}

void Audio::suspend(bool on) {
    if (!open_ || on == suspended_) return;
    suspended_ = on;
    if (on) {
        Mix_Pause(-1);
        Mix_PauseMusic();
        return;
    }
    for (auto& [id, v] : voices_)
        if (v.state == SoundSource::State::Playing) v.streamed ? Mix_ResumeMusic() : Mix_Resume(v.channel);
}

}  // namespace stage::sdl

// Sound sources to mixer channels. The core keeps every sound's timing and state; this
// only follows it, one mixer channel per source.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "stage/core/services.h"
#include "stage/core/stage.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace stage::sdl {

// The last stage of the mix: a fade the game asks for (out under a full-screen advert,
// in again after it), then a peak limiter that takes each sample under the ceiling at
// once and lets go slowly, so sounds that come together never clip.
struct MixEnd {
    // Every channel plays 6 dB down, so a few sounds at once still fit under full scale;
    // the limiter catches what comes together beyond (a home tap over the last bite and an
    // advert's start).
    static constexpr float kHeadroom = 0.5f;
    static constexpr float kCeiling = 0.8414f * 32767;  // -1.5 dBFS
    static constexpr int kRate = 44100;
    static constexpr float kFadeSeconds = 0.05f, kReleaseSeconds = 0.1f;
    float fade = 1, limit = 1;
    // `fadedOut`: aim for silence; `fromSilence`: start this buffer from silence.
    void run(int16_t* samples, int count, bool fadedOut, bool fromSilence);
};

class Audio {
public:
    Audio(const AssetCatalog& assets, Logger& log);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    bool open();  // false (logged) when there is no audio device: the game runs silent
    void sync(Stage& stage);
    // While the window cannot be seen every channel waits; on return those the game
    // plays go on where they were.
    void suspend(bool on);

private:
    struct Voice {
        int channel = -1;
        uint32_t playCount = 0;
        SoundSource::State state = SoundSource::State::Stopped;
        std::string clip;
        bool seen = false;
        uint32_t pauseAt = 0;  // ticks: paused under a full-screen advert once the fade is out
        bool streamed = false;  // played from its file as the mixer's one music stream
    };
    Mix_Chunk* chunk(const std::string& clip);
    // Long clips (the music) are read from their file as they play, not decoded whole.
    bool streams(const std::string& clip) const;
    void followStream(Voice& v, const SoundSource& s, float master, bool held);
    void halt(const Voice& v);
    int takeChannel();
    void follow(Voice& v, const SoundSource& s, float master, bool held);
    void visit(const Stage& stage, ObjectId id, float master, bool held);
    void finishFades();
    static void postMix(void* self, uint8_t* stream, int length);

    // The mixer's side, on the audio thread: the fade's aim and the limiter's state.
    std::atomic<bool> fadedOut_{false};
    std::atomic<uint32_t> fadeIns_{0};
    uint32_t fadeInsSeen_ = 0;
    MixEnd end_;
    bool heldBefore_ = false;

    const AssetCatalog& assets_;
    Logger& log_;
    bool open_ = false, suspended_ = false;
    int channels_ = 0;
    std::vector<int> freeChannels_;
    std::unordered_map<ObjectId, Voice> voices_;
    std::map<std::string, Mix_Chunk*, std::less<>> chunks_;
    _Mix_Music* music_ = nullptr;
    std::string musicClip_;
};

}  // namespace stage::sdl

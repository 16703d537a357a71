// Sound sources to mixer channels. The core keeps every sound's timing and state; this
// only follows it, one mixer channel per source.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "stage/core/services.h"
#include "stage/core/stage.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace stage::sdl {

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
        bool streamed = false;  // played from its file as the mixer's one music stream
    };
    Mix_Chunk* chunk(const std::string& clip);
    // Long clips (the music) are read from their file as they play, not decoded whole.
    bool streams(const std::string& clip) const;
    void followStream(Voice& v, const SoundSource& s, float master);
    void halt(const Voice& v);
    int takeChannel();
    void follow(Voice& v, const SoundSource& s, float master);
    void visit(const Stage& stage, ObjectId id, float master);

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

// The mix: the music under the effects as the sound maker writes them, and the end of the
// mix that keeps the output from clipping and fades it under a full-screen advert.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "stage/sdl/audio.h"

namespace {

using stage::sdl::MixEnd;

constexpr float kMinusOneDb = 0.8913f * 32767;

float PeakOf(const std::vector<int16_t>& s) {
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
    return float(peak);
}

float Db(float peak) { return 20 * std::log10(peak / 32767); }

// Sounds that come together: the sum of a few loud ones, clipped to full scale the way the
// channels' mix leaves it, and a quiet one that must pass as it is.
TEST(MixEnd, NothingThatComesTogetherGoesOverMinusOneDb) {
    struct Row {
        const char* what;
        int voices;
        float each;  // peak of each voice, of full scale
    };
    const Row kRows[] = {{"one quiet voice", 1, 0.3f}, {"two at -3 dBFS", 2, 0.708f}, {"four at full scale", 4, 1.0f}};
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.what);
        std::vector<int16_t> mix(44100);
        for (size_t i = 0; i < mix.size(); ++i) {
            float sum = 0;
            for (int v = 0; v < r.voices; ++v)
                sum += r.each * std::sin(2 * 3.14159265f * float(220 * (v + 1)) * float(i) / 44100);
            mix[i] = int16_t(std::clamp(sum * 32767, -32768.0f, 32767.0f));
        }
        const std::vector<int16_t> in = mix;
        MixEnd end;
        end.run(mix.data(), int(mix.size()), false, false);
        EXPECT_LE(PeakOf(mix), kMinusOneDb) << Db(PeakOf(mix)) << " dBFS";
        if (PeakOf(in) <= MixEnd::kCeiling) EXPECT_EQ(mix, in) << "a mix under the ceiling is left alone";
    }
}

// Paused under an advert, the sound goes down over 50 ms without a click, and comes back
// from silence as softly.
TEST(MixEnd, AFadeTakesFiftyMillisecondsWithoutAStep) {
    for (bool out : {true, false}) {
        SCOPED_TRACE(out ? "out" : "in");
        std::vector<int16_t> s(4410, 20000);
        MixEnd end;
        end.run(s.data(), int(s.size()), out, !out);
        int largestStep = 0;
        for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
        EXPECT_LT(largestStep, 20);
        const size_t half = 2205 / 2, done = 2205 + 10;
        EXPECT_NEAR(s[half], 10000, 200);
        EXPECT_EQ(s[done], out ? 0 : 20000);
    }
}

// The music 12 dB under the effects, in the clips the game plays.
TEST(Mix, TheMusicSitsWellUnderTheEffects) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    Mix_Init(MIX_INIT_OGG);
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    const std::filesystem::path dir = std::filesystem::path(SWEETLAB_BUILD_DIR) / "share/sweetlab/sounds";
    auto peakDb = [&](const std::string& clip) {
        for (const char* ext : {".ogg", ".wav"}) {
            const auto file = dir / (clip + ext);
            if (!std::filesystem::exists(file)) continue;
            Mix_Chunk* c = Mix_LoadWAV(file.string().c_str());
            if (!c) break;
            std::vector<int16_t> s(reinterpret_cast<int16_t*>(c->abuf),
                                   reinterpret_cast<int16_t*>(c->abuf) + c->alen / 2);
            Mix_FreeChunk(c);
            return Db(PeakOf(s));
        }
        ADD_FAILURE() << "no clip " << clip << " in " << dir;
        return 0.0f;
    };
    const float music = peakDb("music");
    for (const char* effect : {"pour", "bite", "click", "ding", "chime", "pop"}) {
        SCOPED_TRACE(effect);
        const float e = peakDb(effect);
        EXPECT_LE(music, e - 11) << "music " << music << " dBFS, effect " << e << " dBFS";
        EXPECT_GE(music, e - 14) << "but still heard";
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
}

}  // namespace

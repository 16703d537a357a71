// A silent PCM WAV (44.1 kHz, 16-bit stereo) for tests that need a clip the mixer can
// play, pause and stop without a sound of ours behind it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace testing_support {

inline void WriteSilentWav(const std::filesystem::path& file, int samples) {
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    u32(36 + samples * 4);
    out << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    out << "data";
    u32(samples * 4);
    for (int i = 0; i < samples * 2; ++i) u16(0);
}

}  // namespace testing_support

// Encodes every WAV our synthesiser wrote into Ogg Vorbis, at build time: the shipped
// sounds are a tenth of the size, and the mixer plays them as it played the WAVs.
//   oggpack <wav dir> <ogg dir> [quality]
#include <vorbis/vorbisenc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One clip in memory. Sample c of frame i sits at samples[i * channels + c], and zero channels or
// rate means no format has been read.
struct Pcm {
    int channels = 0;
    long rate = 0;
    std::vector<int16_t> samples;  // interleaved
};

// The top byte is widened before its shift, because 128 or more shifted by 24 would not fit a
// signed int. Bytes 44 AC 00 00 give 68 + 172 * 256 = 44100.
uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// The synthesiser writes plain 16-bit PCM; anything else is a mistake worth stopping for.
bool readWav(const fs::path& file, Pcm& out, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> b{std::istreambuf_iterator<char>(in), {}};
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) {
        why = "not a RIFF WAVE file";
        return false;
    }
    bool fmt = false;
    // Walks the chunks after the 12-byte file header. Each has a 4-byte name, a 4-byte size and
    // then its body, and chunks of other kinds are stepped over.
    for (size_t pos = 12; pos + 8 <= b.size();) {
        const uint32_t size = le32(&b[pos + 4]);
        const size_t body = pos + 8;
        // A chunk that claims more bytes than the file holds ends the walk, so nothing below reads
        // past the buffer.
        if (body + size > b.size()) break;
        if (!std::memcmp(&b[pos], "fmt ", 4) && size >= 16) {
            // Format tag 1 is plain PCM, and the field at offset 14 is the bits per sample. The
            // size check of 16 above keeps these reads inside the chunk.
            if (le16(&b[body]) != 1 || le16(&b[body + 14]) != 16) {
                why = "not 16-bit PCM";
                return false;
            }
            out.channels = le16(&b[body + 2]);
            out.rate = long(le32(&b[body + 4]));
            fmt = true;
        } else if (!std::memcmp(&b[pos], "data", 4) && fmt) {
            // Samples count only once the format is known. Halving the size drops an odd last
            // byte, and the plain copy relies on a host that stores the low byte first, as WAV
            // does.
            out.samples.resize(size / 2);
            std::memcpy(out.samples.data(), &b[body], out.samples.size() * 2);
            return out.channels > 0 && out.rate > 0;
        }
        // Chunks start on even offsets, so an odd size has a pad byte after it: a body of 5 bytes
        // moves on by 6.
        pos = body + size + (size & 1);
    }
    why = "no format or data chunk";
    return false;
}

// A page's header and body are separate buffers, and a short write of either counts as failure.
bool writePage(std::FILE* f, const ogg_page& page) {
    return std::fwrite(page.header, 1, size_t(page.header_len), f) == size_t(page.header_len) &&
           std::fwrite(page.body, 1, size_t(page.body_len), f) == size_t(page.body_len);
}

// Samples go in by chunks, come out as analysis blocks, then packets, then pages written to the
// file. It needs at least one channel, which readWav ensures, because the frame count divides by
// it.
bool encode(const Pcm& pcm, const fs::path& file, float quality, int serial) {
    vorbis_info info;
    vorbis_info_init(&info);
    // Fails for a rate, channel count or quality the encoder can't serve. Only the info exists by
    // then, so only it is cleared.
    if (vorbis_encode_init_vbr(&info, pcm.channels, pcm.rate, quality) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "sweetlab oggpack");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    std::FILE* f = std::fopen(file.c_str(), "wb");
    // A failed open doesn't return here: ok turns the writing loops off, and control still reaches
    // the clean-up at the end.
    bool ok = f != nullptr;
    ogg_packet head, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &head, &commentPacket, &codebooks);
    // A Vorbis stream must begin with these three packets in this order, or a decoder can't set
    // itself up.
    ogg_stream_packetin(&stream, &head);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    // The headers stand on pages of their own, as players expect.
    while (ok && ogg_stream_flush(&stream, &page)) ok = writePage(f, page);

    // A frame is one sample for each channel, so 88200 stereo samples make 44100 frames.
    const size_t frames = pcm.samples.size() / size_t(pcm.channels);
    constexpr size_t kChunk = 4096;
    bool done = false;
    for (size_t at = 0; ok && !done;) {
        // With 10000 frames, n runs 4096, 4096, 1808 and then 0, and the 0 tells the encoder that
        // no more is coming.
        const size_t n = std::min(kChunk, frames - at);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);  // the end of the stream
        } else {
            // The encoder wants a separate float array for each channel, so the interleaved
            // samples are split up and scaled to -1..1: 16384 becomes 0.5.
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < pcm.channels; ++c)
                    buffer[c][i] = pcm.samples[(at + i) * size_t(pcm.channels) + size_t(c)] / 32768.0f;
            vorbis_analysis_wrote(&dsp, int(n));
            at += n;
        }
        // The encoder holds samples back until it has a whole block, so one chunk may yield no
        // blocks or several.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ok && ogg_stream_pageout(&stream, &page)) {
                    ok = writePage(f, page);
                    if (ogg_page_eos(&page)) done = true;
                }
            }
        }
        // The loops above have drained the encoder by now. A last page still being filled is
        // written by the flush below.
        if (n == 0) done = true;
    }
    while (ok && ogg_stream_flush(&stream, &page)) ok = writePage(f, page);
    // Closing writes out what stdio still buffers, so a full disk may only show here.
    if (f && std::fclose(f) != 0) ok = false;

    // Torn down in reverse order of setup, with the info last because the encoder state refers to
    // it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: oggpack <wav dir> <ogg dir> [quality -0.1..1]\n");
        return 2;
    }
    const fs::path from = argv[1], to = argv[2];
    // 0.2 keeps the clips clean to a child's ear at a small size; more buys nothing audible.
    const float quality = argc == 4 ? std::strtof(argv[3], nullptr) : 0.2f;
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec) {
        std::fprintf(stderr, "oggpack: cannot make %s: %s\n", to.c_str(), ec.message().c_str());
        return 1;
    }
    // Whatever the synthesiser wrote: a new clip needs no change here.
    std::vector<fs::path> wavs;
    // With an error code passed, a directory that can't be opened gives an empty loop and not an
    // exception. The check below then reports it.
    for (const auto& e : fs::directory_iterator(from, ec))
        if (e.is_regular_file() && e.path().extension() == ".wav") wavs.push_back(e.path());
    if (ec || wavs.empty()) {
        std::fprintf(stderr, "oggpack: no WAV files in %s\n", from.c_str());
        return 1;
    }
    // Clips no longer made, and the WAVs an older build shipped, must not linger there.
    std::vector<fs::path> stale;
    for (const auto& e : fs::directory_iterator(to, ec))
        if (e.path().extension() == ".wav" ||
            (e.path().extension() == ".ogg" && !fs::exists(from / fs::path(e.path().stem()).concat(".wav"))))
            stale.push_back(e.path());
    // Removed only after the listing is finished, since deleting while iterating may or may not
    // disturb the iterator.
    for (const fs::path& f : stale) fs::remove(f, ec);
    // Gives each file's Ogg stream its own serial number within this run.
    int serial = 1;
    for (const fs::path& wav : wavs) {
        Pcm pcm;
        std::string why;
        if (!readWav(wav, pcm, why)) {
            std::fprintf(stderr, "oggpack: %s: %s\n", wav.c_str(), why.c_str());
            return 1;
        }
        const fs::path out = to / fs::path(wav.stem()).concat(".ogg");
        if (!encode(pcm, out, quality, serial++)) {
            std::fprintf(stderr, "oggpack: cannot encode %s\n", out.c_str());
            return 1;
        }
    }
    return 0;
}

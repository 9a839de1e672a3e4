/*
 * Turns the bytes of a WAV file into float frames at one requested rate. ReadWavLayout walks the
 * chunks into a WavLayout that points into the caller's bytes, WavRefusal judges that layout, and
 * DecodeWav converts only what gets an empty refusal. The later arithmetic rests on those checks:
 * channels, sample size and rate are in range and not zero once WavRefusal has passed. The
 * caller's bytes must outlive any WavLayout made from them.
 */
#include "audio/wav.h"

#include <soxr.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Reads four bytes, lowest first: 44 AC 00 00 gives 44100. The cast keeps a top byte of 0x80 or
// more from being shifted into the sign of an int.
uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Le16(const unsigned char* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

const int kMaxSeconds = 600;  // a sound effect longer than ten minutes is not a sound effect
const uint32_t kMinRate = 1000;
const uint32_t kMaxRate = 384000;

}  // namespace

WavLayout ReadWavLayout(const unsigned char* bytes, size_t size) {
    WavLayout w;
    // Twelve bytes cover the RIFF tag, its length and the WAVE tag; the length is not consulted,
    // since size sets the bounds.
    if (!bytes || size < 12) return w;
    if (Le32(bytes) != 0x46464952u || Le32(bytes + 8) != 0x45564157u) return w;  // "RIFF", "WAVE"
    w.wave = true;
    // Writers put "data" before "fmt " too: walk on until both are seen.
    size_t pos = 12;
    // A whole 8-byte chunk header must fit, so size - body below cannot wrap under zero.
    while (pos + 8 <= size && !(w.hasFormat && w.data)) {
        uint32_t id = Le32(bytes + pos);
        size_t chunk = Le32(bytes + pos + 4);
        size_t body = pos + 8;
        size_t avail = size - body;
        if (id == 0x20746d66u && !w.hasFormat) {  // "fmt "
            if (chunk < 16 || avail < 16) break;
            w.hasFormat = true;
            w.format = Le16(bytes + body);
            w.channels = Le16(bytes + body + 2);
            w.rate = Le32(bytes + body + 4);
            w.blockAlign = Le16(bytes + body + 12);
            w.bits = Le16(bytes + body + 14);
            // WAVE_FORMAT_EXTENSIBLE: the sub-format's first two bytes carry the real tag.
            if (w.format == 0xFFFE && chunk >= 40 && avail >= 40) {
                w.extensible = true;
                w.format = Le16(bytes + body + 24);
            }
        } else if (id == 0x61746164u && !w.data) {  // "data"; a truncated file keeps what it has
            w.data = bytes + body;
            w.dataSize = chunk < avail ? chunk : avail;
        }
        // A chunk running past the end is the last one; going on would put pos outside the buffer.
        if (chunk > avail) break;
        // Chunks start on even offsets: a body at 20 with 5 bytes puts the next header at 26.
        pos = body + chunk + (chunk & 1);
    }
    return w;
}

std::string WavRefusal(const unsigned char* bytes, size_t size) {
    const WavLayout w = ReadWavLayout(bytes, size);
    if (!w.wave) {
        // size may be under 12 here, so each signature tests its own length first.
        if (size >= 3 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3')
            return "is an MP3 file, not a WAV";
        if (size >= 4 && bytes[0] == 'O' && bytes[1] == 'g' && bytes[2] == 'g' && bytes[3] == 'S')
            return "is an Ogg file, not a WAV";
        return "is not a WAV file";
    }
    if (!w.hasFormat) return "is a WAV file without its format chunk";
    if (!w.data) return "is a WAV file without sound data";
    const std::string depth = std::to_string(w.bits) + "-bit";
    if (w.format == 3)
        return w.bits == 32 || w.bits == 64
                   ? "holds " + depth + " floating-point samples"
                   : "is " +
                         std::string(w.extensible ? "an extensible WAV whose sub-format"
                                                  : "a WAV whose format") +
                         " marks its " + depth + " samples as floating point, which they cannot be at " +
                         std::to_string(w.bits) + " bits";
    if (w.format != 1) {
        static const struct {
            int tag;
            const char* name;
        } kCompressed[] = {{2, "Microsoft ADPCM"}, {6, "A-law"},       {7, "mu-law"},
                           {0x11, "IMA ADPCM"},    {0x31, "GSM 6.10"}, {kWavFormatMpeg, "MPEG"},
                           {kWavFormatMp3, "MP3"}};
        for (const auto& c : kCompressed)
            if (c.tag == w.format) return "is a compressed WAV (" + std::string(c.name) + ")";
        char tag[16];
        std::snprintf(tag, sizeof tag, "0x%04X", unsigned(w.format));
        return "is a compressed WAV (format " + std::string(tag) + ")";
    }
    if ((w.channels != 1 && w.channels != 2) || (w.bits != 8 && w.bits != 16))
        return "is " + depth + " with " + std::to_string(w.channels) + " channel(s)";
    if (w.rate < kMinRate || w.rate > kMaxRate)
        return "has a sample rate of " + std::to_string(w.rate) + " Hz";
    // Channels and bits are known by now, so this is 1, 2 or 4 and never a zero divisor; 16-bit
    // stereo gives 2 * 16 / 8 = 4.
    const int frameBytes = w.channels * w.bits / 8;
    if (w.blockAlign != frameBytes)
        return "says its frames are " + std::to_string(w.blockAlign) + " bytes long, where " + depth +
               " with " + std::to_string(w.channels) + " channel(s) makes " + std::to_string(frameBytes);
    // Counts whole frames: at 44100 Hz the limit is 600 * 44100 = 26460000 of them.
    if (w.dataSize / size_t(frameBytes) > size_t(kMaxSeconds) * w.rate)
        return "is longer than " + std::to_string(kMaxSeconds / 60) + " minutes";
    return "";
}

int DecodeWav(const unsigned char* bytes, size_t size, int rate, AudioSampleData& out) {
    if (rate <= 0 || !WavRefusal(bytes, size).empty()) return 0;
    const WavLayout w = ReadWavLayout(bytes, size);
    const int channels = w.channels, bits = w.bits;
    const uint32_t sourceRate = w.rate;
    const unsigned char* data = w.data;
    const int frameBytes = channels * bits / 8;
    size_t sourceFrames = w.dataSize / size_t(frameBytes);
    // 8-bit samples are unsigned around 128, so 0 becomes -1.0 and 128 becomes 0.0; 16-bit ones
    // are signed, so the bytes 00 80 become -1.0.
    auto read = [&](size_t frame, int ch) -> float {
        const unsigned char* p = data + frame * frameBytes + ch * (bits / 8);
        if (bits == 8) return (int(p[0]) - 128) / 128.0f;
        return int16_t(Le16(p)) / 32768.0f;
    };

    std::vector<float> source(sourceFrames * channels);
    for (size_t i = 0; i < sourceFrames; ++i)
        for (int ch = 0; ch < channels; ++ch) source[i * channels + ch] = read(i, ch);
    out.channels = channels;
    if (int(sourceRate) == rate) {
        out.frames = std::move(source);
        return 1;
    }
    // 1000 frames from 44100 to 48000 Hz give 1088, the fraction dropped; a lone frame from 48000
    // to 22050 Hz would give 0 and is raised to 1.
    size_t outFrames = sourceFrames ? size_t((double(sourceFrames) * rate) / sourceRate) : 0;
    if (sourceFrames && !outFrames) outFrames = 1;
    out.frames.assign(outFrames * channels, 0.0f);
    if (!sourceFrames) return 1;
    // Once, at load time, so the mixer only ever plays frames at its own rate.
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    size_t made = 0;
    soxr_error_t error = soxr_oneshot(sourceRate, rate, unsigned(channels), source.data(), sourceFrames,
                                      nullptr, out.frames.data(), outFrames, &made, &io, &quality, nullptr);
    if (error) {
        // out.channels stays set, but without frames FrameCount gives 0.
        out.frames.clear();
        return 0;
    }
    return 1;
}

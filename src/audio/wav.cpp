/*
 * Turns a WAV held in memory into interleaved float frames at the rate the caller asks for.
 * DecodeWav walks the RIFF chunks up to the sample data, checks the format, converts each sample
 * to a float from -1 to just under 1, and passes the result through soxr when the rates differ.
 * Le32 and Le16 build numbers byte by byte, so neither alignment nor the host's byte order
 * matters.
 */
#include "audio/wav.h"

#include <soxr.h>

#include <cstdint>
#include <vector>

namespace {

uint32_t Le32(const unsigned char* p) {
    // The top byte is widened first: as an int, a byte of 128 or more shifted by 24 would reach
    // the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Le16(const unsigned char* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

const int kMaxSeconds = 600;  // a sound effect longer than ten minutes is not a sound effect

}  // namespace

int DecodeWav(const unsigned char* bytes, size_t size, int rate, AudioSampleData& out) {
    if (!bytes || size < 12 || rate <= 0) return 0;
    if (Le32(bytes) != 0x46464952u || Le32(bytes + 8) != 0x45564157u) return 0;  // "RIFF", "WAVE"

    int format = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t sourceRate = 0;
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    // Room for a whole chunk header is checked here, so size - body below cannot wrap.
    while (pos + 8 <= size) {
        uint32_t id = Le32(bytes + pos);
        size_t chunk = Le32(bytes + pos + 4);
        size_t body = pos + 8;
        size_t avail = size - body;
        if (id == 0x20746d66u) {  // "fmt "
            if (chunk < 16 || avail < 16) return 0;
            format = Le16(bytes + body);
            channels = Le16(bytes + body + 2);
            sourceRate = Le32(bytes + body + 4);
            blockAlign = Le16(bytes + body + 12);
            bits = Le16(bytes + body + 14);
            // WAVE_FORMAT_EXTENSIBLE: the sub-format's first two bytes carry the real tag.
            if (format == 0xFFFE && chunk >= 40 && avail >= 40) format = Le16(bytes + body + 24);
        } else if (id == 0x61746164u) {  // "data"; a truncated file keeps what it has
            data = bytes + body;
            dataSize = chunk < avail ? chunk : avail;
            break;
        }
        if (chunk > avail) break;
        // Chunks start on even offsets: a body of 5 bytes moves on by 6.
        pos = body + chunk + (chunk & 1);
    }
    // The walk stops at "data", so a format chunk placed after it is not seen, format stays 0 and
    // the file is refused.
    if (format != 1 || !data) return 0;
    if (channels != 1 && channels != 2) return 0;
    if (bits != 8 && bits != 16) return 0;
    if (sourceRate < 1000 || sourceRate > 384000) return 0;
    int frameBytes = channels * bits / 8;
    if (blockAlign != frameBytes) return 0;

    // An incomplete last frame is dropped by the division.
    size_t sourceFrames = dataSize / frameBytes;
    if (sourceFrames > size_t(kMaxSeconds) * sourceRate) return 0;
    auto read = [&](size_t frame, int ch) -> float {
        const unsigned char* p = data + frame * frameBytes + ch * (bits / 8);
        // 8-bit samples are unsigned around 128: 0 gives -1.0, 128 gives 0. 16-bit ones are
        // signed.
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
    size_t outFrames = sourceFrames ? size_t((double(sourceFrames) * rate) / sourceRate) : 0;
    // One frame at 48000 Hz comes to 0.92 frames at 44100 and would round down to nothing; a sound
    // that has data keeps at least one frame.
    if (sourceFrames && !outFrames) outFrames = 1;
    // Filled with zeros, so frames that soxr does not deliver stay silent.
    out.frames.assign(outFrames * channels, 0.0f);
    if (!sourceFrames) return 1;
    // Once, at load time, so the mixer only ever plays frames at its own rate.
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    size_t made = 0;
    soxr_error_t error = soxr_oneshot(sourceRate, rate, unsigned(channels), source.data(), sourceFrames,
                                      nullptr, out.frames.data(), outFrames, &made, &io, &quality, nullptr);
    if (error) {
        out.frames.clear();
        return 0;
    }
    return 1;
}

// MP3 streams through libmpg123, decoded from memory the caller keeps alive, looping.
#pragma once

#include <cstddef>
#include <memory>

struct Mp3Stream;

struct Mp3StreamDeleter {
    void operator()(Mp3Stream* stream) const;
};
using Mp3StreamPtr = std::unique_ptr<Mp3Stream, Mp3StreamDeleter>;

// The bytes are not copied: they must outlive the stream. Output is stereo at `rate`.
Mp3StreamPtr Mp3Open(const unsigned char* bytes, size_t size, int rate);
// For bytes that are a WAV file of other than MPEG audio, which Mp3Open refuses, the words
// that say so after the file's name; else "".
const char* Mp3RefusalOfWav(const unsigned char* bytes, size_t size);
// Renders interleaved stereo, starting over at the end; silence once decoding fails.
void Mp3Render(Mp3Stream* stream, float* stereo, int frames);

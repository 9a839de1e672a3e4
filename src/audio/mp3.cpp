#include "audio/mp3.h"

#include <mpg123.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

struct Mp3Stream {
    mpg123_handle* handle = nullptr;
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    size_t pos = 0;
    bool dead = false;
};

namespace {

ssize_t ReadMemory(void* user, void* buffer, size_t count) {
    Mp3Stream* s = static_cast<Mp3Stream*>(user);
    size_t n = std::min(count, s->size - s->pos);
    std::memcpy(buffer, s->bytes + s->pos, n);
    s->pos += n;
    return ssize_t(n);
}

off_t SeekMemory(void* user, off_t offset, int whence) {
    Mp3Stream* s = static_cast<Mp3Stream*>(user);
    off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(s->pos) : off_t(s->size);
    off_t to = base + offset;
    if (to < 0 || to > off_t(s->size)) return -1;
    s->pos = size_t(to);
    return to;
}

bool LibraryReady() {
    static const bool ready = mpg123_init() == MPG123_OK;  // a no-op on current versions
    return ready;
}

// Opens (or reopens) the stream from its first byte and reads its output format.
bool OpenHandle(Mp3Stream* s, int rate) {
    s->pos = 0;
    if (mpg123_open_handle(s->handle, s) != MPG123_OK) return false;
    long gotRate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(s->handle, &gotRate, &channels, &encoding) != MPG123_OK) return false;
    return gotRate == rate && channels == 2 && encoding == MPG123_ENC_FLOAT_32;
}

}  // namespace

void Mp3StreamDeleter::operator()(Mp3Stream* stream) const {
    if (stream->handle) {
        mpg123_close(stream->handle);
        mpg123_delete(stream->handle);
    }
    delete stream;
}

Mp3StreamPtr Mp3Open(const unsigned char* bytes, size_t size, int rate) {
    if (!bytes || size == 0 || !LibraryReady()) return nullptr;
    Mp3StreamPtr s(new Mp3Stream);
    s->bytes = bytes;
    s->size = size;
    int error = 0;
    s->handle = mpg123_new(nullptr, &error);
    if (!s->handle) return nullptr;
    mpg123_param(s->handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_STEREO, 0.0);
    // Gapless decoding counts the frames an info header declares one by one when the
    // library resamples, so a header claiming billions of frames would stall here for
    // minutes. It is switched on only for streams already at our rate.
    mpg123_param(s->handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    // Our rate only; other sampling rates go through the library's own resampler.
    mpg123_format_none(s->handle);
    if (mpg123_format(s->handle, rate, MPG123_STEREO, MPG123_ENC_FLOAT_32) != MPG123_OK) return nullptr;
    if (mpg123_replace_reader_handle(s->handle, ReadMemory, SeekMemory, nullptr) != MPG123_OK) return nullptr;
    if (!OpenHandle(s.get(), rate)) return nullptr;
    mpg123_frameinfo2 frame{};
    if (mpg123_info2(s->handle, &frame) == MPG123_OK && frame.rate == rate) {
        mpg123_close(s->handle);
        mpg123_param(s->handle, MPG123_ADD_FLAGS, MPG123_GAPLESS, 0.0);
        if (!OpenHandle(s.get(), rate)) return nullptr;
    }
    // Decoding one block now rejects data that merely looks like MP3.
    float probe[2 * 1152];
    size_t done = 0;
    int rc = mpg123_read(s->handle, probe, sizeof probe, &done);
    if ((rc != MPG123_OK && rc != MPG123_NEW_FORMAT && rc != MPG123_DONE) || done == 0) return nullptr;
    if (mpg123_seek(s->handle, 0, SEEK_SET) < 0) return nullptr;
    return s;
}

void Mp3Render(Mp3Stream* s, float* stereo, int frames) {
    int done = 0;
    int emptyRestarts = 0;
    while (s && !s->dead && done < frames) {
        size_t bytes = 0;
        int rc = mpg123_read(s->handle, stereo + 2 * done, size_t(frames - done) * 2 * sizeof(float), &bytes);
        int got = int(bytes / (2 * sizeof(float)));
        done += got;
        if (got > 0) emptyRestarts = 0;
        if (rc == MPG123_OK || rc == MPG123_NEW_FORMAT) continue;
        if (rc == MPG123_DONE && got == 0 && emptyRestarts++ == 0 && mpg123_seek(s->handle, 0, SEEK_SET) >= 0)
            continue;
        if (rc == MPG123_DONE && got > 0) continue;
        s->dead = true;
    }
    std::fill(stereo + 2 * done, stereo + 2 * frames, 0.0f);
}

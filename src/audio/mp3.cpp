#include "audio/mp3.h"

#include <mpg123.h>
#include <soxr.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/wav.h"

namespace {
// Decoded frames at the stream's own rate waiting for the resampler: a few MP3 frames.
const int kPendingFrames = 4096;
// Starting over and changing rate cost far more than decoding (a seek re-initialises the
// decoder, a resampler designs its filter). A stream gets this many of them for free and
// one more per so many frames of output; a damaged file that changes rate or ends every
// few hundred samples would otherwise spend all its time there and never fill a buffer.
const int kFreeCostlySteps = 16;
const int kFramesPerCostlyStep = 1024;
}  // namespace

struct Mp3Stream {
    mpg123_handle* handle = nullptr;
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    size_t pos = 0;
    bool dead = false;
    int emptyRestarts = 0;
    long long produced = 0;  // output frames so far
    long long costlySteps = 0;
    int outputRate = 0;
    long sourceRate = 0;       // of the frames being decoded now
    bool rateChanged = false;  // decoding stopped where the stream changes its rate
    // Only for streams not at the output rate. It runs on across every loop, so the end
    // of the stream joins its start as the file's own samples do.
    soxr_t resampler = nullptr;
    float pending[2 * kPendingFrames] = {};
    int pendingAt = 0, pendingEnd = 0;
};

namespace {

// Counts one restart or resampler change; false once the stream has used up its allowance.
bool AffordCostlyStep(Mp3Stream* s) {
    s->costlySteps++;
    return s->costlySteps <= kFreeCostlySteps + s->produced / kFramesPerCostlyStep;
}

// The types are those of libmpg123's reader interface.
mpg123_ssize_t ReadMemory(void* user, void* buffer, size_t count) {
    Mp3Stream* s = static_cast<Mp3Stream*>(user);
    size_t n = std::min(count, s->size - s->pos);
    std::memcpy(buffer, s->bytes + s->pos, n);
    s->pos += n;
    return mpg123_ssize_t(n);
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

// Decodes up to `frames` frames at the stream's own rate, starting over at the end; fewer
// only once decoding has failed (or the stream holds no samples at all).
int ReadDecoded(Mp3Stream* s, float* stereo, int frames) {
    int done = 0;
    while (!s->dead && done < frames) {
        size_t bytes = 0;
        int rc = mpg123_read(s->handle, stereo + 2 * done, size_t(frames - done) * 2 * sizeof(float), &bytes);
        int got = int(bytes / (2 * sizeof(float)));
        done += got;
        if (got > 0) s->emptyRestarts = 0;
        if (rc == MPG123_NEW_FORMAT) {
            // Joined files of different rates: what follows needs another resampler.
            long rate = 0;
            int channels = 0, encoding = 0;
            if (mpg123_getformat(s->handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0) {
                s->dead = true;
                break;
            }
            if (rate != s->sourceRate) {
                s->sourceRate = rate;
                s->rateChanged = true;
                break;
            }
            continue;
        }
        if (rc == MPG123_OK) continue;
        if (rc == MPG123_DONE && got == 0 && s->emptyRestarts++ == 0 && AffordCostlyStep(s) &&
            mpg123_seek(s->handle, 0, SEEK_SET) >= 0)
            continue;
        if (rc == MPG123_DONE && got > 0) continue;
        s->dead = true;
    }
    return done;
}

// Fills `frames` output frames through the resampler; returns how many it produced.
int ReadResampled(Mp3Stream* s, float* stereo, int frames) {
    int done = 0;
    while (done < frames) {
        if (s->pendingAt == s->pendingEnd) {
            if (s->rateChanged) break;
            s->pendingAt = 0;
            s->pendingEnd = ReadDecoded(s, s->pending, kPendingFrames);
            if (s->pendingEnd == 0) break;
        }
        size_t used = 0, made = 0;
        if (soxr_process(s->resampler, s->pending + 2 * s->pendingAt, size_t(s->pendingEnd - s->pendingAt),
                         &used, stereo + 2 * done, size_t(frames - done), &made)) {
            s->dead = true;
            break;
        }
        s->pendingAt += int(used);
        done += int(made);
    }
    return done;
}

// A resampler from the stream's current rate to the output rate, none when they agree.
bool SetUpResampler(Mp3Stream* s) {
    if (s->resampler) soxr_delete(s->resampler);
    s->resampler = nullptr;
    s->pendingAt = s->pendingEnd = 0;
    s->rateChanged = false;
    if (s->sourceRate == s->outputRate) return true;
    soxr_error_t failed = nullptr;
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    s->resampler =
        soxr_create(double(s->sourceRate), double(s->outputRate), 2, &failed, &io, &quality, nullptr);
    return !failed && s->resampler;
}

}  // namespace

const char* Mp3RefusalOfWav(const unsigned char* bytes, size_t size) {
    const WavLayout wav = ReadWavLayout(bytes, size);
    if (!wav.wave || wav.format == kWavFormatMpeg || wav.format == kWavFormatMp3) return "";
    return "is a WAV file, not an MP3 stream (the music plays tracker modules and MP3 streams; WAV files "
           "serve "
           "as sound effects)";
}

void Mp3StreamDeleter::operator()(Mp3Stream* stream) const {
    if (stream->handle) {
        mpg123_close(stream->handle);
        mpg123_delete(stream->handle);
    }
    if (stream->resampler) soxr_delete(stream->resampler);
    delete stream;
}

Mp3StreamPtr Mp3Open(const unsigned char* bytes, size_t size, int rate) {
    if (!bytes || size == 0 || rate <= 0 || !LibraryReady()) return nullptr;
    // The library finds false frame syncs in PCM samples and plays them as silence; only
    // a WAV that wraps MPEG audio is a stream.
    if (Mp3RefusalOfWav(bytes, size)[0]) return nullptr;
    Mp3StreamPtr s(new Mp3Stream);
    s->bytes = bytes;
    s->size = size;
    int error = 0;
    s->handle = mpg123_new(nullptr, &error);
    if (!s->handle) return nullptr;
    // Gapless, at the stream's own rate: the library then takes an info header's frame
    // count as it stands (when it resamples it walks through that many frames one by one,
    // which a damaged header turns into minutes), and our resampler joins the loops.
    mpg123_param(s->handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_STEREO | MPG123_GAPLESS, 0.0);
    mpg123_format_none(s->handle);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(s->handle, rates[i], MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_replace_reader_handle(s->handle, ReadMemory, SeekMemory, nullptr) != MPG123_OK) return nullptr;
    if (mpg123_open_handle(s->handle, s.get()) != MPG123_OK) return nullptr;
    long sourceRate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(s->handle, &sourceRate, &channels, &encoding) != MPG123_OK) return nullptr;
    if (sourceRate <= 0 || channels != 2 || encoding != MPG123_ENC_FLOAT_32) return nullptr;
    // Decoding one block now rejects data that merely looks like MP3.
    float probe[2 * 1152];
    size_t done = 0;
    int rc = mpg123_read(s->handle, probe, sizeof probe, &done);
    if ((rc != MPG123_OK && rc != MPG123_NEW_FORMAT && rc != MPG123_DONE) || done == 0) return nullptr;
    if (mpg123_seek(s->handle, 0, SEEK_SET) < 0) return nullptr;
    s->outputRate = rate;
    s->sourceRate = sourceRate;
    if (!SetUpResampler(s.get())) return nullptr;
    return s;
}

void Mp3Render(Mp3Stream* s, float* stereo, int frames) {
    int done = 0;
    while (s && !s->dead && done < frames) {
        int got = s->resampler ? ReadResampled(s, stereo + 2 * done, frames - done)
                               : ReadDecoded(s, stereo + 2 * done, frames - done);
        done += got;
        s->produced += got;
        if (s->rateChanged && !(s->resampler && s->pendingAt < s->pendingEnd)) {
            if (!AffordCostlyStep(s) || !SetUpResampler(s)) s->dead = true;
        } else if (got == 0) {
            break;
        }
    }
    std::fill(stereo + 2 * done, stereo + 2 * frames, 0.0f);
}

#include "audio/mixer.h"

#include <libopenmpt/libopenmpt.h>
#include <mpg123.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>
#if VORK_AUDIO_THREADS
#include <chrono>
#include <condition_variable>
#include <thread>
#endif

#include "audio/module.h"
#include "audio/mp3.h"
#include "audio/wav.h"
#include "platform/audio_device.h"

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#define VORK_HAVE_MXCSR 1
#endif

// Threads: the main thread makes every call here. The device callback only mixes: it
// copies decoded music out of each channel's ring, runs the reverb, adds the samples and
// applies the volumes, allocating nothing. The decoders (libopenmpt allocates now and
// then while rendering) run ahead, keeping the rings filled: on a decoder thread, or,
// where there are no threads, in AudioPump on the main thread.
// Locks, always taken in this order: `decodeLock` guards the decoders and the channel
// table against the decoder thread; `lock` guards the table, the voices and the volumes
// against the callback and is held only for one mix. Without a decoder thread nobody
// ever waits for `decodeLock`.

namespace {

enum { KIND_MODULE = 1, KIND_STREAM = 2 };
enum { VOLUME_MUSIC = 0, VOLUME_SAMPLE = 1, VOLUME_STREAM = 2 };
// Mixing goes in blocks of this many frames so that every scratch buffer is fixed.
const int kBlock = 512;
const int kHandleSlots = 64;  // handle = generation * 64 + slot + 1
// Decoded frames kept ahead per channel: 372 ms. The decoder thread is woken only once a
// ring is half empty, so it runs a few times a second, not after every device buffer.
const int kRingFrames = 16384;
const int kRingLow = kRingFrames / 2;
const int kDecodeBlock = 1024;

struct MixerChannel {
    int kind = 0;
    ModulePtr module;
    Mp3StreamPtr stream;
    AudioReverb reverb;
    bool reverbOn = false;
    bool playing = false;
    // Single producer (decoder), single consumer (mixer); positions count frames.
    std::vector<float> ring = std::vector<float>(2 * size_t(kRingFrames));
    std::atomic<uint64_t> written{0};
    std::atomic<uint64_t> read{0};
};

struct SampleSlot {
    std::unique_ptr<AudioSampleData> data;
    int maxPlaybacks = 1;
    int generation = 0;
};

struct Voice {
    const AudioSampleData* data = nullptr;  // null = free
    int slot = -1;
    int pos = 0;
    float gainLeft = 0, gainRight = 0;
    uint64_t serial = 0;
};

struct Mixer {
    std::mutex decodeLock;
    std::mutex lock;
    bool running = false;
    bool offline = false;
    bool pumped = false;  // the rings are filled by AudioPump

#if VORK_AUDIO_THREADS
    std::thread decoder;
    std::condition_variable decoderWake;  // waits on decodeLock
    bool decoderQuit = false;             // under decodeLock
#endif

    std::unique_ptr<MixerChannel> music[AUDIO_MUSIC_SLOTS];
    int musicGeneration[AUDIO_MUSIC_SLOTS] = {};
    SampleSlot samples[AUDIO_SAMPLE_SLOTS];
    Voice voices[AUDIO_VOICES];
    uint64_t voiceSerial = 0;

    int volume[3] = {100, 100, 100};  // as set, 0..100
    float gainTarget[3] = {1, 1, 1};
    float gainNow[3] = {1, 1, 1};  // ramps towards the target within one block

    float scratch[2 * kBlock] = {};
};

Mixer g_mixer;

int MakeHandle(int generation, int slot) {
    return generation * kHandleSlots + slot + 1;
}

// Returns the slot of a live handle or -1.
template <typename GenerationOf>
int SlotOf(int handle, int slots, GenerationOf generationOf) {
    if (handle <= 0) return -1;
    int slot = handle % kHandleSlots - 1;
    int generation = handle / kHandleSlots;
    if (slot < 0 || slot >= slots || generationOf(slot) != generation) return -1;
    return slot;
}

int MusicSlot(int handle) {
    int slot = SlotOf(handle, AUDIO_MUSIC_SLOTS, [](int s) { return g_mixer.musicGeneration[s]; });
    return slot >= 0 && g_mixer.music[slot] ? slot : -1;
}

int SampleSlotOf(int handle) {
    int slot = SlotOf(handle, AUDIO_SAMPLE_SLOTS, [](int s) { return g_mixer.samples[s].generation; });
    return slot >= 0 && g_mixer.samples[slot].data ? slot : -1;
}

int NextGeneration(int generation) {
    return generation >= (1 << 20) ? 1 : generation + 1;
}

// Decodes into the free part of the ring; returns the frames added. Under decodeLock.
int Decode(MixerChannel& c, int most) {
    uint64_t w = c.written.load(std::memory_order_relaxed);
    int space = kRingFrames - int(w - c.read.load(std::memory_order_acquire));
    int total = std::min(space, most);
    int done = 0;
    while (done < total) {
        int at = int((w + done) % kRingFrames);
        int n = std::min(total - done, kRingFrames - at);
        float* dst = c.ring.data() + 2 * size_t(at);
        if (c.kind == KIND_MODULE)
            ModuleRender(c.module.get(), AUDIO_RATE, dst, n);
        else
            Mp3Render(c.stream.get(), dst, n);
        done += n;
    }
    c.written.store(w + done, std::memory_order_release);
    return done;
}

// Copies up to `frames` decoded frames out of the ring, silence for what is missing.
void TakeFromRing(MixerChannel& c, float* out, int frames) {
    uint64_t r = c.read.load(std::memory_order_relaxed);
    int ready = int(c.written.load(std::memory_order_acquire) - r);
    int n = std::min(ready, frames);
    int at = int(r % kRingFrames);
    int first = std::min(n, kRingFrames - at);
    std::copy_n(c.ring.data() + 2 * size_t(at), 2 * first, out);
    std::copy_n(c.ring.data(), 2 * (n - first), out + 2 * first);
    std::fill(out + 2 * n, out + 2 * frames, 0.0f);
    c.read.store(r + n, std::memory_order_release);
}

// Under decodeLock; returns the frames added over all channels.
int DecodeAll(int most) {
    int added = 0;
    for (auto& channel : g_mixer.music)
        if (channel) added += Decode(*channel, most);
    return added;
}

#if VORK_AUDIO_THREADS
void DecoderThread() {
    std::unique_lock<std::mutex> hold(g_mixer.decodeLock);
    while (!g_mixer.decoderQuit) {
        if (DecodeAll(kDecodeBlock)) {
            // Let the main thread in between blocks.
            hold.unlock();
            std::this_thread::yield();
            hold.lock();
            continue;
        }
        // The callback wakes us when a ring runs low; the timeout is only a safety net.
        g_mixer.decoderWake.wait_for(hold, std::chrono::seconds(1));
    }
}

void StartDecoderThread() {
    g_mixer.decoderQuit = false;
    g_mixer.decoder = std::thread(DecoderThread);
}

void StopDecoderThread() {
    if (!g_mixer.decoder.joinable()) return;
    {
        std::lock_guard<std::mutex> decoding(g_mixer.decodeLock);
        g_mixer.decoderQuit = true;
    }
    g_mixer.decoderWake.notify_one();
    g_mixer.decoder.join();
}
#endif

void AddRamped(float* out, const float* in, int frames, float from, float to) {
    float step = (to - from) / frames;
    float g = from;
    for (int i = 0; i < frames; ++i) {
        g += step;
        out[2 * i] += in[2 * i] * g;
        out[2 * i + 1] += in[2 * i + 1] * g;
    }
}

void MixVoice(Voice& v, float* out, int frames, float from, float to) {
    const AudioSampleData& d = *v.data;
    const int total = d.FrameCount();
    const int n = std::min(frames, total - v.pos);
    const float step = (to - from) / frames;
    const float left = v.gainLeft, right = v.gainRight;
    float g = from;
    const float* src = d.frames.data() + size_t(v.pos) * d.channels;
    if (d.channels == 2) {
        for (int i = 0; i < n; ++i) {
            g += step;
            out[2 * i] += src[2 * i] * left * g;
            out[2 * i + 1] += src[2 * i + 1] * right * g;
        }
    } else {
        for (int i = 0; i < n; ++i) {
            g += step;
            out[2 * i] += src[i] * left * g;
            out[2 * i + 1] += src[i] * right * g;
        }
    }
    v.pos += n;
    if (v.pos >= total) v.data = nullptr;
}

// Called with the lock held, from the callback or the offline render. Allocates nothing.
void MixLocked(float* out, int frames) {
#ifdef VORK_HAVE_MXCSR
    unsigned int savedCsr = _mm_getcsr();
    _mm_setcsr(savedCsr | 0x8040);  // flush denormals: the reverb tail decays into them
#endif
    Mixer& m = g_mixer;
    while (frames > 0) {
        int n = std::min(frames, kBlock);
        std::fill(out, out + 2 * n, 0.0f);
        float from[3], to[3];
        for (int k = 0; k < 3; ++k) {
            from[k] = m.gainNow[k];
            to[k] = m.gainTarget[k];
            m.gainNow[k] = to[k];
        }
        for (auto& channel : m.music) {
            if (!channel || !channel->playing) continue;
            // Offline there is no decoder thread: decode just in time (decodeLock is held).
            if (m.offline) Decode(*channel, n);
            TakeFromRing(*channel, m.scratch, n);
            if (channel->reverbOn) ReverbProcess(channel->reverb, m.scratch, n);
            int group = channel->kind == KIND_MODULE ? VOLUME_MUSIC : VOLUME_STREAM;
            AddRamped(out, m.scratch, n, from[group], to[group]);
        }
        for (Voice& v : m.voices)
            if (v.data) MixVoice(v, out, n, from[VOLUME_SAMPLE], to[VOLUME_SAMPLE]);
        for (int i = 0; i < 2 * n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
        out += 2 * n;
        frames -= n;
    }
#ifdef VORK_HAVE_MXCSR
    _mm_setcsr(savedCsr);
#endif
}

// Under the lock: a playing channel has used up half of what was decoded ahead.
bool RingsLow() {
    for (const auto& channel : g_mixer.music)
        if (channel && channel->playing &&
            channel->written.load(std::memory_order_relaxed) - channel->read.load(std::memory_order_relaxed) <
                uint64_t(kRingLow))
            return true;
    return false;
}

void DeviceCallback(float* stereo, int frames) {
    bool low = false;
    {
        std::lock_guard<std::mutex> hold(g_mixer.lock);
        MixLocked(stereo, frames);
        low = RingsLow();
    }
#if VORK_AUDIO_THREADS
    // Until the decoder has caught up every later buffer asks again, so none is lost.
    if (low && !g_mixer.pumped) g_mixer.decoderWake.notify_one();
#else
    (void)low;
#endif
}

int InstallChannel(std::unique_ptr<MixerChannel> channel) {
    ReverbInit(channel->reverb, AUDIO_RATE);
    // The first buffers are ready before the channel can be played.
    if (!g_mixer.offline) Decode(*channel, kRingFrames);
    std::lock_guard<std::mutex> decoding(g_mixer.decodeLock);
    std::lock_guard<std::mutex> hold(g_mixer.lock);
    for (int slot = 0; slot < AUDIO_MUSIC_SLOTS; ++slot) {
        if (g_mixer.music[slot]) continue;
        g_mixer.musicGeneration[slot] = NextGeneration(g_mixer.musicGeneration[slot]);
        g_mixer.music[slot] = std::move(channel);
        return MakeHandle(g_mixer.musicGeneration[slot], slot);
    }
    return 0;  // the channel is destroyed on return, outside the callback
}

void ClearAll() {
    std::unique_ptr<MixerChannel> music[AUDIO_MUSIC_SLOTS];
    std::unique_ptr<AudioSampleData> samples[AUDIO_SAMPLE_SLOTS];
    {
        std::lock_guard<std::mutex> decoding(g_mixer.decodeLock);
        std::lock_guard<std::mutex> hold(g_mixer.lock);
        for (int i = 0; i < AUDIO_MUSIC_SLOTS; ++i) music[i] = std::move(g_mixer.music[i]);
        for (int i = 0; i < AUDIO_SAMPLE_SLOTS; ++i) samples[i] = std::move(g_mixer.samples[i].data);
        for (Voice& v : g_mixer.voices) v = Voice();
        for (int k = 0; k < 3; ++k) {
            g_mixer.volume[k] = 100;
            g_mixer.gainTarget[k] = g_mixer.gainNow[k] = 1.0f;
        }
    }
}

}  // namespace

int AudioLayerUsable() {
    uint32_t openmpt = openmpt_get_library_version();
    if ((openmpt >> 24) != (OPENMPT_API_VERSION >> 24) || openmpt < (OPENMPT_API_VERSION & 0xFFFF0000u))
        return 0;
    if (mpg123_init() != MPG123_OK) return 0;
    return AudioDeviceLibraryUsable();
}

AudioDecoding AudioDefaultDecoding() {
    return VORK_AUDIO_THREADS ? AUDIO_DECODE_THREAD : AUDIO_DECODE_PUMP;
}

int AudioInit() {
    return AudioInit(AudioDefaultDecoding());
}

int AudioInit(AudioDecoding decoding) {
    if (g_mixer.running) return g_mixer.offline ? 0 : 1;
    g_mixer.pumped = decoding == AUDIO_DECODE_PUMP || !VORK_AUDIO_THREADS;
    // 46 ms a buffer: half the wake-ups of 1024 frames at rest, still prompt for the effects.
    if (!AudioDeviceOpen(AUDIO_RATE, 2048, DeviceCallback)) return 0;
    g_mixer.offline = false;
    g_mixer.running = true;
#if VORK_AUDIO_THREADS
    if (!g_mixer.pumped) StartDecoderThread();
#endif
    // An early exit must not leave the callback mixing while the mixer is destroyed.
    static const bool closeAtExit = std::atexit(AudioFree) == 0;
    (void)closeAtExit;
    return 1;
}

int AudioInitOffline() {
    if (g_mixer.running) return g_mixer.offline ? 1 : 0;
    g_mixer.offline = true;
    g_mixer.running = true;
    return 1;
}

void AudioRenderOffline(float* stereo, int frames) {
    if (!g_mixer.running || !g_mixer.offline || !stereo || frames <= 0) return;
    std::lock_guard<std::mutex> decoding(g_mixer.decodeLock);
    std::lock_guard<std::mutex> hold(g_mixer.lock);
    MixLocked(stereo, frames);
}

void AudioPump() {
    if (!g_mixer.running || !g_mixer.pumped) return;
    std::lock_guard<std::mutex> decoding(g_mixer.decodeLock);
    DecodeAll(kRingFrames);
}

void AudioStart() {
    if (g_mixer.running && !g_mixer.offline) AudioDeviceResume();
}

void AudioFree() {
    if (!g_mixer.running) return;
    AudioDeviceClose();  // waits for the callback to return
#if VORK_AUDIO_THREADS
    StopDecoderThread();
#endif
    ClearAll();
    g_mixer.running = false;
    g_mixer.offline = false;
    g_mixer.pumped = false;
}

void AudioResetState() {
    AudioFree();
    std::lock_guard<std::mutex> hold(g_mixer.lock);
    for (int& generation : g_mixer.musicGeneration) generation = 0;
    for (SampleSlot& slot : g_mixer.samples) slot = SampleSlot();
    g_mixer.voiceSerial = 0;
}

int AudioRunning() {
    return g_mixer.running ? 1 : 0;
}

int AudioMusicLoad(const void* bytes, size_t size) {
    if (!g_mixer.running) return 0;
    auto channel = std::make_unique<MixerChannel>();
    channel->kind = KIND_MODULE;
    channel->module = ModuleLoad(bytes, size);
    if (!channel->module) return 0;
    return InstallChannel(std::move(channel));
}

int AudioStreamCreate(const unsigned char* bytes, size_t size) {
    if (!g_mixer.running) return 0;
    auto channel = std::make_unique<MixerChannel>();
    channel->kind = KIND_STREAM;
    channel->stream = Mp3Open(bytes, size, AUDIO_RATE);
    if (!channel->stream) return 0;
    return InstallChannel(std::move(channel));
}

int AudioChannelPlay(int handle) {
    std::lock_guard<std::mutex> hold(g_mixer.lock);
    int slot = MusicSlot(handle);
    if (slot < 0) return 0;
    g_mixer.music[slot]->playing = true;
    return 1;
}

void AudioChannelStop(int handle) {
    std::lock_guard<std::mutex> hold(g_mixer.lock);
    int slot = MusicSlot(handle);
    if (slot >= 0) g_mixer.music[slot]->playing = false;
}

void AudioChannelFree(int handle) {
    std::unique_ptr<MixerChannel> gone;
    {
        std::lock_guard<std::mutex> decoding(g_mixer.decodeLock);
        std::lock_guard<std::mutex> hold(g_mixer.lock);
        int slot = MusicSlot(handle);
        if (slot >= 0) gone = std::move(g_mixer.music[slot]);
    }
}

int AudioChannelSetReverb(int handle, const AudioReverbParams& params) {
    AudioReverbCoeffs coeffs = ReverbCoefficients(params, AUDIO_RATE);
    std::lock_guard<std::mutex> hold(g_mixer.lock);
    int slot = MusicSlot(handle);
    if (slot < 0) return 0;
    MixerChannel& channel = *g_mixer.music[slot];
    if (!channel.reverbOn) ReverbClear(channel.reverb);
    channel.reverb.coeffs = coeffs;
    channel.reverbOn = true;
    return 1;
}

int AudioSampleLoad(const void* bytes, size_t size, int maxPlaybacks) {
    if (!g_mixer.running) return 0;
    auto data = std::make_unique<AudioSampleData>();
    if (!DecodeWav(static_cast<const unsigned char*>(bytes), size, AUDIO_RATE, *data)) return 0;
    std::lock_guard<std::mutex> hold(g_mixer.lock);
    for (int slot = 0; slot < AUDIO_SAMPLE_SLOTS; ++slot) {
        SampleSlot& s = g_mixer.samples[slot];
        if (s.data) continue;
        s.generation = NextGeneration(s.generation);
        s.data = std::move(data);
        s.maxPlaybacks = std::clamp(maxPlaybacks, 1, AUDIO_VOICES);
        return MakeHandle(s.generation, slot);
    }
    return 0;
}

void AudioSamplePlay(int sample, int volume, int pan) {
    float gain = std::clamp(volume, 0, 100) / 100.0f;
    pan = std::clamp(pan, -100, 100);
    std::lock_guard<std::mutex> hold(g_mixer.lock);
    int slot = SampleSlotOf(sample);
    if (slot < 0 || g_mixer.samples[slot].data->FrameCount() == 0) return;
    Voice* oldestOwn = nullptr;
    Voice* oldestAny = nullptr;
    Voice* freeVoice = nullptr;
    int own = 0;
    for (Voice& v : g_mixer.voices) {
        if (!v.data) {
            if (!freeVoice) freeVoice = &v;
            continue;
        }
        if (!oldestAny || v.serial < oldestAny->serial) oldestAny = &v;
        if (v.slot == slot) {
            ++own;
            if (!oldestOwn || v.serial < oldestOwn->serial) oldestOwn = &v;
        }
    }
    Voice* v = own >= g_mixer.samples[slot].maxPlaybacks ? oldestOwn : freeVoice ? freeVoice : oldestAny;
    v->data = g_mixer.samples[slot].data.get();
    v->slot = slot;
    v->pos = 0;
    v->gainLeft = gain * (pan > 0 ? (100 - pan) / 100.0f : 1.0f);
    v->gainRight = gain * (pan < 0 ? (100 + pan) / 100.0f : 1.0f);
    v->serial = ++g_mixer.voiceSerial;
}

void AudioSampleFree(int sample) {
    std::unique_ptr<AudioSampleData> gone;
    std::lock_guard<std::mutex> hold(g_mixer.lock);
    int slot = SampleSlotOf(sample);
    if (slot < 0) return;
    for (Voice& v : g_mixer.voices)
        if (v.data && v.slot == slot) v = Voice();
    gone = std::move(g_mixer.samples[slot].data);
}

void AudioSetGlobalVolumes(int music, int sample, int stream) {
    int values[3] = {music, sample, stream};
    std::lock_guard<std::mutex> hold(g_mixer.lock);
    for (int k = 0; k < 3; ++k) {
        if (values[k] < 0) continue;
        g_mixer.volume[k] = std::min(values[k], 100);
        g_mixer.gainTarget[k] = g_mixer.volume[k] / 100.0f;
    }
}

void AudioGetGlobalVolumes(int* music, int* sample, int* stream) {
    std::lock_guard<std::mutex> hold(g_mixer.lock);
    if (music) *music = g_mixer.volume[VOLUME_MUSIC];
    if (sample) *sample = g_mixer.volume[VOLUME_SAMPLE];
    if (stream) *stream = g_mixer.volume[VOLUME_STREAM];
}

#include "sound/music.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/mixer.h"
#include "audio/mp3.h"
#include "core/app_state.h"
#include "core/input.h"
#include "data/file_names.h"
#include "sound/file_bytes.h"

Playlist g_playlist;
MusicState g_music;

namespace {

const int kTicksPerMinute = 3000;
const int kMaxDurationMinutes = 100000;
const int kTrackFadeTicks = 200;  // 4 s at the end of every track
const int kSelectFadeTicks = 50;  // 1 s when a digit key cuts a track short
const float kHighFrequencyRatio = 0.001f;

MusicMessageFunction g_messageFunction = nullptr;

// An MP3 stream decodes straight from its bytes, so they must live as long as the
// stream; they are kept by name until shutdown and shared by every later start of the
// same file, so a long run does not pile up copies.
struct KeptStream {
    char name[kTrackNameSize] = {};
    std::vector<unsigned char> bytes;
};
constexpr int kKeptStreams = 16;
KeptStream g_keptStreams[kKeptStreams];
// When the table is full: only the latest, which is safe because a new track always
// stops the one before it first.
std::vector<unsigned char> g_unkeptStream;

// Zero means "not timed", so a start that happens to fall on tick 0 is moved by one.
int StartTick(int ticks) {
    return ticks == 0 ? 1 : ticks;
}

int IsMp3Name(const char* name) {
    size_t n = std::strlen(name);
    return n >= 4 && NameEqualNoCase(name + n - 4, ".mp3");
}

const std::vector<unsigned char>* StreamBytes(const char* name) {
    for (KeptStream& k : g_keptStreams)
        if (k.name[0] && NameEqualNoCase(k.name, name)) return &k.bytes;
    std::vector<unsigned char> bytes;
    if (!ReadFileBytes(name, bytes)) return nullptr;
    for (KeptStream& k : g_keptStreams) {
        if (k.name[0]) continue;
        std::strncpy(k.name, name, kTrackNameSize - 1);
        k.bytes = std::move(bytes);
        return &k.bytes;
    }
    g_unkeptStream = std::move(bytes);
    return &g_unkeptStream;
}

MusicChannel TryMusicFile(const char* name, const ReverbSetting& reverb) {
    MusicChannel channel;
    AudioStart();
    int handle = 0;
    if (IsMp3Name(name)) {
        const std::vector<unsigned char>* bytes = StreamBytes(name);
        if (bytes) handle = AudioStreamCreate(bytes->data(), bytes->size());
        if (handle) channel = {CHANNEL_STREAM, 0, handle};
    } else {
        std::vector<unsigned char> bytes;
        if (ReadFileBytes(name, bytes)) handle = AudioMusicLoad(bytes.data(), bytes.size());
        if (handle) channel = {CHANNEL_MODULE, handle, 0};
    }
    if (!handle) return channel;
    if (reverb.on) AudioChannelSetReverb(handle, {0.0f, reverb.mix, reverb.time, kHighFrequencyRatio});
    AudioChannelPlay(handle);
    return channel;
}

void StopChannel(MusicChannel& channel) {
    // Streams are freed too: the layer's channel table is small, and the bytes stay kept.
    int handle = channel.type == CHANNEL_MODULE   ? channel.music
                 : channel.type == CHANNEL_STREAM ? channel.stream
                                                  : 0;
    if (handle) {
        AudioChannelStop(handle);
        AudioChannelFree(handle);
    }
    channel = MusicChannel();
}

}  // namespace

void LoadPlaylist() {
    static_assert(kPlaylistTracks == kConfigMaxTracks && kTrackNameSize == kConfigTextSize);
    g_playlist = Playlist();
    for (int i = 0; i <= kPlaylistTracks; ++i) {
        std::memcpy(g_playlist.trackFile[i], g_config.musicFile[i], kTrackNameSize);
        std::memcpy(g_playlist.trackTitle[i], g_config.musicTitle[i], kTrackNameSize);
        g_playlist.trackFile[i][kTrackNameSize - 1] = 0;
        g_playlist.trackTitle[i][kTrackNameSize - 1] = 0;
    }
    for (int i = 0; i < kPlaylistTracks; ++i) g_playlist.trackReverb[i] = g_config.reverb[i];
    g_playlist.trackCount = std::clamp(g_config.trackCount, 0, kPlaylistTracks);
    // A negative duration would start a new track on every frame; a huge one overflows.
    g_playlist.durationMinutes = std::clamp(g_config.musicDuration, 0, kMaxDurationMinutes);
}

int InitSound() {
    LoadPlaylist();
    if (!AudioLayerUsable()) return 0;
    return AudioInit();
}

void FreeSound() {
    g_music.channel = MusicChannel();
    AudioFree();
    for (KeptStream& k : g_keptStreams) k = KeptStream();
    g_unkeptStream = std::vector<unsigned char>();
}

void ResetMusicState() {
    FreeSound();
    g_playlist = Playlist();
    g_music = MusicState();
    g_messageFunction = nullptr;
}

MusicChannel StartMusicFile(const char* name, const ReverbSetting& reverb) {
    if (!name) return MusicChannel();
    MusicChannel channel = TryMusicFile(name, reverb);
    if (channel.type != CHANNEL_FAILED) return channel;
    const char* separator = std::strpbrk(name, "\\/");
    if (separator) channel = TryMusicFile(separator + 1, reverb);
    return channel;
}

int PlayNextTrack(int showMessage) {
    MusicState& m = g_music;
    m.nextTrack = std::clamp(m.nextTrack, 0, kPlaylistTracks);
    for (int i = 0; i <= m.nextTrack; ++i)
        if (!g_playlist.trackFile[i][0]) {
            m.nextTrack = 0;
            break;
        }
    if (m.playing) StopMusic();
    m.playing = 1;
    if (!g_app.soundRunning) return 0;
    SetMusicFade(1.0f);
    const ReverbSetting& reverb = g_playlist.trackReverb[std::min(m.nextTrack, kPlaylistTracks - 1)];
    m.channel = StartMusicFile(g_playlist.trackFile[m.nextTrack], reverb);
    if (m.channel.type == CHANNEL_FAILED) {
        // The first track's failure is the start-up's message; a later one only silences the music.
        if (showMessage) std::fprintf(stderr, "vork: %s; the music stops\n", MusicFailureText().c_str());
        return 0;
    }
    m.trackStart = StartTick(GetTicks());
    m.currentTrack = m.nextTrack;
    if (showMessage == 1) {
        if (g_messageFunction)
            g_messageFunction(MESSAGE_TEXT, "Now playing:", g_playlist.trackTitle[m.currentTrack]);
    }
    m.fadeTicks = kTrackFadeTicks;
    m.nextTrack++;
    return 1;
}

std::string MusicFailureText() {
    const char* name = g_playlist.trackFile[std::clamp(g_music.nextTrack, 0, kPlaylistTracks)];
    if (!name[0]) return "Couldn't load module: vork.cfg names no music";
    const char* separator = std::strpbrk(name, "\\/");
    const char* used = FileFound(name)                         ? name
                       : separator && FileFound(separator + 1) ? separator + 1
                                                               : nullptr;
    std::string why = used ? "not a tracker module or MP3 stream that can be played" : "file not found";
    std::vector<unsigned char> bytes;
    if (used && IsMp3Name(used) && ReadFileBytes(used, bytes) &&
        Mp3RefusalOfWav(bytes.data(), bytes.size())[0])
        why = Mp3RefusalOfWav(bytes.data(), bytes.size());
    return std::string("Couldn't load module '") + name + "': " + why;
}

void StopMusic() {
    MusicState& m = g_music;
    if (!m.playing) return;
    m.playing = 0;
    m.trackStart = 0;
    if (g_app.soundRunning) StopChannel(m.channel);
}

void SelectTrack(int track) {
    MusicState& m = g_music;
    if (!g_app.soundRunning || track < 0 || track >= g_playlist.trackCount) return;
    m.nextTrack = track;
    if (!m.playing || m.trackStart == 0) return;
    int d = g_playlist.durationMinutes * kTicksPerMinute;
    int now = GetTicks();
    if (now - m.trackStart < d) {
        m.fadeTicks = kSelectFadeTicks;
        m.trackStart = StartTick(now - d);
    }
}

void MusicTick() {
    AudioPump();
    const MusicState& m = g_music;
    if (!g_app.soundRunning || !m.playing || m.trackStart == 0 || g_playlist.trackCount == 1) return;
    int elapsed = GetTicks() - m.trackStart;
    int d = g_playlist.durationMinutes * kTicksPerMinute;
    if (elapsed > d) SetMusicFade(1.0f - float(elapsed - d) / float(m.fadeTicks));
    if (elapsed > d + m.fadeTicks) PlayNextTrack(1);
}

void SetMusicFade(float fraction) {
    float f = std::clamp(fraction, 0.0f, 1.0f);
    int v = int(f * g_music.masterVolume);
    AudioSetGlobalVolumes(v, -1, v);
}

void CycleVolume() {
    MusicState& m = g_music;
    m.masterVolume -= 20;
    if (m.masterVolume < 0) m.masterVolume = 100;
    if (g_app.soundRunning) AudioSetGlobalVolumes(m.masterVolume, m.masterVolume, m.masterVolume);
}

void PlayHiddenTune(const char* name) {
    MusicState& m = g_music;
    StopMusic();
    m.trackStart = StartTick(GetTicks());
    m.playing = 1;
    if (!g_app.soundRunning) return;
    // A tune switched on during a fade would otherwise stay at the faded level.
    SetMusicFade(1.0f);
    m.channel = StartMusicFile(name, ReverbSetting{0, 1000.0f, 0.0f});
}

void SetMusicMessageFunction(MusicMessageFunction function) {
    g_messageFunction = function;
}

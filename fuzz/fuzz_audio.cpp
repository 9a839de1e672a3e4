// The audio layer's decoders through the program's own loaders: the first byte picks a
// WAV sample (LoadSample), a tracker module or an MP3 stream (StartMusicFile), with or
// without reverb; the rest is the file. A quarter of a second is mixed offline.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "audio/mixer.h"
#include "core/config.h"
#include "input_file.h"
#include "sound/effects.h"
#include "sound/music.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static bool started = AudioInitOffline() == 1;
    if (!started) __builtin_trap();
    fuzzio::InScratch scratch;
    static std::vector<float> out(2 * 11025);
    // Streams are kept by name for the whole run, so each input gets a name of its own.
    static unsigned serial = 0;
    char name[32];
    int kind = data[0] % 3;
    std::snprintf(name, sizeof name, "in%u.%s", serial++, kind == 0 ? "wav" : kind == 1 ? "mod" : "mp3");
    fuzzio::WriteInput(name, data + 1, size - 1);
    if (kind == 0) {
        SoundEffect effect;
        if (LoadSample(effect, name)) {
            PlaySample(effect);
            PlaySample(effect);
            AudioRenderOffline(out.data(), int(out.size() / 2));
        }
        FreeSample(effect);
    } else {
        ReverbSetting reverb;
        reverb.on = (data[0] & 8) != 0;
        MusicChannel channel = StartMusicFile(name, reverb);
        if (channel.type != CHANNEL_FAILED) AudioRenderOffline(out.data(), int(out.size() / 2));
        int handle = channel.type == CHANNEL_MODULE ? channel.music : channel.stream;
        if (handle) {
            AudioChannelStop(handle);
            AudioChannelFree(handle);
        }
    }
    std::remove(name);
    return 0;
}

// The sound output on the desktop: an SDL audio device, whose thread calls the mixer.
#include <SDL.h>

#include <string>
#include <vector>

#include "platform/audio_device.h"

namespace {

// Nonzero while an output is open. The audio subsystem start made in AudioDeviceOpen is held for
// that same time and given back in AudioDeviceClose.
SDL_AudioDeviceID g_device = 0;
AudioDeviceCallback g_callback = nullptr;
std::string g_chosen;
std::string g_failure;

std::string SdlFailure(const char* fallback) {
    const char* text = SDL_GetError();
    return text && *text ? text : fallback;
}

// SDL gives the buffer size in bytes and one stereo float frame takes 8, so a len of 4096 asks the
// callback for 512 frames.
void Feed(void*, Uint8* stream, int len) {
    g_callback(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
}

}  // namespace

int AudioDeviceOpen(int rate, int frames, AudioDeviceCallback callback) {
    if (g_device || !callback) return 0;
    g_failure.clear();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        g_failure = SdlFailure("the audio system did not start");
        return 0;
    }
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(frames);
    want.callback = Feed;
    // Set before the output is unpaused, because Feed calls it unchecked on the device's thread.
    g_callback = callback;
    // No changes allowed: SDL converts to whatever the hardware takes.
    g_device = SDL_OpenAudioDevice(g_chosen.empty() ? nullptr : g_chosen.c_str(), 0, &want, nullptr, 0);
    if (g_device == 0) {
        g_failure = SdlFailure("no output device");
        if (!g_chosen.empty()) g_failure = "'" + g_chosen + "': " + g_failure;
        // Gives back the start made above, so a failed open leaves SDL's count of subsystem starts
        // as it was.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    // SDL opens a device paused; the callback would not run without this.
    SDL_PauseAudioDevice(g_device, 0);
    return 1;
}

void AudioDeviceResume() {
    if (g_device) SDL_PauseAudioDevice(g_device, 0);
}

void AudioDeviceClose() {
    if (!g_device) return;
    SDL_CloseAudioDevice(g_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_device = 0;
}

int AudioDeviceIsOpen() {
    return g_device ? 1 : 0;
}

int AudioDeviceLibraryUsable() {
    SDL_version linked;
    SDL_GetVersion(&linked);
    return linked.major == SDL_MAJOR_VERSION;
}

void AudioDeviceChoose(const std::string& name) {
    g_chosen = name;
}

std::vector<std::string> AudioDeviceNames() {
    std::vector<std::string> names;
    // SDL counts subsystem starts, so this one and the matching quit below leave an output that is
    // already open playing.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return names;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        if (const char* name = SDL_GetAudioDeviceName(i, 0)) names.emplace_back(name);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

std::string AudioDeviceFailure() {
    return g_failure;
}

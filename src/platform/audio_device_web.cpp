// The sound output in the browser: the page plays it (an AudioWorklet where the browser has
// one, else a ScriptProcessorNode) and calls VorkAudioFill for each block it needs. Both run
// on the page's one thread, between the reader's turns, as SDL's callback did.
#include <emscripten.h>

#include <string>
#include <vector>

#include "platform/audio_device.h"
#include "platform/web_page_contract.h"

namespace {

constexpr int kMostFrames = 16384;

AudioDeviceCallback g_callback = nullptr;
std::vector<float> g_block;

}  // namespace

// frames interleaved stereo frames from the mixer; null while no output is open.
extern "C" EMSCRIPTEN_KEEPALIVE float* VorkAudioFill(int frames) {
    if (!g_callback || frames <= 0 || frames > kMostFrames) return nullptr;
    g_block.resize(static_cast<size_t>(frames) * 2);
    g_callback(g_block.data(), frames);
    return g_block.data();
}

int AudioDeviceOpen(int rate, int frames, AudioDeviceCallback callback) {
    if (g_callback || !callback || !PageAudioOpen(rate, frames)) return 0;
    g_callback = callback;
    return 1;
}

void AudioDeviceResume() {
    if (g_callback) PageAudioResume();
}

void AudioDeviceClose() {
    if (!g_callback) return;
    PageAudioClose();
    g_callback = nullptr;
}

int AudioDeviceIsOpen() {
    return g_callback ? 1 : 0;
}

int AudioDeviceLibraryUsable() {
    return 1;
}

// The page has one output, the browser's: there is nothing to choose.
void AudioDeviceChoose(const std::string&) {}

std::vector<std::string> AudioDeviceNames() {
    return {"the browser's sound output"};
}

std::string AudioDeviceFailure() {
    return g_callback ? "" : "the browser gave the page no sound output";
}

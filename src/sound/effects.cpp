/*
 * Loads three WAV files into the audio layer, plays them on request and releases them. Each effect
 * holds a sample handle, with 0 for empty, so playing or freeing one that did not load does
 * nothing. LoadSoundEffects fills the globals once the audio layer runs, and PlaySfx picks one of
 * them while both sound flags in g_app are set.
 */
#include "sound/effects.h"

#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/wav.h"
#include "core/app_state.h"
#include "core/config.h"
#include "core/fatal_error.h"
#include "sound/file_bytes.h"

SoundEffect g_sfxPage;
SoundEffect g_sfxArticle;
SoundEffect g_sfxBack;

namespace {
const int kMaxPlaybacks = 3;
const int kEffectVolume = 50;
}  // namespace

int LoadSample(SoundEffect& effect, const char* name) {
    // Cleared first so that a failed read leaves the effect empty. The old handle is overwritten,
    // so a loaded effect has to go through FreeSample before it is loaded again.
    effect.sample = 0;
    std::vector<unsigned char> bytes;
    if (!ReadFileBytes(name, bytes)) return 0;
    effect.sample = AudioSampleLoad(bytes.data(), bytes.size(), kMaxPlaybacks);
    return effect.sample != 0;
}

void FreeSample(SoundEffect& effect) {
    if (effect.sample) AudioSampleFree(effect.sample);
    effect.sample = 0;
}

void PlaySample(const SoundEffect& effect) {
    if (effect.sample) AudioSamplePlay(effect.sample, kEffectVolume, 0);
}

void PlaySfx(int which) {
    if (!g_app.soundWanted || !g_app.soundRunning) return;
    if (which == SFX_PAGE) PlaySample(g_sfxPage);
    if (which == SFX_ARTICLE) PlaySample(g_sfxArticle);
    if (which == SFX_BACK) PlaySample(g_sfxBack);
}

int LoadSoundEffects() {
    // Without a started audio layer there is nothing to play them on.
    if (!AudioRunning()) return 1;
    struct Entry {
        SoundEffect* effect;
        const char* name;
        const char* what;
    };
    const Entry entries[] = {
        {&g_sfxArticle, g_config.soundArticle, "article"},
        {&g_sfxPage, g_config.soundPage, "page"},
        {&g_sfxBack, g_config.soundBack, "back"},
    };
    // A failure ends the loop and leaves the effects loaded before it in place; FreeSoundEffects
    // releases those and skips the empty ones.
    for (const Entry& e : entries) {
        if (LoadSample(*e.effect, e.name)) continue;
        // LoadSample gives no cause, so the file is read again just to word the message.
        std::vector<unsigned char> bytes;
        std::string refusal = ReadFileBytes(e.name, bytes) ? WavRefusal(bytes.data(), bytes.size()) : "";
        std::string why = !e.name[0]           ? "no file named in vork.cfg"
                          : !FileFound(e.name) ? std::string("file '") + e.name + "' not found"
                          : refusal.empty()    ? std::string("'") + e.name + "' is not " + kWavFormsTaken
                                               : std::string("'") + e.name + "' " + refusal +
                                                  "; samples have to be " + kWavFormsTaken;
        FatalError(("- error loading sfx(" + std::string(e.what) + ")! (" + why + ")").c_str());
        return 0;
    }
    return 1;
}

void FreeSoundEffects() {
    FreeSample(g_sfxPage);
    FreeSample(g_sfxArticle);
    FreeSample(g_sfxBack);
}

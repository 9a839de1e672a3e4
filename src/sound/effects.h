// Short sound effects: WAV samples played at half volume, centred, three at most at once.
#pragma once

enum { SFX_PAGE = 1, SFX_ARTICLE = 2, SFX_BACK = 3 };

// One loaded sample of the audio layer; 0 = not loaded.
struct SoundEffect {
    int sample = 0;
};

extern SoundEffect g_sfxPage;
extern SoundEffect g_sfxArticle;
extern SoundEffect g_sfxBack;

// Reads the whole file through the file layer; 0 (and the effect stays empty) when the
// file is missing, memory runs out or the data is not a WAV the layer takes.
int LoadSample(SoundEffect& effect, const char* name);
void FreeSample(SoundEffect& effect);
void PlaySample(const SoundEffect& effect);
// 1 = page, 2 = article, 3 = back; only while sound is wanted and running.
void PlaySfx(int which);

// The three effects named in the configuration, in the order article, page, back; on the
// first failure reports it through FatalError and returns 0.
int LoadSoundEffects();
void FreeSoundEffects();

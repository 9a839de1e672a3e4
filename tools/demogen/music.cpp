// The music: two 4-channel ProTracker modules composed here with synthesised samples, and a
// third tune rendered to PCM (through libopenmpt) that the build encodes to MP3 with lame.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <libopenmpt/libopenmpt.hpp>
#include <sstream>

#include "demogen.h"

namespace {
// Composes three four-channel tunes in code, turns them into module bytes and plays one of them
// into a WAV. The wave and drum functions fill Sample, a song function gathers these in a Song,
// and Composer writes note names, chords and rhythm strings into the pattern cells. WriteMod then
// serialises the Song. A cell refers to a sample by its place in Song::samples, counted from 1, so
// the samples must be in place before Composer puts the first note.
constexpr float kPi = 3.14159265f;
// Playback rate of a sample at ProTracker's C-2 (period 428, PAL clock).
constexpr float kC2Rate = 7093789.2f / (428 * 2);

// Three octaves of twelve semitones from C-1 on. A smaller period plays faster, and an octave
// halves it: 856, 428, 214. Index 12 is C-2, about 8287 bytes per second.
const int kPeriods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                          428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                          214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

struct Sample {
    std::string name;
    std::vector<int8_t> data;
    int volume = 64;
    size_t loopStart = 0, loopLength = 0;  // bytes; 0 = no loop
    // Put subtracts this to get the index into kPeriods: with base 36, MIDI 45 becomes index 9.
    int baseMidi = 48;                     // musical note heard at ProTracker C-1
};

struct Cell {
    int sample = 0;  // 1-based, 0 = none
    int note = -1;   // index into kPeriods, -1 = none
    int effect = 0;
    int param = 0;
};

struct Pattern {
    Cell cells[64][4];
};

struct Song {
    std::string title;
    std::vector<Sample> samples;
    std::vector<Pattern> patterns;
    std::vector<int> order;
};

// Full scale is 1.0. Louder peaks are clamped, not wrapped: 1.2 gives 152, which is stored as 127.
int8_t ToS8(float v) {
    return int8_t(std::clamp(int(std::lround(v * 127.0f)), -128, 127));
}

// A band-limited sawtooth cycle: the harmonics fall off as 1/n, the top ones softened.
float Saw(float phase, int harmonics) {
    float v = 0;
    for (int n = 1; n <= harmonics; ++n)
        v += std::sin(phase * float(n)) / float(n) * (1.0f - 0.5f * n / harmonics);
    return v * 0.6f;
}

// The Fourier series of a pulse that is high for the fraction duty of each cycle, without its
// constant term, so no offset gets into the sample. At duty 0.25 harmonic 4 drops out, since
// sin(kPi) is practically zero.
float Pulse(float phase, float duty, int harmonics) {
    float v = 0;
    for (int n = 1; n <= harmonics; ++n)
        v += std::sin(kPi * n * duty) / float(n) * std::cos(phase * float(n));
    return v * 0.9f;
}

// Makes a sample that is one loop from end to end. Its length is a whole number of cycles, so the
// end meets the start without a click. baseMidi has to fit cycleLength: 64 bytes per cycle at the
// C-1 rate of about 4144 give 65 Hz, which is MIDI 36, and 32 bytes give MIDI 48.
Sample Looped(const std::string& name, int cycleLength, int cycles, int baseMidi, int volume,
              float (*wave)(float, int), int detuneCycles = 0) {
    Sample s;
    s.name = name;
    s.baseMidi = baseMidi;
    s.volume = volume;
    int n = cycleLength * cycles;
    s.data.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        float p = 2 * kPi * float(i) / float(cycleLength);
        // A quarter of the cycle length leaves the top harmonic four sample points per wave, well
        // clear of the aliasing limit of two: 32 bytes allow 8 harmonics.
        float v = wave(p, cycleLength / 4);
        // The second voice fits detuneCycles more cycles into the same length, so it too closes at
        // the loop point. With 64 cycles and 1 extra, the voices drift apart and meet again once
        // per loop, a slow chorus.
        if (detuneCycles)
            v = 0.5f * v +
                0.5f * wave(2 * kPi * float(i) * float(cycles + detuneCycles) / float(n), cycleLength / 4);
        s.data[size_t(i)] = ToS8(v);
    }
    s.loopStart = 0;
    s.loopLength = size_t(n);
    return s;
}

float SawWave(float p, int h) {
    return Saw(p, std::min(h, 12));
}
float SoftWave(float p, int) {
    return 0.7f * std::sin(p) + 0.2f * std::sin(2 * p) + 0.1f * std::sin(3 * p);
}
float PulseWave(float p, int h) {
    return Pulse(p, 0.25f, std::min(h, 7));
}
float BassWave(float p, int) {
    return 0.8f * std::sin(p) + 0.35f * std::sin(2 * p) + 0.15f * std::sin(3 * p);
}

// Drums are made for playback at C-3 (MIDI 72 with the default base), twice the C-2 rate.
constexpr int kDrumNote = 72;
Sample Kick() {
    Sample s;
    s.name = "kick";
    // kDrumNote less the base of 48 is index 24, period 214, so the drums are computed at that
    // doubled rate to sound at their intended pitch.
    float rate = kC2Rate * 2, phase = 0;
    s.data.resize(size_t(rate * 0.28f));
    for (size_t i = 0; i < s.data.size(); ++i) {
        float t = float(i) / rate;
        // The phase is summed step by step because the frequency changes; computing it as
        // frequency times t would make the pitch fall too far.
        phase += 2 * kPi * (45.0f + 110.0f * std::exp(-t * 30.0f)) / rate;
        s.data[i] = ToS8(std::sin(phase) * std::exp(-t * 9.0f));
    }
    return s;
}

Sample Snare() {
    Sample s;
    s.name = "snare";
    float rate = kC2Rate * 2;
    Rng rng(5);
    s.data.resize(size_t(rate * 0.2f));
    float lp = 0;
    for (size_t i = 0; i < s.data.size(); ++i) {
        float t = float(i) / rate;
        float noise = rng.Signed();
        lp += (noise - lp) * 0.6f;
        float v =
            0.7f * lp * std::exp(-t * 18.0f) + 0.5f * std::sin(2 * kPi * 185.0f * t) * std::exp(-t * 30.0f);
        s.data[i] = ToS8(v);
    }
    s.volume = 48;
    return s;
}

Sample Hat() {
    Sample s;
    s.name = "hihat";
    float rate = kC2Rate * 2;
    Rng rng(9);
    s.data.resize(size_t(rate * 0.06f));
    float prev = 0;
    for (size_t i = 0; i < s.data.size(); ++i) {
        float t = float(i) / rate;
        float n = rng.Signed();
        // Subtracting the previous value is a simple high-pass. The difference can reach 2 in
        // size, so 0.45 holds it under full scale.
        s.data[i] = ToS8((n - prev) * 0.45f * std::exp(-t * 60.0f));
        prev = n;
    }
    s.volume = 30;
    return s;
}

// A struck bell from two-operator FM: bright at first, ringing out.
Sample Bell() {
    Sample s;
    s.name = "bell";
    s.baseMidi = 48;
    s.volume = 44;
    float f = kC2Rate / 32.0f;  // ~C4 at ProTracker C-2
    s.data.resize(size_t(kC2Rate * 1.6f));
    for (size_t i = 0; i < s.data.size(); ++i) {
        float t = float(i) / kC2Rate;
        // The modulator runs at 3.5 times the pitch, and a ratio that is not whole gives the clang
        // of a bell. Its depth fades faster than the volume, so the tail nears a plain sine.
        float mod = 2.2f * std::exp(-t * 3.0f) * std::sin(2 * kPi * f * 3.5f * t);
        s.data[i] = ToS8(0.8f * std::exp(-t * 2.2f) * std::sin(2 * kPi * f * t + mod));
    }
    return s;
}

// Note names such as "A4", "C#5": the musical note as a MIDI number.
int Midi(const std::string& token) {
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (token.size() < 2 || token[0] < 'A' || token[0] > 'G') Fail("bad note '%s'", token.c_str());
    int n = base[token[0] - 'A'];
    size_t i = 1;
    if (token[i] == '#') ++n, ++i;
    if (token[i] == 'b') --n, ++i;
    // An accidental can leave i at the end of the token, as in "A#", so the length is checked
    // again before the octave digit is read.
    if (i >= token.size() || token[i] < '0' || token[i] > '8') Fail("bad note '%s'", token.c_str());
    // A4 gives 9 + 12 * 5 = 69, and Bb4 gives 11 - 1 + 60 = 70.
    return n + 12 * (token[i] - '0' + 1);
}

struct Chord {
    int root;  // MIDI
    bool minor;
};

std::vector<Chord> Chords(const std::string& text) {
    std::vector<Chord> out;
    std::istringstream in(text);
    std::string t;
    while (in >> t) {
        bool minor = t.back() == 'm';
        if (minor) t.pop_back();
        out.push_back({Midi(t + "3"), minor});
    }
    return out;
}

struct Composer {
    Song& song;
    explicit Composer(Song& s) : song(s) {}

    // Sample 0 leaves the cell's note alone, and a zero effect with a zero parameter leaves its
    // effect alone, so several calls can build up one cell.
    void Put(Pattern& p, int row, int ch, int sample, int midi, int effect = 0, int param = 0) {
        Cell& c = p.cells[row][ch];
        if (sample) {
            // Notes outside the table are moved by whole octaves, so they keep their name: MIDI 84
            // with base 48 gives 36 and ends up as 24.
            int idx = midi - song.samples[size_t(sample - 1)].baseMidi;
            while (idx < 0) idx += 12;
            while (idx > 35) idx -= 12;
            c.sample = sample;
            c.note = idx;
        }
        if (effect || param) {
            c.effect = effect;
            c.param = param;
        }
    }

    // A melody, one token per `step` rows: note names, "-" holds, "." silences.
    void Melody(Pattern& p, int ch, int sample, int step, const std::string& text, int vibrato = 0) {
        std::istringstream in(text);
        std::string t;
        int row = 0;
        while (in >> t) {
            if (t == "|") continue;
            if (row >= 64) Fail("melody longer than a pattern: %s", text.c_str());
            // Effect C with parameter 0 sets the channel's volume to zero, which silences a looped
            // sample that would otherwise sound on.
            if (t == ".")
                Put(p, row, ch, 0, 0, 0xC, 0);
            else if (t != "-")
                Put(p, row, ch, sample, Midi(t));
            else if (vibrato)
                Put(p, row, ch, 0, 0, 0x4, vibrato);
            row += step;
        }
    }

    // One chord per `rows` rows, held with the tracker's arpeggio effect.
    void ArpChords(Pattern& p, int ch, int sample, const std::vector<Chord>& chords, int rows) {
        for (size_t i = 0; i < chords.size(); ++i) {
            int row = int(i) * rows;
            // The parameter holds two semitone offsets above the note, 4 and 7 for major or 3 and
            // 7 for minor, so one channel sounds a whole triad.
            Put(p, row, ch, sample, chords[i].root + 12, 0x0, chords[i].minor ? 0x37 : 0x47);
            // An arpeggio lasts for its own row only, so the effect is repeated, without a note,
            // until the next chord.
            for (int r = row + 1; r < row + rows && r < 64; ++r)
                Put(p, r, ch, 0, 0, 0x0, chords[i].minor ? 0x37 : 0x47);
        }
    }

    // Broken chords, one chord tone every `step` rows.
    void BrokenChords(Pattern& p, int ch, int sample, const std::vector<Chord>& chords, int rows, int step) {
        for (size_t i = 0; i < chords.size(); ++i) {
            int third = chords[i].minor ? 3 : 4;
            int tones[4] = {0, third, 7, 12};
            for (int r = 0, k = 0; r < rows; r += step, ++k) {
                int row = int(i) * rows + r;
                if (row < 64)
                    Put(p, row, ch, sample, chords[i].root + 12 + tones[(k % 6 < 4) ? k % 4 : 6 - k % 6]);
            }
        }
    }

    void Bass(Pattern& p, int ch, int sample, const std::vector<Chord>& chords, int rows,
              const char* rhythm) {
        // rhythm: one character per 2 rows: R root, O octave, F fifth, '-' hold, '.' rest
        size_t len = std::strlen(rhythm);
        for (size_t i = 0; i < chords.size(); ++i) {
            for (int r = 0; r < rows; r += 2) {
                // The row is not capped here, so chords times rows must stay within a pattern: the
                // songs use 4 chords of 16 rows, 64 in all.
                int row = int(i) * rows + r;
                char c = rhythm[size_t(r / 2) % len];
                int root = chords[i].root - 12;
                if (c == 'R') Put(p, row, ch, sample, root);
                if (c == 'O') Put(p, row, ch, sample, root + 12);
                if (c == 'F') Put(p, row, ch, sample, root + 7);
                if (c == '.') Put(p, row, ch, 0, 0, 0xC, 0);
            }
        }
    }

    // One character per row of a 16-row bar, repeated: K kick, S snare, H hat, '.' none.
    void Drums(Pattern& p, int ch, const char* bar, int kick, int snare, int hat, int fromRow = 0,
               int toRow = 64) {
        for (int row = fromRow; row < toRow; ++row) {
            // Indexed by the absolute row, so the bar needs at least 16 characters, and a fill
            // that begins at row 48 starts with its first one.
            char c = bar[row % 16];
            if (c == 'K') Put(p, row, ch, kick, kDrumNote);
            if (c == 'S') Put(p, row, ch, snare, kDrumNote);
            if (c == 'H') Put(p, row, ch, hat, kDrumNote);
        }
    }
};

Bytes WriteMod(const Song& song) {
    Bytes b;
    auto name = [&](const std::string& s, size_t n) {
        for (size_t i = 0; i < n; ++i) b.push_back(i < s.size() ? uint8_t(s[i]) : 0);
    };
    // Words in a module are big-endian, so PutU16 cannot be used.
    auto be16 = [&](uint32_t v) {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
    };
    name(song.title, 20);
    for (size_t i = 0; i < 31; ++i) {
        if (i < song.samples.size()) {
            const Sample& s = song.samples[i];
            name(s.name, 22);
            be16(uint32_t(s.data.size() / 2));
            b.push_back(0);  // finetune
            b.push_back(uint8_t(s.volume));
            be16(uint32_t(s.loopStart / 2));
            // In this format a loop length of one word means no loop.
            be16(s.loopLength ? uint32_t(s.loopLength / 2) : 1);
        } else {
            name("", 22);
            be16(0);
            b.push_back(0);
            b.push_back(0);
            be16(0);
            be16(1);
        }
    }
    b.push_back(uint8_t(song.order.size()));
    b.push_back(127);
    // Players take the pattern count from the highest entry in this table, so the last pattern of
    // a song must appear in its order; the theme has six patterns and reaches 5.
    for (size_t i = 0; i < 128; ++i) b.push_back(i < song.order.size() ? uint8_t(song.order[i]) : 0);
    b.insert(b.end(), {'M', '.', 'K', '.'});
    for (const Pattern& p : song.patterns) {
        for (const auto& row : p.cells) {
            for (const Cell& c : row) {
                int period = c.note >= 0 ? kPeriods[c.note] : 0;
                // The sample number is split between bytes one and three, around the 12-bit
                // period. Sample 5 at period 428 (0x1AC) with arpeggio 0x47 becomes 01 AC 50 47.
                b.push_back(uint8_t((c.sample & 0xF0) | (period >> 8)));
                b.push_back(uint8_t(period & 0xFF));
                b.push_back(uint8_t(((c.sample & 0x0F) << 4) | (c.effect & 0x0F)));
                b.push_back(uint8_t(c.param));
            }
        }
    }
    for (const Sample& s : song.samples) {
        size_t even = s.data.size() & ~size_t(1);  // lengths are counted in words
        for (size_t i = 0; i < even; ++i) b.push_back(uint8_t(s.data[i]));
    }
    return b;
}

// Effect F reads values below 32 as ticks per row and higher ones as BPM, so setting both takes
// two cells of row 0. Speed 6 at 125 BPM is 50 ticks a second, or 0.12 seconds per row.
void Tempo(Pattern& p, int speed, int bpm) {
    p.cells[0][2].effect = 0xF;
    p.cells[0][2].param = speed;
    p.cells[0][3].effect = 0xF;
    p.cells[0][3].param = bpm;
}

// "Vork Theme": A minor, 125 BPM, bright chip lead over arpeggiated chords.
Song ThemeSong() {
    Song s;
    s.title = "Vork Theme";
    s.samples = {Kick(),
                 Snare(),
                 Hat(),
                 Looped("bass", 64, 8, 36, 56, BassWave),
                 Looped("chord", 32, 64, 48, 30, SawWave, 1),
                 Looped("lead", 32, 16, 48, 40, PulseWave)};
    // These must follow the order of s.samples, starting from 1.
    enum { K = 1, S, H, BASS, CHORD, LEAD };
    Composer c(s);
    auto A = Chords("Am F C G"), B = Chords("F G Em Am"), C = Chords("Dm G C E");
    const char* beat = "K.H.S.H.K.H.S.HH";
    const char* fill = "K.H.S.H.K.S.SSSS";
    s.patterns.resize(6);
    Pattern* p = s.patterns.data();
    c.Drums(p[0], 0, beat, K, S, H, 32);
    c.Bass(p[0], 1, BASS, A, 16, "R-RORFRO");
    c.ArpChords(p[0], 2, CHORD, A, 16);
    // Comes after ArpChords, which would otherwise overwrite the speed on row 0 of channel 2.
    Tempo(p[0], 6, 125);
    c.Drums(p[1], 0, beat, K, S, H);
    c.Bass(p[1], 1, BASS, A, 16, "R-RORFRO");
    c.ArpChords(p[1], 2, CHORD, A, 16);
    c.Melody(p[1], 3, LEAD, 2,
             "A4 - C5 - E5 - D5 C5 | A4 - - - C5 - A4 - | G4 - C5 - E5 - G5 - | D5 - - - B4 - - -");
    c.Drums(p[2], 0, beat, K, S, H);
    c.Bass(p[2], 1, BASS, A, 16, "R-RORFRO");
    c.ArpChords(p[2], 2, CHORD, A, 16);
    c.Melody(p[2], 3, LEAD, 2,
             "E5 - A5 - G5 E5 - C5 A4 - C5 - F5 - E5 C5 G4 - C5 - E5 - G5 - B4 - D5 - G5 - F5 E5");
    c.Drums(p[3], 0, beat, K, S, H, 0, 48);
    c.Drums(p[3], 0, fill, K, S, H, 48, 64);
    c.Bass(p[3], 1, BASS, B, 16, "R-RORFRO");
    c.ArpChords(p[3], 2, CHORD, B, 16);
    c.Melody(p[3], 3, LEAD, 2,
             "A5 - - G5 F5 - E5 - D5 - - E5 F5 - G5 - E5 - - D5 B4 - G4 - A4 - - - . - - -");
    c.Drums(p[4], 0, beat, K, S, H, 0, 48);
    c.Drums(p[4], 0, fill, K, S, H, 48, 64);
    c.Bass(p[4], 1, BASS, C, 16, "R-RORFRO");
    c.ArpChords(p[4], 2, CHORD, C, 16);
    c.Melody(p[4], 3, LEAD, 2,
             "F5 - E5 - D5 - A4 - B4 - D5 - G5 - F5 - E5 - G5 - A5 - G5 - G#5 - - B5 - - E5 -");
    c.Bass(p[5], 1, BASS, A, 16, "R---R---");
    c.ArpChords(p[5], 2, CHORD, A, 16);
    c.Melody(p[5], 3, LEAD, 4, "E5 - - - C5 - - - E5 - G5 - D5 - - .");
    c.Drums(p[5], 0, "........K.......", K, S, H, 0, 48);
    c.Drums(p[5], 0, fill, K, S, H, 48, 64);
    s.order = {0, 1, 2, 3, 2, 4, 5, 3};
    return s;
}

// "Night Reader": D minor, slow, a music box over strings; the configuration adds reverb.
Song NightSong() {
    Song s;
    s.title = "Night Reader";
    s.samples = {Kick(), Hat(), Looped("bass", 64, 8, 36, 50, BassWave), Bell(),
                 Looped("strings", 32, 64, 48, 36, SoftWave, 1)};
    enum { K = 1, H, BASS, BELL, STR };
    Composer c(s);
    auto A = Chords("Dm Bb F C"), B = Chords("Gm Dm A Dm");
    const char* beat = "K.......H...K.H.";
    s.patterns.resize(5);
    Pattern* p = s.patterns.data();
    // Can come first, because the music box and the strings put no effect on row 0 here.
    Tempo(p[0], 6, 84);
    c.BrokenChords(p[0], 2, BELL, A, 16, 2);
    c.Melody(p[0], 3, STR, 16, "D4 Bb3 F4 E4");
    for (int i = 1; i < 5; ++i) {
        const auto& ch = (i == 3) ? B : A;
        c.Drums(p[i], 0, beat, K, H, H);
        c.Bass(p[i], 1, BASS, ch, 16, "R---R-F-");
        c.BrokenChords(p[i], 2, BELL, ch, 16, 2);
    }
    c.Melody(p[1], 3, STR, 16, "D4 Bb3 F4 E4", 0x34);
    c.Melody(p[2], 3, STR, 4, "A4 - - F4 | D5 - C5 Bb4 | A4 - - - | G4 - E4 - ", 0x34);
    c.Melody(p[3], 3, STR, 4, "Bb4 - A4 G4 | F4 - - A4 | C#5 - - E5 | D5 - - - ", 0x34);
    c.Melody(p[4], 3, STR, 4, "F5 - E5 D5 | D5 - - F5 | C5 - A4 - | G4 - - . ", 0x34);
    s.order = {0, 1, 2, 3, 4, 3};
    return s;
}

// "Outro Flight": E minor at 140 BPM, running arpeggios; rendered and encoded to MP3.
Song FlightSong() {
    Song s;
    s.title = "Outro Flight";
    s.samples = {Kick(),
                 Snare(),
                 Hat(),
                 Looped("bass", 64, 8, 36, 54, BassWave),
                 Looped("pluck", 32, 16, 48, 34, PulseWave),
                 Looped("pad", 32, 64, 48, 34, SawWave, 1)};
    enum { K = 1, S, H, BASS, PLUCK, PAD };
    Composer c(s);
    auto A = Chords("Em C G D"), B = Chords("Am C Em D");
    const char* beat = "K.H.S.H.K.HKS.H.";
    s.patterns.resize(4);
    Pattern* p = s.patterns.data();
    for (int i = 0; i < 4; ++i) {
        const auto& ch = (i == 3) ? B : A;
        if (i > 0) c.Drums(p[i], 0, beat, K, S, H);
        // The rests fall on the beat and the notes between: silence at row 0, the root at row 2.
        c.Bass(p[i], 1, BASS, ch, 16, ".R.R.R.O");
        c.BrokenChords(p[i], 2, PLUCK, ch, 16, 1);
    }
    Tempo(p[0], 6, 140);
    c.Melody(p[2], 3, PAD, 8, "B4 - G4 - D5 - A4 -");
    c.Melody(p[3], 3, PAD, 8, "C5 - E5 - G5 - F#5 -");
    s.order = {0, 1, 2, 3, 2, 3};
    return s;
}

void WriteWav16Stereo(const std::string& path, const std::vector<float>& lr, int rate) {
    Bytes b = {'R', 'I', 'F', 'F'};
    uint32_t dataBytes = uint32_t(lr.size() * 2);
    PutU32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(b, 16);
    PutU16(b, 1);
    PutU16(b, 2);
    PutU32(b, uint32_t(rate));
    PutU32(b, uint32_t(rate * 4));
    PutU16(b, 4);
    PutU16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    PutU32(b, dataBytes);
    for (float v : lr)
        PutU16(b, uint16_t(int16_t(std::clamp(int(std::lround(v * 32767.0f)), -32768, 32767))));
    if (!WriteFile(path, b)) Fail("cannot write %s", path.c_str());
}

// Plays the module once through libopenmpt, without dither, so the PCM is the same every build.
void Render(const Bytes& mod, const std::string& wavPath) {
    constexpr int kRate = 44100;
    std::vector<float> pcm;
    try {
        openmpt::module m(mod.data(), mod.size());
        // With a repeat count of 0 reading ends after one pass and returns 0; an endless repeat
        // would keep the loop below running.
        m.set_repeat_count(0);
        std::vector<float> buffer(2 * 4096);
        for (;;) {
            size_t n = m.read_interleaved_stereo(kRate, 4096, buffer.data());
            if (n == 0) break;
            pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + long(n * 2));
        }
    } catch (const std::exception& e) {
        Fail("libopenmpt cannot play the rendered tune: %s", e.what());
    }
    if (pcm.empty()) Fail("the rendered tune is empty");
    WriteWav16Stereo(wavPath, pcm, kRate);
}
}  // namespace

void MakeMusic(const OutputDirs& dirs) {
    if (!WriteFile(dirs.files + "/theme.mod", WriteMod(ThemeSong()))) Fail("cannot write theme.mod");
    if (!WriteFile(dirs.files + "/night.mod", WriteMod(NightSong()))) Fail("cannot write night.mod");
    // Serialised once and used twice, so the hidden module and the WAV hold the same tune.
    Bytes flight = WriteMod(FlightSong());
    if (!WriteFile(dirs.files + "/hidden.mod", flight)) Fail("cannot write hidden.mod");
    Render(flight, dirs.work + "/flight.wav");
}

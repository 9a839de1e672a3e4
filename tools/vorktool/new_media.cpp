/*
 * Draws and synthesises the media of a new issue in memory: pictures, sound effects and a
 * four-channel module. Pictures are painted on a Canvas of 0xRRGGBB pixels in layers, background
 * first and lettering last, then encoded as JPEG or BMP. Sounds are computed as floats and wrapped
 * in a WAV header, and the module is assembled byte by byte in file order. The exported functions
 * return the bytes, mostly paired with file names that the configuration or the reader refers to,
 * so names and sizes here must stay in step with those users.
 */
#include "new_media.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "data/image_encode.h"
#include "text/font.h"

namespace {

// Pixels are stored row by row without padding. At does not check its arguments, so callers clip
// first or stay inside by construction.
struct Canvas {
    int width, height;
    std::vector<uint32_t> pixels;
    Canvas(int w, int h, uint32_t colour = 0) : width(w), height(h), pixels(size_t(w) * size_t(h), colour) {}
    uint32_t& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Clamps each channel before shifting, so that a value such as 300 becomes 255 instead of spilling
// into the neighbouring channel.
uint32_t Rgb(int r, int g, int b) {
    auto c = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return c(r) << 16 | c(g) << 8 | c(b);
}

// Blends channel by channel: t = 0 gives a and t = 1 gives b. The added half rounds to the nearest
// value, so Mix(0, 0xFFB040, 0.6f) gives 153, 106 and 38, that is 0x996A26.
uint32_t Mix(uint32_t a, uint32_t b, float t) {
    auto ch = [&](int shift) {
        float x = float(a >> shift & 255), y = float(b >> shift & 255);
        return int(x + (y - x) * t + 0.5f);
    };
    return Rgb(ch(16), ch(8), ch(0));
}

// A vertical gradient with faint diagonal bands, the issue's one look.
void Backdrop(Canvas& c, uint32_t top, uint32_t bottom, int bandOffset = 0) {
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            // A canvas one row high would otherwise divide by zero.
            float t = c.height > 1 ? float(y) / float(c.height - 1) : 0.0f;
            uint32_t base = Mix(top, bottom, t);
            // Pixels with the same x + y share a band, which makes the bands diagonal, 24 steps
            // wide. With offset 7, sums 0 to 16 are lightened, 17 to 40 are not, and so on.
            bool band = ((x + y + bandOffset) / 24) % 2 == 0;
            c.At(x, y) = band ? Mix(base, 0xFFFFFF, 0.04f) : base;
        }
}

// Covers x1 up to but not including x2, and the same for y. Parts outside the canvas are clipped,
// so callers may pass rectangles that stick out.
void Fill(Canvas& c, int x1, int y1, int x2, int y2, uint32_t colour, float amount = 1.0f) {
    for (int y = std::max(0, y1); y < std::min(c.height, y2); ++y)
        for (int x = std::max(0, x1); x < std::min(c.width, x2); ++x)
            c.At(x, y) = Mix(c.At(x, y), colour, amount);
}

// Draws a line one pixel wide just inside the rectangle. The right and lower edges start at x2 - 1
// and y2 - 1 because Fill leaves out its end.
void Frame(Canvas& c, int x1, int y1, int x2, int y2, uint32_t colour) {
    Fill(c, x1, y1, x2, y1 + 1, colour);
    Fill(c, x1, y2 - 1, x2, y2, colour);
    Fill(c, x1, y1, x1 + 1, y2, colour);
    Fill(c, x2 - 1, y1, x2, y2, colour);
}

// Text through the reader's engine; a machine without its fonts gets pictures without text.
struct Lettering {
    bool ready = false;
    // The silent error sink is set before the fonts are looked for, so missing ones cause no
    // messages. Both font files must be found before the engine is started, and ready records
    // whether it did start.
    Lettering() {
        SetTextErrorSink([](const char*, const char*) {});
        ready = FontFileFound("verdana.ttf") && FontFileFound("verdanab.ttf") && InitTextEngine();
    }
    ~Lettering() {
        // Stops only an engine that this object started, then takes the silent sink away again.
        if (ready) DoneTextEngine();
        SetTextErrorSink(nullptr);
    }
    void Style(int points, uint32_t colour, bool bold) {
        SetTextSize(points);
        SetTextColor(int(colour >> 16 & 255), int(colour >> 8 & 255), int(colour & 255));
        SelectFont("verdana", bold, 0, 0);
    }
    void Centred(Canvas& c, int baseline, const std::string& text, int points, uint32_t colour, bool bold) {
        if (!ready) return;
        // Set on every call because the pictures take turns using one Lettering. Style has to come
        // before TextWidth, as the width depends on size and font. Text 200 pixels wide on a
        // 640-pixel canvas starts at x = 220.
        SetTextTarget(c.pixels.data(), c.width, c.height);
        Style(points, colour, bold);
        Write(text.c_str(), (c.width - TextWidth(text.c_str())) / 2, baseline);
    }
    void Left(Canvas& c, int x, int baseline, const std::string& text, int points, uint32_t colour,
              bool bold) {
        if (!ready) return;
        SetTextTarget(c.pixels.data(), c.width, c.height);
        Style(points, colour, bold);
        Write(text.c_str(), x, baseline);
    }
};

constexpr uint32_t kInk = 0xF0E6D2;
constexpr uint32_t kAccent = 0xFFB040;
constexpr uint32_t kDeep = 0x0E1A24;
constexpr uint32_t kSea = 0x1F4A5A;

std::vector<unsigned char> Jpeg(const Canvas& c) {
    std::vector<unsigned char> bytes;
    EncodeJPEG(c.pixels.data(), c.width, c.height, 90, &bytes);
    return bytes;
}

std::vector<unsigned char> Bmp(const Canvas& c) {
    std::vector<unsigned char> bytes;
    EncodeBMP(c.pixels.data(), c.width, c.height, &bytes);
    return bytes;
}

// The bottom strips keep a dark well for the clock at the place vork.cfg gives it.
constexpr int kClockX = 596, kClockY = 434;
// The cell of one digit: five columns of dots with an empty one on either side, and eleven rows.
constexpr int kDigitW = 7, kDigitH = 11;

void ClockWell(Canvas& strip) {
    // The clock position is given for the whole screen, but the strip starts at row 400, so screen
    // row 434 is row 34 here. The well covers x 588 to 635 and y 28 to 50: four digits, 4 more
    // pixels and a margin around them.
    const int y = kClockY - 400;
    Fill(strip, kClockX - 8, y - 6, kClockX + 4 * kDigitW + 4 + 8, y + kDigitH + 6, 0x000000, 0.7f);
}

Canvas Strip(bool viewer) {
    Canvas c(640, 80);
    // The background overwrites every pixel, so it must come before the line, the title panel and
    // the clock well, which are blended over it.
    Backdrop(c, 0x183440, kDeep, 7);
    Fill(c, 0, 0, 640, 2, kAccent, 0.8f);
    if (viewer) Fill(c, 170, 28, 480, 76, 0x000000, 0.45f);  // under the article titles
    ClockWell(c);
    return c;
}

// Digits 0 to 9 on a 5 x 7 grid, one row a byte (bit 4 is the leftmost column).
const uint8_t kDigitRows[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};

// Black adds nothing when the reader adds the digits to the screen.
Canvas ClockDigits() {
    Canvas c(10 * kDigitW, kDigitH, 0);
    for (int d = 0; d < 10; ++d)
        for (int r = 0; r < 7; ++r)
            for (int col = 0; col < 5; ++col)
                if (kDigitRows[d][r] >> (4 - col) & 1) {
                    // Each dot is a pixel with a dimmer one below it: taller digits, 5 x 9 and a shadow row.
                    int x = d * kDigitW + 1 + col, y = 1 + r + r / 3;
                    // Grid rows 0 to 6 land on pixel rows 1, 2, 3, 5, 6, 7 and 9, since r / 3 adds
                    // a gap after every third row.
                    c.At(x, y) = kAccent;
                    // Fills the gaps at rows 4 and 8 with a dimmer copy of the dot above, so that
                    // upright strokes stay joined.
                    if (y + 1 < kDigitH && r % 3 == 2) c.At(x, y + 1) = Mix(0, kAccent, 0.6f);
                }
    return c;
}

// A bubble on magenta, which the hidden mode leaves out.
Canvas Sprite(int size, uint32_t colour) {
    // Pixels outside the circle keep this exact magenta. The sprites are therefore saved as BMP,
    // since JPEG compression would alter the colour.
    Canvas c(size, size, 0xFF00FF);
    const float r = float(size) / 2 - 1, mid = float(size - 1) / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(float(x) - mid, float(y) - mid);
            if (d > r) continue;
            // The highlight is centred up and to the left of the middle. Squaring it below keeps
            // it small, while the bubble's own colour darkens to half at the rim.
            float shine = std::max(0.0f, 1.0f - std::hypot(float(x) - mid * 0.6f, float(y) - mid * 0.6f) / r);
            c.At(x, y) = Mix(Mix(colour, 0x000000, d / r * 0.5f), 0xFFFFFF, shine * shine);
        }
    return c;
}

}  // namespace

std::vector<NewFile> NewIssuePictures(const std::string& title) {
    // One object serves all the pictures, and the text engine stops when the function returns.
    // Without the fonts, the same files are still made.
    Lettering text;
    std::vector<NewFile> files;

    Canvas full(640, 480);
    Backdrop(full, kSea, kDeep);
    // The frame keeps to rows 22 to 395, clear of a top bar 20 pixels high and of the strips that
    // start at row 400.
    Frame(full, 12, 22, 628, 396, Mix(kSea, 0xFFFFFF, 0.25f));
    files.emplace_back("_full.jpg", Jpeg(full));

    Canvas help1 = Strip(false);
    text.Left(help1, 20, 32, title, 10, kInk, true);
    text.Left(help1, 20, 52, "Up, Down and Enter choose a topic - Escape leaves", 8, kInk, false);
    files.emplace_back("_help1.jpg", Jpeg(help1));

    Canvas help2 = Strip(true);
    text.Left(help2, 20, 40, "Left / Right: pages", 8, kInk, false);
    text.Left(help2, 20, 55, "Up / Down: articles", 8, kInk, false);
    text.Left(help2, 20, 70, "Escape: the menu", 8, kInk, false);
    files.emplace_back("_help2.jpg", Jpeg(help2));

    Canvas topbar(640, 20);
    Backdrop(topbar, 0x24505E, 0x142A34, 3);
    Fill(topbar, 0, 19, 640, 20, kAccent, 0.8f);
    files.emplace_back("_topbar.jpg", Jpeg(topbar));

    Canvas help(640, 480);
    Backdrop(help, 0x102028, 0x05080C);
    Frame(help, 120, 110, 520, 370, kAccent);
    text.Centred(help, 150, "Keys", 16, kAccent, true);
    const char* const keys[] = {"Left, Right, Page Up, Page Down: turn the page",
                                "Up, Down: the previous or next article",
                                "Home, End: the first or last page",
                                "1 to 8: music tracks    P: the volume",
                                "S: save the article    F12: a screenshot",
                                "Escape or a right click: back to the menu"};
    int baseline = 190;
    for (const char* line : keys) {
        text.Centred(help, baseline, line, 10, kInk, false);
        baseline += 26;
    }
    files.emplace_back("_help_ov.jpg", Jpeg(help));

    Canvas splash(400, 200);
    Backdrop(splash, kSea, kDeep, 11);
    Frame(splash, 0, 0, 400, 200, kAccent);
    text.Centred(splash, 92, title, 16, kInk, true);
    text.Centred(splash, 130, "loading...", 9, kAccent, false);
    files.emplace_back("splash.jpg", Jpeg(splash));

    Canvas titlePic(640, 480);
    Backdrop(titlePic, 0x2A5868, 0x08121A);
    // Six flattened rings with radii from 60 to 230, each drawn in 720 half-degree steps. On the
    // small rings several steps hit the same pixel and brighten it again, while on the largest the
    // steps leave gaps, so the rings fade outwards. The title is written afterwards and stays on
    // top.
    for (int ring = 0; ring < 6; ++ring) {
        int r = 60 + ring * 34;
        for (int a = 0; a < 720; ++a) {
            float angle = float(a) * 3.14159265f / 360.0f;
            int x = 320 + int(std::lround(std::cos(angle) * float(r)));
            int y = 250 + int(std::lround(std::sin(angle) * float(r) * 0.45f));
            if (x >= 0 && x < 640 && y >= 0 && y < 480)
                titlePic.At(x, y) = Mix(titlePic.At(x, y), kAccent, 0.5f);
        }
    }
    text.Centred(titlePic, 236, title, 28, kInk, true);
    text.Centred(titlePic, 420, "press any key", 10, kAccent, false);
    files.emplace_back("title.jpg", Jpeg(titlePic));

    files.emplace_back("_clkfont.bmp", Bmp(ClockDigits()));
    const std::pair<const char*, uint32_t> sprites[] = {{"bubbletier1.bmp", 0x40A0FF},
                                                        {"bubbletier2.bmp", 0xFF6060},
                                                        {"bobble1.bmp", 0x60E080},
                                                        {"bobble2.bmp", kAccent}};
    // The sprites come out 20, 24, 28 and 32 pixels square, in the order of the list.
    int size = 20;
    for (const auto& [name, colour] : sprites) {
        files.emplace_back(name, Bmp(Sprite(size, colour)));
        size += 4;
    }
    return files;
}

namespace {

// An 8-bit mono PCM WAV file at 22050 Hz of the samples (-1 .. 1).
std::vector<unsigned char> Wav(const std::vector<float>& samples) {
    const uint32_t rate = 22050, n = uint32_t(samples.size());
    std::vector<unsigned char> b;
    b.reserve(44 + n + 1);
    // WAV numbers are little-endian, so the lowest byte goes first whatever the machine's own
    // order is.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back((unsigned char)(v >> (8 * i)));
    };
    auto u16 = [&](uint32_t v) {
        b.push_back((unsigned char)(v & 255));
        b.push_back((unsigned char)(v >> 8 & 255));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(t[i]));
    };
    tag("RIFF");
    // Counts everything after this field: 36 header bytes, the samples and the padding byte. Three
    // samples give 36 + 3 + 1 = 40, while the data chunk below still states 3.
    u32(36 + n + (n & 1));
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    // Bytes per second, equal to the sample rate because a mono 8-bit sample takes one byte.
    u32(rate);
    u16(1);
    u16(8);
    tag("data");
    u32(n);
    // 8-bit WAV samples are unsigned with silence at 128, so -1 becomes 8 and 1 becomes 248.
    for (float s : samples)
        b.push_back((unsigned char)std::clamp(int(std::lround(128.0f + s * 120.0f)), 0, 255));
    // RIFF chunks are padded to an even length, here with a byte of silence.
    if (n & 1) b.push_back(128);
    return b;
}

// A tone gliding from one frequency to another, with a quick attack and a fading tail.
std::vector<float> Glide(float from, float to, float seconds, float brightness) {
    const int n = int(seconds * 22050.0f);
    std::vector<float> s(size_t(n), 0.0f);
    float phase = 0.0f;
    for (int i = 0; i < n; ++i) {
        float t = float(i) / float(n);
        // Adds up the phase in cycles from sample to sample, which keeps the wave continuous while
        // its frequency changes.
        phase += (from + (to - from) * t) / 22050.0f;
        float wave = std::sin(phase * 6.2831853f) + brightness * std::sin(phase * 2.0f * 6.2831853f);
        // Rises over the first 80 samples and falls towards zero at the end, so the sound neither
        // starts nor stops with a click.
        float envelope = std::min(1.0f, float(i) / 80.0f) * (1.0f - t) * (1.0f - t);
        // Dividing by 1 + brightness makes up for the added overtone and holds the result within
        // 0.7 either way.
        s[size_t(i)] = 0.7f * wave / (1.0f + brightness) * envelope;
    }
    return s;
}

}  // namespace

std::vector<NewFile> NewIssueSounds() {
    return {{"article.wav", Wav(Glide(440.0f, 880.0f, 0.14f, 0.3f))},
            {"page.wav", Wav(Glide(1200.0f, 900.0f, 0.06f, 0.6f))},
            {"back.wav", Wav(Glide(660.0f, 330.0f, 0.16f, 0.3f))}};
}

namespace {

// ProTracker periods of the octave from C-2 (C, C#, D, ... B), and an octave down.
const int kPeriods[12] = {428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226};

// A period is the inverse of pitch, so an octave down doubles it and an octave up halves it: note
// 9 gives 508, note 21 gives 254, and note 28 gives 339 / 2 = 169. The results hold for notes 0 to
// 35, and callers keep negative notes out.
int Period(int note) {  // note 0 = C-1 ... 23 = B-2, 24 = C-3
    int octave = note / 12, step = note % 12;
    return octave == 0 ? kPeriods[step] * 2 : octave == 1 ? kPeriods[step] : kPeriods[step] / 2;
}

// The defaults describe an empty cell, which PutCell writes as four zero bytes.
struct Cell {
    int sample = 0, note = -1, effect = 0, param = 0;
};

void PutCell(std::vector<unsigned char>& b, const Cell& c) {
    int period = c.note < 0 ? 0 : Period(c.note);
    // The sample number is split over the first and third bytes, and the period's top four bits
    // share the first. Sample 2 with note 9, period 508 or 0x1FC, becomes 01 FC 20 00.
    b.push_back((unsigned char)((c.sample & 0xF0) | (period >> 8 & 0x0F)));
    b.push_back((unsigned char)(period & 0xFF));
    b.push_back((unsigned char)((c.sample & 0x0F) << 4 | (c.effect & 0x0F)));
    b.push_back((unsigned char)c.param);
}

// One looped cycle of a waveform, signed 8-bit.
std::vector<signed char> Cycle(int length, float (*shape)(float)) {
    // The shape receives 0 up to just below 1 and should return about -1 to 1, so that the scaled
    // value fits a signed byte. The length must be even, because the module counts samples in
    // pairs of bytes.
    std::vector<signed char> s(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        s[size_t(i)] = (signed char)std::lround(shape(float(i) / float(length)) * 100.0f);
    return s;
}

}  // namespace

// The parts of a module have no offsets in the file and are found by their fixed sizes, so the
// order of writing is the format: 1084 bytes of header, three patterns of 1024 bytes, then 160
// bytes of sample data.
std::vector<unsigned char> NewIssueModule(const std::string& title) {
    struct Sample {
        const char* name;
        std::vector<signed char> data;
        int volume;
    };
    std::vector<Sample> samples = {
        {"soft lead",
         Cycle(32, [](float t) { return std::sin(t * 6.2831853f) * 0.8f + std::sin(t * 12.566f) * 0.2f; }),
         40},
        {"bass", Cycle(64, [](float t) { return t < 0.5f ? 0.9f : -0.9f; }), 36},
        {"pad", Cycle(64, [](float t) { return 1.0f - 2.0f * t; }), 20},
    };
    std::vector<unsigned char> b;
    std::string name = title.substr(0, 20);
    // The name field takes exactly 20 bytes, padded with zeros.
    name.resize(20, '\0');
    b.insert(b.end(), name.begin(), name.end());
    // All 31 sample records are written, the unused ones with length and volume 0, because the
    // format has room for exactly that many.
    for (int i = 0; i < 31; ++i) {
        std::string sampleName(22, '\0');
        int words = 0, volume = 0;
        if (i < int(samples.size())) {
            sampleName.replace(0, std::string(samples[size_t(i)].name).size(), samples[size_t(i)].name);
            words = int(samples[size_t(i)].data.size() / 2);
            volume = samples[size_t(i)].volume;
        }
        b.insert(b.end(), sampleName.begin(), sampleName.end());
        // Lengths are big-endian and count 16-bit words, so the 64-byte bass is stored as 32.
        b.push_back((unsigned char)(words >> 8));
        b.push_back((unsigned char)(words & 255));
        b.push_back(0);  // finetune
        b.push_back((unsigned char)volume);
        b.push_back(0);  // the loop: the whole sample
        b.push_back(0);
        // The loop length covers the whole sample, and is 1 for an empty record, as is usual in
        // this format.
        b.push_back((unsigned char)((words ? words : 1) >> 8));
        b.push_back((unsigned char)((words ? words : 1) & 255));
    }
    // Players take the number of stored patterns from the highest entry, so 2 here has to agree
    // with the three patterns written below.
    const int orders[] = {0, 1, 0, 2};
    b.push_back(4);    // song length
    b.push_back(127);  // restart, as ProTracker writes it
    for (int i = 0; i < 128; ++i) b.push_back((unsigned char)(i < 4 ? orders[i] : 0));
    b.insert(b.end(), {'M', '.', 'K', '.'});

    // Three patterns over one chord progression: Am, F, C, G; the lead changes.
    const int roots[4] = {9, 5, 0, 7};    // A, F, C, G in the lower octave
    const int third[4] = {12, 9, 4, 11};  // the chord's third or fifth above
    const int melody[3][16] = {{21, -1, 24, -1, 26, 24, 21, -1, 17, -1, 19, 21, 24, -1, 19, -1},
                               {16, 17, 19, 21, 24, -1, 21, 19, 17, -1, 16, -1, 14, 16, 19, -1},
                               {21, 24, 28, 24, 21, 19, 17, 19, 24, -1, 23, -1, 19, -1, -1, -1}};
    for (int pattern = 0; pattern < 3; ++pattern) {
        for (int row = 0; row < 64; ++row) {
            const int bar = row / 16, step = row % 16;
            // A row holds one cell for each of the four channels, so all four are written even
            // when they are empty.
            Cell lead, bass, pad, beat;
            // In the last bar the lead sounds two semitones lower to suit the G chord: note 21, an
            // A, becomes 19, a G.
            if (step % 2 == 0 && melody[pattern][step] >= 0)
                lead = {1, melody[pattern][step] + (bar == 3 ? -2 : 0), 0, 0};
            if (step % 4 == 0) bass = {2, roots[bar], 0, 0};
            // Struck once a bar. The sample is looped, so it sounds on until the next one.
            if (step == 0) pad = {3, third[bar] + 12, 0, 0};
            // Effect F with a value below 32 sets the ticks per row, here 5 instead of the usual
            // 6. The cell has neither note nor sample, so the channel stays silent.
            if (row == 0) beat = {0, -1, 0xF, 5};  // a little faster than ProTracker's default
            PutCell(b, lead);
            PutCell(b, bass);
            PutCell(b, pad);
            PutCell(b, beat);
        }
    }
    // The sample data follows in the order of the records above, with nothing in between.
    for (const Sample& s : samples) b.insert(b.end(), s.data.begin(), s.data.end());
    return b;
}

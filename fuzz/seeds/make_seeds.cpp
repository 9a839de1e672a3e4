// Writes the seed corpora of the fuzz targets with the tests' own fixture writers:
//   make_fuzz_seeds OUTPUT_DIR      (normally fuzz/corpus)
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../tests/audio/audio_fixtures.h"
#include "../scene_env.h"
#include "data/lzrw3.h"
#include "data_fixtures.h"
#include "scene/tds_writer.h"

namespace fs = std::filesystem;

namespace {

// Set once by main, as an absolute path, before any seeding function runs; Seed joins it with the
// target's folder name, so a later change of working folder does not move the output.
fs::path g_out;

void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
    WriteDiskFile(g_out / target / name, bytes);
}

Bytes Text(const char* text) {
    return ToBytes(text);
}

// Serves as seed for the "aua" target and also as compressible payload for the "lzrw3" and
// "container" seeds, so editing it changes all three corpora.
const char* kArticle =
    "<font verdana><size 12><b>Vork</b> reads <i>diskmags</i>.<br>\n"
    "<center>Centred <ul>text</ul></center><br><link http://example.org>a link</link>\n"
    "<tab 40><ctab 200>tabs<newpage>second page &lt; &gt;";

// A 24-bit bottom-up BMP, rows padded to four bytes.
Bytes Bmp(int w, int h) {
    // Rounds the row up to a multiple of four: a width of 1 gives 3 bytes, stored as 4; 2 gives 6,
    // stored as 8; 4 gives 12 and needs no padding.
    int row = (w * 3 + 3) & ~3;
    Bytes b(54 + row * h, 0);
    // Most of these offsets (2, 10, 14, 18, 22) are not multiples of four, hence memcpy and not a
    // pointer cast. It stores the host's byte order, which matches the format's on little-endian
    // machines.
    auto put = [&](int at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    b[0] = 'B', b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size()));
    // The pixels start after the 14-byte file header and the 40-byte info header, so a 4x3 picture
    // takes 54 + 3 * 12 = 90 bytes.
    put(10, 54);
    put(14, 40);
    put(18, w);
    put(22, h);
    // One plane, 24 bits per pixel; the high bytes of both 16-bit fields are already zero from the
    // constructor.
    b[26] = 1, b[28] = 24;
    // Only the w * 3 colour bytes of a row are filled; the padding keeps its zeros.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x) b[54 + y * row + x] = static_cast<unsigned char>(x * 7 + y * 13);
    return b;
}

void DataSeeds() {
    Bytes text = Text(kArticle);
    Bytes mixed;
    for (int i = 0; i < 3000; ++i) mixed.push_back(static_cast<unsigned char>((i * i) >> 3));

    for (const Bytes* src : {&text, &mixed}) {
        Bytes packed;
        Lzrw3Compress(src->data(), static_cast<int>(src->size()), &packed);
        // The lzrw3 target reads the first four bytes as the unpacked length, modulo 1 << 20. Both
        // sources are far shorter than that, so the length arrives unchanged, 3000 for the mixed
        // bytes.
        uint32_t size = static_cast<uint32_t>(src->size());
        Bytes seed(4);
        std::memcpy(seed.data(), &size, 4);
        seed.insert(seed.end(), packed.begin(), packed.end());
        Seed("lzrw3", src == &text ? "text.bin" : "mixed.bin", seed);
    }

    // The containers and archives below are written and read back by bare names in this temporary
    // folder; only the Seed copies reach the corpus.
    ScopedWorkDir work;
    WriteContainer("c.dat", {{"vork.cfg", Text("topic a Alpha\n"), 3},
                             {"data\\pic.bmp", Bmp(4, 3), 0},
                             {"article.aua", text, 3}});
    Seed("container", "three_entries.dat", ReadDiskFile("c.dat"));
    WriteContainer("e.dat", {});
    Seed("container", "empty.dat", ReadDiskFile("e.dat"));

    WriteRar("a.rar", {{"vork.cfg", Text("topic a Alpha\n")}, {"data\\pic.bmp", Bmp(2, 2)}});
    Seed("archive", "two_entries.rar", ReadDiskFile("a.rar"));
    WriteRar("s.rar", {{"one.txt", Text("one")}}, true);
    Seed("archive", "solid.rar", ReadDiskFile("s.rar"));

    Seed("bmp", "4x3.bmp", Bmp(4, 3));
    Seed("bmp", "1x1.bmp", Bmp(1, 1));

    Seed("config", "vork.cfg",
         Text("!music file1 a.mod\n!music title1 First\n!music reverb1 on\n!music reverb1mix -6\n"
              "!music reverb1time 1500\n!music duration 1\n!splash file splash.jpg\n!splash pause 0\n"
              "!menu menucolor 0x14283C\n!outro back NONE\n!outro speed 0\n!outro 3ds scene.3ds\n"
              "topic news News\nnews a.aua First~one\nnews b.txt Second~two\n!aua overflmsg true"));
    Seed("config", "no_line_end.cfg", Text("topic t T\nt x.aua X"));

    // Keys and values alternate, each ended by a zero byte; the + 1 copies that zero too, so
    // "@material" and "vork" take 10 + 5 bytes.
    Bytes key;
    for (const char* s : {"@material", "vork", "@count", "0x10", "@scale", "2.5"})
        key.insert(key.end(), s, s + std::strlen(s) + 1);
    Seed("keyfile", "keys.3vs", key);
}

// Puts a selector byte before the payload. The textscreen target takes an odd first byte as "the
// rest is a font" and an even one as "the rest is pages".
Bytes Prefixed(unsigned char first, const Bytes& rest) {
    Bytes b(rest.size() + 1);
    b[0] = first;
    std::copy(rest.begin(), rest.end(), b.begin() + 1);
    return b;
}

void TextSeeds() {
    Seed("aua", "article.aua", Text(kArticle));
    Seed("aua", "pictures.aua",
         Text("<image p.bmp><imagetrans p.bmp> beside <imagexy p.bmp 300 40><imagexytrans p.bmp 10 200>"
              "<aj>justified words, many of them, running past the line's end so that the line breaks "
              "<right>right<left>left<char 65><color 0xFF00FF>colour<size 30>big<br><rem note>"
              "<font cour><bold on><italic on>mono<italic off><bold off><link mailto:a@b.c>mail</link>"));
    // 2000 cells of two bytes, 4000 in all: a printable character from 32 to 126, then a byte that
    // steps by 7 and wraps at 256.
    Bytes page;
    for (int i = 0; i < 2000; ++i) {
        page.push_back(static_cast<unsigned char>(32 + i % 95));
        page.push_back(static_cast<unsigned char>(i * 7));
    }
    Bytes twoPages = page;
    twoPages.insert(twoPages.end(), page.begin(), page.end());
    Seed("textscreen", "one_page.bin", Prefixed(0, page));
    Seed("textscreen", "two_pages.bin", Prefixed(0, twoPages));
    // Same layout as the target's own valid font: eight header bytes, then the glyph rows. In a
    // replay, which sorts its files, font.bin comes before one_page.bin and two_pages.bin, and
    // only the first input of a process may be a font.
    Bytes font(8, 'H');
    for (int i = 0; i < 256 * 14; ++i) font.push_back(static_cast<unsigned char>(i * 5));
    Seed("textscreen", "font.bin", Prefixed(1, font));
}

void SceneSeeds() {
    std::vector<uint8_t> scene = fuzzio::FixedSceneFile();
    Seed("3ds", "fixed_scene.3ds", Bytes(scene.begin(), scene.end()));
    // The description of the fixed scene: material 0 is the reader's default one.
    Bytes key;
    // Writes "@key", a zero, the value and another zero. An empty value still gets its zero, so
    // keys and values stay paired.
    auto put = [&](const std::string& k, const std::string& v) {
        std::string at = "@" + k;
        key.insert(key.end(), at.begin(), at.end());
        key.push_back(0);
        key.insert(key.end(), v.begin(), v.end());
        key.push_back(0);
    };
    // Three materials, because the reader's default one precedes the two in the scene file; the
    // three objects are its meshes.
    put("n_mat", "3");
    put("n_obj", "3");
    put("scale", "0");
    const char* names[] = {"default", "vork", "glass"};
    // The index varies the settings: transtype runs 0, 1, 2, only material 2 has use_2nd set, and
    // only material 1 has use_mapping set. A full key reads like "@mat1tex2blur".
    for (int i = 0; i < 3; ++i) {
        std::string m = "mat" + std::to_string(i);
        put(m + "name", names[i]);
        put(m + "transtype", std::to_string(i));
        put(m + "wire", "0");
        put(m + "use_2nd", i == 2 ? "1" : "0");
        for (int t = 1; t <= 2; ++t) {
            std::string k = m + "tex" + std::to_string(t);
            put(k + "texmode", "1");
            put(k + "bitmapname", "");
            put(k + "blur", "0.5");
            put(k + "base_clr", "0x808080");
            put(k + "spec_clr", "0xFFFFFF");
            put(k + "spec", "4");
            put(k + "diff_clr", "0x102030");
            put(k + "diff", "2");
            put(k + "l_x", "-0.1");
            put(k + "l_y", "-0.3");
            put(k + "use_mapping", std::to_string(i & 1));
        }
    }
    // Object 2 alone is a sprite, and flags take the values 1, 2 and 3.
    for (int o = 0; o < 3; ++o) {
        std::string k = "obj" + std::to_string(o);
        put(k + "visible", "1");
        put(k + "sprite", o == 2 ? "1" : "0");
        put(k + "sprite_w", "8.5");
        put(k + "sprite_h", "4");
        put(k + "sprite_vtx", "0");
        put(k + "flags", std::to_string(o + 1));
    }
    Seed("3vs", "fixed_scene.3vs", key);
}

void AudioSeeds() {
    using namespace audio_fixtures;
    // The generator is a sawtooth that climbs from -1 to 0.95 over 40 steps and starts again.
    Seed("audio", "sample8.wav",
         Prefixed(0, MakeWav(8, 1, 11025, 400, [](int f, int) { return (f % 40) / 20.0 - 1; })));
    Seed("audio", "sample16.wav",
         Prefixed(0, MakeWav(16, 2, 22050, 300, [](int f, int c) { return c ? 0.3 : (f % 10) / 10.0; })));
    Seed("audio", "module.mod", Prefixed(1, MakeTestMod()));
    // 1 | 8 is 9: the module selector of the line above with one more bit set.
    Seed("audio", "module_reverb.mod", Prefixed(1 | 8, MakeTestMod()));
    Bytes mp3 = MakeMp3(0.3, 440, 22050);
    // MakeMp3 may return nothing; the corpus then simply has no MP3 seed, and the run still
    // succeeds.
    if (!mp3.empty()) Seed("audio", "stream.mp3", Prefixed(2, mp3));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds OUTPUT_DIR\n");
        return 2;
    }
    // Must come before the seeding calls, which all write below g_out and may run while another
    // folder is the working one.
    g_out = fs::absolute(argv[1]);
    DataSeeds();
    TextSeeds();
    SceneSeeds();
    AudioSeeds();
    std::printf("seeds written to %s\n", g_out.string().c_str());
    return 0;
}

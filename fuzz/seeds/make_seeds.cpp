// Writes the seed corpora of the fuzz targets with the tests' own fixture writers:
//   make_fuzz_seeds OUTPUT_DIR      (normally fuzz/corpus)
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/lzrw3.h"
#include "data_fixtures.h"

namespace fs = std::filesystem;

namespace {

fs::path g_out;

void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
    WriteDiskFile(g_out / target / name, bytes);
}

Bytes Text(const char* text) { return ToBytes(text); }

const char* kArticle =
    "<font verdana><size 12><b>Vork</b> reads <i>diskmags</i>.<br>\n"
    "<center>Centred <ul>text</ul></center><br><link http://example.org>a link</link>\n"
    "<tab 40><ctab 200>tabs<newpage>second page &lt; &gt;";

// A 24-bit bottom-up BMP, rows padded to four bytes.
Bytes Bmp(int w, int h) {
    int row = (w * 3 + 3) & ~3;
    Bytes b(54 + row * h, 0);
    auto put = [&](int at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    b[0] = 'B', b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size()));
    put(10, 54);
    put(14, 40);
    put(18, w);
    put(22, h);
    b[26] = 1, b[28] = 24;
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
        uint32_t size = static_cast<uint32_t>(src->size());
        Bytes seed(4);
        std::memcpy(seed.data(), &size, 4);
        seed.insert(seed.end(), packed.begin(), packed.end());
        Seed("lzrw3", src == &text ? "text.bin" : "mixed.bin", seed);
    }

    ScopedWorkDir work;
    WriteContainer("c.dat", {{"vork.cfg", Text("topic a Alpha\n"), 3}, {"data\\pic.bmp", Bmp(4, 3), 0},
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

    Bytes key;
    for (const char* s : {"@material", "vork", "@count", "0x10", "@scale", "2.5"})
        key.insert(key.end(), s, s + std::strlen(s) + 1);
    Seed("keyfile", "keys.3vs", key);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds OUTPUT_DIR\n");
        return 2;
    }
    g_out = fs::absolute(argv[1]);
    DataSeeds();
    std::printf("seeds written to %s\n", g_out.c_str());
    return 0;
}

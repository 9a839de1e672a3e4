/*
 * Pins down the LZRW3 coding with hand-made blocks, round trips and damaged input, then reads CR
 * containers that WriteContainer puts on disk. A container is opened with CrProbe, which keeps it
 * as shared state; CrFind turns a name into an index and CrRead expands that entry into a buffer.
 * CrFind and CrRead therefore need a successful CrProbe first, and CrCloseContainer ends their
 * use.
 */
#include "data/cr_container.h"

#include <gtest/gtest.h>

#include <random>

#include "data/lzrw3.h"
#include "data/vfile.h"
#include "data_fixtures.h"

namespace {

// Maps three bytes to one of 4096 table slots, the 12 bits that a copy item can carry as its
// index. The casts matter because a plain char may be negative and would spoil the high bits of x.
unsigned Hash3(const char* p) {
    unsigned x = (static_cast<unsigned char>(p[0]) << 8) ^ (static_cast<unsigned char>(p[1]) << 4) ^
                 static_cast<unsigned char>(p[2]);
    return ((40543u * x) >> 4) & 0xFFF;
}

// Puts a header of four zero bytes before the items. A first byte of 0 marks compressed data,
// where a 1 would mark a plain copy.
Bytes Block(std::initializer_list<unsigned> items) {
    Bytes b = {0, 0, 0, 0};
    for (unsigned v : items) b.push_back(static_cast<unsigned char>(v));
    return b;
}

// Expands a block and returns its text, or an empty string with *ok at 0 when the expander
// refuses. A successful buffer is 128 bytes longer than the text, so only its first unpacked bytes
// are returned.
std::string Expand(const Bytes& block, int unpacked, int* ok) {
    ByteBuffer out;
    *ok = Lzrw3Expand(block.data(), static_cast<int>(block.size()), unpacked, &out);
    if (!*ok) return {};
    EXPECT_EQ(out.size(), static_cast<size_t>(unpacked) + 128);
    return std::string(out.begin(), out.begin() + unpacked);
}

TEST(Lzrw3, FirstCopyComesFromTheStartString) {
    // Control word 0b1: one copy item, index 0x123, length 5.
    int ok = 0;
    // The item bytes 12 23 split into the index, made of the high nibble 1 and the byte 23, and
    // the low nibble 2, to which 3 is added for a length of 5. Low nibbles 0 to 15 thus give
    // lengths 3 to 18.
    EXPECT_EQ(Expand(Block({0x01, 0x00, 0x12, 0x23}), 5, &ok), "12345");
    EXPECT_EQ(ok, 1);
    // Length 18 reads the whole start string.
    EXPECT_EQ(Expand(Block({0x01, 0x00, 0x0F, 0x00}), 18, &ok), "123456789012345678");
}

TEST(Lzrw3, LiteralsFeedTheHashTableAsTheyArrive) {
    // Four literals "abcd": the third one enters "abc"; then a copy of "abc" by its hash.
    unsigned h = Hash3("abc");
    int ok = 0;
    // Control bits are used from the lowest up, so 0x10 means four literals and then a copy. The
    // low nibble of the copy's first byte is 0, which gives the shortest length, 3.
    EXPECT_EQ(Expand(Block({0x10, 0x00, 'a', 'b', 'c', 'd', (h >> 8) << 4, h & 0xFF}), 7, &ok), "abcdabc");
    EXPECT_EQ(ok, 1);
}

TEST(Lzrw3, PendingLiteralsEnterTheTableAtTheNextCopy) {
    // "xy", a copy from the start string ("123"): the two pending literals are hashed
    // over the copied bytes ("xy1", "y12"), and the copy's own slot names its start.
    unsigned h1 = Hash3("xy1");
    unsigned h2 = Hash3("y12");
    int ok = 0;
    // 0x3C is 111100 in binary: two literals, then four copies of three bytes each, 14 bytes in
    // all. The copies yield "123", "xy1", "y12" and again "123" through slot 7.
    EXPECT_EQ(Expand(Block({0x3C, 0x00, 'x', 'y', 0x00, 0x07, (h1 >> 8) << 4, h1 & 0xFF, (h2 >> 8) << 4,
                            h2 & 0xFF, 0x00, 0x07}),
                     14, &ok),
              "xy123xy1y12123");
    EXPECT_EQ(ok, 1);
}

TEST(Lzrw3, CopyFlagBlockIsTheFileItself) {
    Bytes block = {1, 0, 0, 0, 'r', 'a', 'w'};
    int ok = 0;
    EXPECT_EQ(Expand(block, 3, &ok), "raw");
    EXPECT_EQ(ok, 1);
    // Only three bytes follow the header, so a claim of four must fail and not be padded.
    Expand(block, 4, &ok);
    EXPECT_EQ(ok, 0);
}

TEST(Lzrw3, LengthMustMatchExactly) {
    std::string text = "the quick brown fox jumps over the lazy dog, the quick brown fox again";
    Bytes packed;
    Lzrw3Compress(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()),
                  &packed);
    int ok = 0;
    EXPECT_EQ(Expand(packed, static_cast<int>(text.size()), &ok), text);
    EXPECT_EQ(ok, 1);
    // A claim one byte too short fails as well: the expander must not stop early and call the
    // result complete.
    for (int delta : {-1, 1}) {
        Expand(packed, static_cast<int>(text.size()) + delta, &ok);
        EXPECT_EQ(ok, 0) << delta;
    }
}

TEST(Lzrw3, CompressorRoundTripsVariedData) {
    // A fixed seed gives the same data on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    // The first three inputs are the empty one and two that are shorter than the three bytes a
    // hash needs.
    std::vector<Bytes> inputs = {
        {}, {'a'}, {'a', 'b'}, Bytes(1000, 'z'), ToBytes("abcabcabcabcabcabcabc123456789")};
    Bytes text;
    for (int i = 0; i < 3000; ++i) {
        std::string word = "word" + std::to_string(rng() % 50) + (i % 13 ? " " : "\r\n");
        text.insert(text.end(), word.begin(), word.end());
    }
    inputs.push_back(text);
    // Random bytes offer next to nothing to copy, and 70000 of them go past what a 16-bit length
    // or offset can count.
    Bytes noise(70000);
    for (auto& b : noise) b = static_cast<unsigned char>(rng());
    inputs.push_back(noise);
    Bytes mixed;
    // One byte in seven is random and the others hold the same value for 64 places, so short
    // matches and literals alternate.
    for (int i = 0; i < 5000; ++i) mixed.push_back(static_cast<unsigned char>((i % 7 == 0) ? rng() : i / 64));
    inputs.push_back(mixed);
    for (const auto& in : inputs) {
        Bytes packed;
        ByteBuffer out;
        Lzrw3Compress(in.data(), static_cast<int>(in.size()), &packed);
        ASSERT_EQ(
            Lzrw3Expand(packed.data(), static_cast<int>(packed.size()), static_cast<int>(in.size()), &out), 1)
            << in.size();
        // out carries spare bytes at its end, so the comparison runs over the length of the input
        // only.
        EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin())) << in.size();
    }
    Bytes packed;
    Lzrw3Compress(text.data(), static_cast<int>(text.size()), &packed);
    // A compressor that merely stored its input would pass the round trips, so text made of 50
    // words has to shrink below half.
    EXPECT_LT(packed.size(), text.size() / 2);
}

TEST(Lzrw3, DamagedStreamsFailInsideTheirBuffers) {
    std::mt19937 rng(11);
    std::string text(4000, ' ');
    for (auto& c : text) c = "abcdefgh "[rng() % 9];
    Bytes good;
    Lzrw3Compress(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()), &good);
    ByteBuffer out;
    // Cut short anywhere: never the right length.
    for (size_t cut = 0; cut < good.size(); cut += 37) {
        // The first cut leaves nothing at all, not even a header. A refusal must also leave the
        // buffer empty.
        EXPECT_EQ(Lzrw3Expand(good.data(), static_cast<int>(cut), static_cast<int>(text.size()), &out), 0);
        EXPECT_TRUE(out.empty());
    }
    // Random bytes with random claims: success only with exactly the claimed length.
    for (int round = 0; round < 2000; ++round) {
        Bytes noise(4 + rng() % 200);
        for (auto& b : noise) b = static_cast<unsigned char>(rng());
        // A first byte of 0 sends the noise through the decoder and not down the plain copy path.
        noise[0] = 0;
        int claim = static_cast<int>(rng() % 2000);
        if (Lzrw3Expand(noise.data(), static_cast<int>(noise.size()), claim, &out)) {
            EXPECT_EQ(out.size(), static_cast<size_t>(claim) + 128);
        }
    }
    // Three bytes are less than a header, so this fails even though the claim is 0.
    EXPECT_EQ(Lzrw3Expand(good.data(), 3, 0, &out), 0);
    EXPECT_EQ(Lzrw3Expand(good.data(), static_cast<int>(good.size()), 1 << 30, &out), 0);
}

class CrContainer : public ::testing::Test {
  protected:
    ScopedWorkDir dir;
};

TEST_F(CrContainer, ReadsEntriesByTheirMethod) {
    // In the entries -1 stands for the true size. "packed packed packed" has 20 characters, so the
    // claims 19 and 21 each miss it by one.
    WriteContainer("c.dat",
                   {{"stored.txt", ToBytes("stored bytes"), 0, 999999},  // packed size is not used
                    {"Sub\\packed.txt", ToBytes("packed packed packed packed"), 3},
                    {"copyflag.bin", Bytes{1, 0, 0, 0, 'r', 'a', 'w'}, 3, -1, 3, true},
                    {"short.txt", ToBytes("packed packed packed"), 3, -1, 19},
                    {"long.txt", ToBytes("packed packed packed"), 3, -1, 21},
                    {"method5.txt", ToBytes("x"), 5},
                    {"Dup.txt", ToBytes("first")},
                    {"dup.txt", ToBytes("second")}},
                   "crdata00");
    ASSERT_EQ(CrProbe("c.dat"), 1);
    // Unreadable and duplicate entries count too, since the directory is taken as it stands.
    EXPECT_EQ(CrEntryCount(), 8);
    struct {
        const char* name;
        const char* expected;  // null: the open fails
    } cases[] = {
        {"stored.txt", "stored bytes"}, {"SUB/PACKED.TXT", "packed packed packed packed"},
        {"copyflag.bin", "raw"},        {"short.txt", nullptr},
        {"long.txt", nullptr},          {"method5.txt", nullptr},
        {"DUP.TXT", "first"},           {"missing.txt", nullptr},
    };
    for (const auto& c : cases) {
        // Names match without regard to case or to the kind of slash, and the first of two equal
        // names wins.
        int index = CrFind(c.name);
        ByteBuffer out;
        if (!c.expected) {
            // The index is tested first, so CrRead is called only for a name that was found.
            EXPECT_TRUE(index < 0 || CrRead(index, &out) == 0) << c.name;
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_GE(index, 0) << c.name;
        ASSERT_EQ(CrRead(index, &out), 1) << c.name;
        std::string expected = c.expected;
        // CrRead adds one zero byte after the content, so the size is one more than the text.
        ASSERT_EQ(out.size(), expected.size() + 1);
        EXPECT_EQ(std::string(out.begin(), out.end() - 1), expected);
        EXPECT_EQ(out.back(), 0);
    }
    CrCloseContainer();
    EXPECT_EQ(CrFind("stored.txt"), -1);
}

TEST_F(CrContainer, RefusesFilesThatAreNoContainer) {
    WriteDiskFile("nomagic.dat", std::string("CRDATA01") + std::string(8, '\0'));
    WriteDiskFile("short.dat", "CRDATA00");
    // Directory said to lie past the end of the file.
    Bytes bad = ToBytes("CRDATA00");
    // The directory is said to start at 16 with 5 entries, but the file ends at 16.
    for (unsigned v : {16u, 0u, 0u, 0u, 5u, 0u, 0u, 0u}) bad.push_back(static_cast<unsigned char>(v));
    WriteDiskFile("baddir.dat", bad);
    Bytes huge = ToBytes("CRDATA00");
    // The entry count is 0x7FFFFFFF, which overflows an int when multiplied by the 80 bytes of an
    // entry.
    for (unsigned v : {16u, 0u, 0u, 0u, 0xFFu, 0xFFu, 0xFFu, 0x7Fu})
        huge.push_back(static_cast<unsigned char>(v));
    WriteDiskFile("huge.dat", huge);
    for (const char* name : {"missing.dat", "nomagic.dat", "short.dat", "baddir.dat", "huge.dat"}) {
        EXPECT_EQ(CrProbe(name), 0) << name;
        EXPECT_FALSE(CrIsOpen());
    }
}

TEST_F(CrContainer, EntriesPastTheEndOfTheFileFail) {
    WriteContainer("c.dat",
                   {{"a.txt", ToBytes("abc"), 0, -1, 1000}, {"b.txt", ToBytes("abcabcabc"), 3, 5000}});
    // Opening succeeds all the same: false sizes of single entries come to light only when they
    // are read.
    ASSERT_EQ(CrProbe("c.dat"), 1);
    ByteBuffer out;
    EXPECT_EQ(CrRead(CrFind("a.txt"), &out), 0);
    EXPECT_EQ(CrRead(CrFind("b.txt"), &out), 0);
    // -1 is what CrFind returns for an unknown name, so passing it straight on must fail in an
    // orderly way.
    EXPECT_EQ(CrRead(-1, &out), 0);
    EXPECT_EQ(CrRead(99, &out), 0);
}

}  // namespace

// The expander against a plain item-by-item model of the block format, on damaged and
// random blocks: both must accept and refuse the same blocks and yield the same bytes.
// The compressor against a plain greedy model: the same bytes, whatever the data.
#include "data/lzrw3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>

#include "data_fixtures.h"

namespace {

// One item at a time, every bound tested, positions as indices into the start string
// followed by the output.
std::optional<Bytes> ModelExpand(const Bytes& block, int unpacked) {
    // The first 4 bytes are the block's header. A first byte of 1 marks a plain copy, whose length
    // must equal the claim exactly.
    if (block.size() < 4 || unpacked < 0) return std::nullopt;
    const size_t n = block.size();
    if (block[0] == 1) {
        if (n - 4 != static_cast<size_t>(unpacked)) return std::nullopt;
        return Bytes(block.begin() + 4, block.end());
    }
    // A copy item turns 2 bytes into at most 18, so no block yields more than 9 bytes for each
    // byte after the header. With 6 bytes in the block, a claim above 18 is refused at once.
    if (static_cast<int64_t>(unpacked) > static_cast<int64_t>(n - 4) * 9) return std::nullopt;
    // Every table slot begins at position 0, the start of this string. A copy through a slot not
    // yet set therefore reads these digits, and at 18 bytes they cover the longest copy.
    const std::string start = "123456789012345678";
    Bytes all(start.begin(), start.end());
    const size_t base = all.size();
    auto hash = [&](size_t p) {
        uint32_t x = (uint32_t(all[p]) << 8) ^ (uint32_t(all[p + 1]) << 4) ^ all[p + 2];
        return ((40543u * x) >> 4) & 0xFFF;
    };
    std::vector<size_t> table(4096, 0);
    size_t i = 4;
    // The value 1 means that no flags are left. A fetched word gets a marker in bit 16, and after
    // 16 shifts only that marker remains, which calls for the next word.
    uint32_t control = 1;
    int pending = 0;
    while (i < n) {
        if (control == 1) {
            // A single leftover byte cannot hold a control word. Leaving the loop with i short of
            // n makes the final check refuse the block.
            if (n - i < 2) break;
            control = 0x10000u | block[i] | (uint32_t(block[i + 1]) << 8);
            i += 2;
            // A control word with no items after it is accepted if the output is already complete.
            if (i == n) break;
        }
        size_t produced = all.size() - base;
        if (control & 1) {
            if (n - i < 2) return std::nullopt;
            // The high four bits of the first byte and the whole second byte form the index, the
            // low four bits the length less 3: 2F 10 is index 0x210, length 18.
            unsigned index = ((block[i] >> 4) << 8) | block[i + 1];
            unsigned length = (block[i] & 15) + 3;
            i += 2;
            if (produced + length > static_cast<size_t>(unpacked)) return std::nullopt;
            size_t from = table[index], at = all.size();
            // Byte by byte, since the source may run into the output being written: from = at - 3
            // with length 6 repeats the last three bytes twice.
            for (unsigned k = 0; k < length; ++k) all.push_back(all[from + k]);
            // One or two literals may still be missing from the table, because a hash needs three
            // bytes. The copy has now supplied the rest. The slot used is set last, so it wins if
            // a pending position hashes to it as well.
            for (int k = 0; k < pending; ++k) table[hash(at - pending + k)] = at - pending + k;
            pending = 0;
            table[index] = at;
        } else {
            if (produced == static_cast<size_t>(unpacked)) return std::nullopt;
            all.push_back(block[i++]);
            if (++pending == 3) {
                // The third literal completes the hash of the first; the other two stay pending.
                table[hash(all.size() - 3)] = all.size() - 3;
                pending = 2;
            }
        }
        control >>= 1;
    }
    // Input and claimed length must run out together.
    if (i != n || all.size() - base != static_cast<size_t>(unpacked)) return std::nullopt;
    return Bytes(all.begin() + static_cast<std::ptrdiff_t>(base), all.end());
}

// Both sides must agree on the verdict, and on the bytes if they accept. A refusal has to leave
// the output empty. An accepted block comes with 128 extra bytes in the buffer, whose content is
// not compared.
void ExpectSameVerdict(const Bytes& block, int unpacked, const std::string& what) {
    std::optional<Bytes> model = ModelExpand(block, unpacked);
    ByteBuffer out;
    int ok = Lzrw3Expand(block.data(), static_cast<int>(block.size()), unpacked, &out);
    ASSERT_EQ(ok, model ? 1 : 0) << what << " claim " << unpacked;
    if (!ok) {
        EXPECT_TRUE(out.empty()) << what;
        return;
    }
    ASSERT_EQ(out.size(), static_cast<size_t>(unpacked) + 128) << what;
    EXPECT_TRUE(std::equal(model->begin(), model->end(), out.begin())) << what;
}

// Repeated words give matches and the random bytes, about one pick in five, break them up. The
// last word may overshoot, so size is a minimum and callers must use the result's own size.
Bytes Compressible(std::mt19937& rng, size_t size) {
    Bytes b;
    const char* words[] = {"scene ", "demo ", "<b>", "</b>", "music\r\n", "a", "aaaaaaaaaaaaaaaaaaaaaaa"};
    while (b.size() < size) {
        if (rng() % 5 == 0) {
            b.push_back(static_cast<unsigned char>(rng()));
        } else {
            const char* w = words[rng() % 7];
            b.insert(b.end(), w, w + std::strlen(w));
        }
    }
    return b;
}

TEST(Lzrw3Model, DamagedBlocksAreAcceptedAndRefusedAsTheFormatSays) {
    std::mt19937 rng(17);
    for (int round = 0; round < 300; ++round) {
        Bytes data = Compressible(rng, 1 + rng() % 3000);
        Bytes good;
        Lzrw3Compress(data.data(), static_cast<int>(data.size()), &good);
        const int size = static_cast<int>(data.size());
        ExpectSameVerdict(good, size, "intact");
        ASSERT_EQ(ModelExpand(good, size), data);
        // With very short data these claims reach zero or fall below it, so negative lengths are
        // tested too.
        for (int delta : {-1, 1, -17}) ExpectSameVerdict(good, size + delta, "claim off");
        // The cut may leave fewer than 4 bytes or none at all.
        Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(rng() % good.size()));
        ExpectSameVerdict(cut, size, "cut");
        Bytes flipped = good;
        // Leaves the 4 header bytes alone. The value XORed in is never zero, so each step changes
        // a byte.
        for (int k = 0; k < 3; ++k)
            flipped[4 + rng() % (flipped.size() - 4)] ^= static_cast<unsigned char>(1 + rng() % 255);
        ExpectSameVerdict(flipped, size, "flipped");
        Bytes longer = good;
        longer.push_back(static_cast<unsigned char>(rng()));
        ExpectSameVerdict(longer, size, "one byte more");
    }
    for (int round = 0; round < 2000; ++round) {
        Bytes noise(4 + rng() % 300);
        for (auto& b : noise) b = static_cast<unsigned char>(rng());
        // One block in ten is marked as a plain copy. The second claim below is the exact length
        // such a block needs, so those are accepted.
        noise[0] = round % 10 == 0 ? 1 : 0;
        ExpectSameVerdict(noise, static_cast<int>(rng() % 2500), "noise");
        ExpectSameVerdict(noise, static_cast<int>(noise.size()) - 4, "noise, stored length");
    }
}

TEST(Lzrw3Model, FuzzCorpusGetsTheSameVerdict) {
    // The fuzz target's framing: a 4-byte claim, then the block.
    const std::filesystem::path corpus =
        std::filesystem::path(VORK_TEST_DATA_DIR) / "../../fuzz/corpus/lzrw3";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        Bytes bytes = ReadDiskFile(entry.path());
        // Needs the claim and at least the block's own 4-byte header.
        if (bytes.size() < 8) continue;
        uint32_t claim;
        std::memcpy(&claim, bytes.data(), 4);
        // The remainder keeps the claim below 1 MiB, so the cast to int cannot turn it negative.
        ExpectSameVerdict(Bytes(bytes.begin() + 4, bytes.end()), static_cast<int>(claim % (1u << 20)),
                          entry.path().filename().string());
        ++files;
    }
    // Keeps the test from passing on an empty folder without comparing anything.
    EXPECT_GT(files, 0);
}

// One item at a time: the longest match (3 to 18 bytes) at the table's position for the
// hash of the next three bytes, else a literal; the table updated as the expander does.
Bytes ModelCompress(const Bytes& data) {
    const std::string start = "123456789012345678";
    const size_t n = data.size();
    // The start string takes the positions -18 to -1; the table names only its first.
    auto at = [&](std::ptrdiff_t p) { return p < 0 ? static_cast<unsigned char>(start[18 + p]) : data[p]; };
    auto hash = [&](size_t p) {
        uint32_t x = (uint32_t(data[p]) << 8) ^ (uint32_t(data[p + 1]) << 4) ^ data[p + 2];
        return ((40543u * x) >> 4) & 0xFFF;
    };
    std::vector<std::ptrdiff_t> table(4096, -18);
    // A header of zeros: the model has no plain-copy form, so data without matches grows. Sixteen
    // literals take 4 + 2 + 16 = 22 bytes.
    Bytes out(4, 0);
    size_t pos = 0;
    int pending = 0;
    while (pos < n) {
        // The control word goes before its items but is known only after them, so its place is
        // reserved here and filled in after the loop.
        size_t controlAt = out.size();
        out.resize(out.size() + 2);
        unsigned control = 0;
        for (int item = 0; item < 16 && pos < n; ++item) {
            size_t length = 0;
            unsigned index = 0;
            // With fewer than three bytes left there is nothing to hash, and the rest goes out as
            // literals.
            if (n - pos >= 3) {
                index = hash(pos);
                // The match may run past pos into bytes not yet written, which works because the
                // expander copies one byte at a time.
                while (length < std::min<size_t>(18, n - pos) &&
                       at(table[index] + static_cast<std::ptrdiff_t>(length)) == data[pos + length])
                    ++length;
            }
            if (length >= 3) {
                // Index 0xABC with length 10 is written as A7 BC.
                out.push_back(static_cast<unsigned char>(((index >> 8) << 4) | (length - 3)));
                out.push_back(static_cast<unsigned char>(index & 0xFF));
                control |= 1u << item;
                // The match was found before these updates, as the expander also reads its slot
                // first. Another order would let the two tables drift apart, and later copies
                // would read wrong bytes.
                for (int k = pending; k > 0; --k) table[hash(pos - k)] = static_cast<std::ptrdiff_t>(pos - k);
                pending = 0;
                table[index] = static_cast<std::ptrdiff_t>(pos);
                pos += length;
            } else {
                out.push_back(data[pos++]);
                if (++pending == 3) {
                    table[hash(pos - 3)] = static_cast<std::ptrdiff_t>(pos - 3);
                    pending = 2;
                }
            }
        }
        out[controlAt] = static_cast<unsigned char>(control & 0xFF);
        out[controlAt + 1] = static_cast<unsigned char>(control >> 8);
    }
    return out;
}

TEST(Lzrw3Model, CompressorWritesTheModelsBytes) {
    std::mt19937 rng(23);
    // The first input is one copy of 18 from the start string, then "123" copied from position 0.
    // The second is too short to hash, and the third makes copies that overlap their own output.
    std::vector<Bytes> inputs = {ToBytes("123456789012345678123"), ToBytes("ab"), Bytes(5000, 'x')};
    // Around the length where the last group begins to need end tests, and much longer.
    for (size_t size : {3u, 17u, 300u, 311u, 312u, 313u, 330u, 4000u, 150000u}) {
        Bytes noise(size);
        for (auto& b : noise) b = static_cast<unsigned char>(rng());
        inputs.push_back(noise);
        inputs.push_back(Compressible(rng, size));
    }
    // Incompressible stretches between compressible ones, as in a whole issue.
    Bytes mixed = Compressible(rng, 20000);
    for (int i = 0; i < 30000; ++i) mixed.push_back(static_cast<unsigned char>(rng()));
    Bytes tail = Compressible(rng, 20000);
    mixed.insert(mixed.end(), tail.begin(), tail.end());
    inputs.push_back(mixed);
    for (const Bytes& data : inputs) {
        Bytes packed;
        Lzrw3Compress(data.data(), static_cast<int>(data.size()), &packed);
        EXPECT_EQ(packed, ModelCompress(data)) << data.size() << " bytes";
    }
}

TEST(Lzrw3Model, CompressorOutputReadsBackThroughTheModel) {
    std::mt19937 rng(3);
    for (size_t size : {1u, 2u, 3u, 47u, 48u, 49u, 330u, 5000u, 70000u}) {
        Bytes data = Compressible(rng, size);
        Bytes packed;
        Lzrw3Compress(data.data(), static_cast<int>(data.size()), &packed);
        // A block the model refuses gives an empty optional, which compares unequal to the data
        // and so fails too.
        EXPECT_EQ(ModelExpand(packed, static_cast<int>(data.size())), data) << size;
    }
}

}  // namespace

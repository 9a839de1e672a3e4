// Data layer speed: LZRW3 expansion and compression against the build before their tuning
// (kept below as the baseline) and a plain copy of the output, the packer's ratio on
// issue-like data, and decoding a full-screen JPEG.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "data/byte_buffer.h"
#include "data/image.h"
#include "data/image_encode.h"
#include "data/lzrw3.h"
#include "scratch.h"

// The expander and compressor as they were before the tuning, word for word: the yardstick
// of the figures, run in the same process.
namespace baseline {

// Twelve bits of index: four from the first byte of a copy item and eight from the second, so an
// index read from packed data cannot leave the table.
constexpr int kHashSize = 4096;
constexpr int kFlagBytes = 4;
// The low four bits of a copy item hold the length minus 3, so lengths run from 3 to 15 + 3 = 18.
constexpr int kMaxCopy = 18;
// Every table slot points here at first, in the compressor and the expander alike, so a copy item
// may name a slot nothing has written yet. All 18 characters are needed, because a copy from such
// a slot may take the full length.
const unsigned char kStartString[kMaxCopy + 1] = "123456789012345678";

// Needs three readable bytes at p; the mask keeps the result below kHashSize. For "123" x is
// 0x3213 and the index 0x4F0. A change here breaks the format, since both sides must fill the same
// slots.
inline unsigned Hash(const unsigned char* p) {
    uint32_t x = (static_cast<uint32_t>(p[0]) << 8) ^ (static_cast<uint32_t>(p[1]) << 4) ^ p[2];
    return ((40543u * x) >> 4) & 0xFFF;
}

// Returns 1 with the data in the first unpackedSize bytes of out, which is 128 zero bytes longer
// than that, or 0 with out empty. Callers must go by unpackedSize, not by out->size().
int Expand(const unsigned char* packed, int packedSize, int unpackedSize, std::vector<unsigned char>* out) {
    out->clear();
    if (!packed || packedSize < kFlagBytes || unpackedSize < 0) return 0;
    try {
        // First byte 1 marks a stored block: the bytes after the flags are the data itself, so the
        // two sizes have to agree exactly.
        if (packed[0] == 1) {
            if (packedSize - kFlagBytes != unpackedSize) return 0;
            out->assign(static_cast<size_t>(unpackedSize) + 128, 0);
            std::memcpy(out->data(), packed + kFlagBytes, unpackedSize);
            return 1;
        }
        // One copy item (two bytes) yields at most 18 bytes: a longer claim is damage,
        // refused before allocating for it.
        if (static_cast<int64_t>(unpackedSize) > static_cast<int64_t>(packedSize - kFlagBytes) * 9) return 0;
        out->assign(static_cast<size_t>(unpackedSize) + 128, 0);
    } catch (const std::bad_alloc&) {
        // Either assign above may run out of memory; the caller sees the same result as for
        // damaged data.
        out->clear();
        return 0;
    }

    // Everything the loop touches lives in locals, so that the byte stores into the
    // output cannot force reloads of the positions.
    const unsigned char* hash[kHashSize];
    for (auto& h : hash) h = kStartString;
    // Literals written but not yet entered in the table, since a hash needs three bytes. Between
    // items the count is 0, 1 or 2.
    unsigned literals = 0;
    const unsigned char* src = packed + kFlagBytes;
    const unsigned char* const srcEnd = packed + packedSize;
    unsigned char* const base = out->data();
    unsigned char* dst = base;
    unsigned char* const dstEnd = base + unpackedSize;
    // The value 1 means that no items are left in the group, so the first pass of the loop reads a
    // control word.
    uint32_t control = 1;

    auto literal = [&]() {
        *dst++ = *src++;
        // The third literal completes the string that starts at the oldest one. After "abc" the
        // position of "a" is entered, while "b" and "c" keep waiting for the bytes that follow
        // them.
        if (++literals == 3) {
            const unsigned char* p3 = dst - 3;
            hash[Hash(p3)] = p3;
            literals = 2;
        }
    };
    // Expands a two-byte item. For example 0x4F 0xF0 names slot 0x4F0 with length 15 + 3 = 18. The
    // caller has checked that the input holds both bytes and the output has room.
    auto copy = [&]() {
        unsigned b1 = src[0];
        unsigned index = ((b1 >> 4) << 8) | src[1];
        src += 2;
        const unsigned char* from = hash[index];
        unsigned char* start = dst;
        unsigned length = (b1 & 15) + 3;
        // Byte by byte: an overlapping copy repeats what it just wrote.
        for (unsigned i = 0; i < length; ++i) dst[i] = from[i];
        dst += length;
        // Waiting literals can be hashed only now, because their strings run on into the bytes
        // just copied. A copy has at least three bytes, so even the later of two literals has its
        // two followers.
        if (literals > 0) {
            const unsigned char* r = start - literals;
            hash[Hash(r)] = r;
            if (literals == 2) hash[Hash(r + 1)] = r + 1;
            literals = 0;
        }
        // Entered last, so it wins if a waiting literal fell into the same slot. The compressor
        // stores in the same order, and the tables would drift apart if one side changed.
        hash[index] = start;
    };

    while (src != srcEnd) {
        if (control == 1) {
            // One stray byte cannot be a control word. Leaving here with src short of srcEnd makes
            // the final test refuse the block.
            if (srcEnd - src < 2) break;
            // Bit 16 is a marker above the sixteen item bits: after sixteen shifts only it
            // remains, as the value 1, and the next group is read.
            control = 0x10000u | src[0] | (static_cast<uint32_t>(src[1]) << 8);
            src += 2;
            // A whole group with room for its longest items needs no end tests.
            if (srcEnd - src >= 32 && dstEnd - dst >= 16 * kMaxCopy) {
                for (int i = 0; i < 16; ++i) {
                    if (control & 1)
                        copy();
                    else
                        literal();
                    control >>= 1;
                }
                // Sixteen shifts have brought control back to 1, so the next pass starts with a
                // new control word.
                continue;
            }
            // A control word may be the last thing in the input; without this test the item code
            // below would read past the end.
            if (src == srcEnd) break;
        }
        if (control & 1) {
            // The length is read from the first byte before anything is written, so a copy that
            // would overrun the claimed size is refused whole. src[0] is readable here because src
            // has not reached srcEnd.
            if (srcEnd - src < 2 || dstEnd - dst < static_cast<ptrdiff_t>((src[0] & 15) + 3)) {
                out->clear();
                return 0;
            }
            copy();
        } else {
            if (dst == dstEnd) {
                out->clear();
                return 0;
            }
            literal();
        }
        control >>= 1;
    }
    // Success needs both ends met exactly: leftover input, or less output than claimed, counts as
    // damage.
    if (src != srcEnd || dst != dstEnd) {
        out->clear();
        return 0;
    }
    return 1;
}

// Writes four zero flag bytes, then groups of a control word and up to sixteen items; an empty
// input gives the flags alone. It does not fall back to a stored block, so data without repeats
// grows by two bytes in sixteen, which the reserve allows for.
void Compress(const unsigned char* data, int size, std::vector<unsigned char>* out) {
    out->assign(kFlagBytes, 0);
    if (size <= 0) return;
    out->reserve(kFlagBytes + static_cast<size_t>(size) + static_cast<size_t>(size) / 8 + 4);
    const unsigned char* hash[kHashSize];
    for (auto& h : hash) h = kStartString;
    unsigned literals = 0;
    int pos = 0;
    // The table follows the expander's updates exactly, so that every copy item names
    // the position the expander will find at that index.
    while (pos < size) {
        // The control word comes before its items but is known only after them, so two bytes are
        // held open. An index is kept rather than a pointer, which a reallocation of out would
        // invalidate.
        size_t controlAt = out->size();
        out->push_back(0);
        out->push_back(0);
        unsigned control = 0;
        for (int item = 0; item < 16 && pos < size; ++item) {
            const unsigned char* here = data + pos;
            int length = 0;
            unsigned index = 0;
            // Fewer than three remaining bytes can neither be hashed nor form the shortest copy,
            // so they go out as literals.
            if (size - pos >= 3) {
                index = Hash(here);
                // Different strings can share a slot, so the bytes are compared and not taken on
                // trust. Up to two recent literals are missing from the table at this point, just
                // as they are in the expander when it reaches this item.
                const unsigned char* candidate = hash[index];
                int longest = size - pos < kMaxCopy ? size - pos : kMaxCopy;
                while (length < longest && candidate[length] == here[length]) ++length;
            }
            if (length >= 3) {
                out->push_back(static_cast<unsigned char>(((index >> 8) << 4) | (length - 3)));
                out->push_back(static_cast<unsigned char>(index & 0xFF));
                control |= 1u << item;
                // Same updates in the same order as the expander's copy: waiting literals first,
                // then the slot of the copy itself.
                if (literals > 0) {
                    const unsigned char* r = here - literals;
                    hash[Hash(r)] = r;
                    if (literals == 2) {
                        ++r;
                        hash[Hash(r)] = r;
                    }
                    literals = 0;
                }
                hash[index] = here;
                pos += length;
            } else {
                out->push_back(*here);
                ++pos;
                if (++literals == 3) {
                    // pos has already moved past the current byte, so the three waiting literals
                    // start at pos - 3.
                    const unsigned char* p = data + pos - 3;
                    hash[Hash(p)] = p;
                    literals = 2;
                }
            }
        }
        (*out)[controlAt] = static_cast<unsigned char>(control & 0xFF);
        (*out)[controlAt + 1] = static_cast<unsigned char>(control >> 8);
    }
}

}  // namespace baseline

namespace {

using Bytes = std::vector<unsigned char>;

// Pieces that look like an issue's files: article markup, 24-bit pictures with smooth
// areas, already-compressed data (JPEG, MP3) and tracker patterns with samples.
std::vector<Bytes> IssueLikeFiles() {
    // The fixed seed gives the same bytes on each call, so separate benchmarks work on equal data.
    // The order of the result matters: 0 to 7 are texts, 8 to 11 pictures, 12 to 15 noise, 16 and
    // 17 modules. Input and BM_PackRatio select by these positions.
    std::mt19937 rng(1234);
    std::vector<Bytes> files;
    const char* words[] = {"the",      "scene",     "party", "demo", "<b>",  "</b>", "music",
                           "issue",    "greetings", "code",  "and",  "of",   "<p>",  "</p>",
                           "graphics", "tracker",   "disk",  "mag",  "<br>", "2026"};
    for (int a = 0; a < 8; ++a) {
        std::string text;
        while (text.size() < 60000) {
            text += words[rng() % 20];
            text += (rng() % 12 == 0) ? "\r\n" : " ";
        }
        files.emplace_back(text.begin(), text.end());
    }
    for (int p = 0; p < 4; ++p) {
        Bytes pic(54 + 320 * 240 * 3);
        for (size_t i = 54; i < pic.size(); ++i) {
            size_t px = (i - 54) / 3;
            // The three bytes of a pixel share px and so the same base value, which changes every
            // 3 columns and every 4 rows. About one byte in sixteen gets up to 7 added. The
            // largest sum is 106 + 59 + 7 = 172, so nothing wraps.
            pic[i] = static_cast<unsigned char>((px % 320) / 3 + (px / 320) / 4 +
                                                ((rng() % 16 == 0) ? rng() % 8 : 0));
        }
        files.push_back(pic);
    }
    for (int j = 0; j < 4; ++j) {
        Bytes noise(150000);
        for (auto& b : noise) b = static_cast<unsigned char>(rng());
        files.push_back(noise);
    }
    for (int m = 0; m < 2; ++m) {
        Bytes mod;
        // Mostly zero cells with a few values at regular rows, 4096 * 16 = 65536 bytes, followed
        // by a square wave that alternates between 78 and 178 every 40 bytes.
        for (int row = 0; row < 4096; ++row)
            for (int ch = 0; ch < 4; ++ch) {
                unsigned char cell[4] = {static_cast<unsigned char>(row % 7 ? 0 : 0x10 + ch),
                                         static_cast<unsigned char>(row % 16 ? 0 : 0x1D),
                                         static_cast<unsigned char>(row % 5 ? 0 : 0xC0), 0};
                mod.insert(mod.end(), cell, cell + 4);
            }
        for (int i = 0; i < 150000; ++i)
            mod.push_back(static_cast<unsigned char>(128 + 100 * ((i / 40) % 2) - 50));
        files.push_back(mod);
    }
    return files;
}

// Inputs by kind: 0 the article texts, 1 the pictures and modules, 2 everything (with
// the incompressible noise), 3 the noise alone.
Bytes Input(int kind) {
    std::vector<Bytes> files = IssueLikeFiles();
    Bytes all;
    for (size_t i = 0; i < files.size(); ++i) {
        // Positions in the list IssueLikeFiles returns; adding or reordering files there means
        // changing these bounds.
        bool text = i < 8, noise = i >= 12 && i < 16;
        if (kind == 2 || (kind == 0 && text) || (kind == 1 && !text && !noise) || (kind == 3 && noise))
            all.insert(all.end(), files[i].begin(), files[i].end());
    }
    return all;
}
// Indexed by the kind passed to Input, so the order must match.
const char* const kInputNames[] = {"text", "binary", "all", "noise"};

// Throughput counts unpacked bytes for expansion and compression alike, which makes the rates
// comparable with the plain copy.
void SetBytes(benchmark::State& state, size_t size) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

// Arguments: input kind; the baseline runs beside each with the same arguments.
void BM_Lzrw3Expand(benchmark::State& state) {
    Bytes data = Input(static_cast<int>(state.range(0)));
    Bytes packed;
    // Packing happens before the loop and stays out of the measured time.
    Lzrw3Compress(data.data(), static_cast<int>(data.size()), &packed);
    ByteBuffer out;
    for (auto _ : state) {
        if (!Lzrw3Expand(packed.data(), static_cast<int>(packed.size()), static_cast<int>(data.size()), &out))
            state.SkipWithError("expansion failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(kInputNames[state.range(0)]);
    SetBytes(state, data.size());
}
BENCHMARK(BM_Lzrw3Expand)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_Lzrw3ExpandBaseline(benchmark::State& state) {
    Bytes data = Input(static_cast<int>(state.range(0)));
    Bytes packed;
    baseline::Compress(data.data(), static_cast<int>(data.size()), &packed);
    // Kept across iterations: clear() leaves the capacity, so after the first pass Expand no
    // longer allocates, though its assign still zeroes the whole buffer each time and that is part
    // of the figure.
    Bytes out;
    for (auto _ : state) {
        baseline::Expand(packed.data(), static_cast<int>(packed.size()), static_cast<int>(data.size()), &out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(kInputNames[state.range(0)]);
    SetBytes(state, data.size());
}
BENCHMARK(BM_Lzrw3ExpandBaseline)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A flag-1 (stored) block of everything: the expander only copies.
Bytes StoredBlock(const Bytes& data) {
    // Four flag bytes, the first of them 1, then the data unchanged: the layout the stored branch
    // of baseline::Expand accepts.
    Bytes block(data.size() + 4, 0);
    block[0] = 1;
    std::memcpy(block.data() + 4, data.data(), data.size());
    return block;
}

void BM_Lzrw3ExpandStored(benchmark::State& state) {
    Bytes data = Input(2);
    Bytes block = StoredBlock(data);
    ByteBuffer out;
    for (auto _ : state) {
        Lzrw3Expand(block.data(), static_cast<int>(block.size()), static_cast<int>(data.size()), &out);
        benchmark::DoNotOptimize(out.data());
    }
    SetBytes(state, data.size());
}
BENCHMARK(BM_Lzrw3ExpandStored)->Unit(benchmark::kMillisecond);

void BM_Lzrw3ExpandStoredBaseline(benchmark::State& state) {
    Bytes data = Input(2);
    Bytes block = StoredBlock(data);
    Bytes out;
    for (auto _ : state) {
        baseline::Expand(block.data(), static_cast<int>(block.size()), static_cast<int>(data.size()), &out);
        benchmark::DoNotOptimize(out.data());
    }
    SetBytes(state, data.size());
}
BENCHMARK(BM_Lzrw3ExpandStoredBaseline)->Unit(benchmark::kMillisecond);

// The yardstick of the stored blocks: a plain copy into a buffer that is already there, as the
// expander's output buffer is in the loops above.
void BM_MemcpyOfOutput(benchmark::State& state) {
    Bytes data = Input(2);
    Bytes out(data.size() + 128);
    for (auto _ : state) {
        std::memcpy(out.data(), data.data(), data.size());
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the copied bytes as read, so it cannot drop the repeated
        // memcpy.
        benchmark::ClobberMemory();
    }
    SetBytes(state, data.size());
}
BENCHMARK(BM_MemcpyOfOutput)->Unit(benchmark::kMillisecond);

// One loop for both compressors, so the two figures differ only in the function passed in. packed
// outlives the iterations and its storage can be reused.
template <class Compress>
void CompressLoop(benchmark::State& state, Compress compress) {
    Bytes data = Input(static_cast<int>(state.range(0)));
    Bytes packed;
    for (auto _ : state) {
        compress(data.data(), static_cast<int>(data.size()), &packed);
        benchmark::DoNotOptimize(packed.data());
    }
    state.SetLabel(kInputNames[state.range(0)]);
    SetBytes(state, data.size());
}

void BM_Lzrw3Compress(benchmark::State& state) {
    CompressLoop(state, Lzrw3Compress);
    // The same bytes as the baseline writes, or the two figures measure different work.
    Bytes data = Input(static_cast<int>(state.range(0))), ours, theirs;
    Lzrw3Compress(data.data(), static_cast<int>(data.size()), &ours);
    baseline::Compress(data.data(), static_cast<int>(data.size()), &theirs);
    if (ours != theirs) state.SkipWithError("output differs from the baseline's");
}
BENCHMARK(BM_Lzrw3Compress)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_Lzrw3CompressBaseline(benchmark::State& state) {
    CompressLoop(state, baseline::Compress);
}
BENCHMARK(BM_Lzrw3CompressBaseline)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The packer's choice per file: compressed when smaller, else stored.
void BM_PackRatio(benchmark::State& state) {
    std::vector<Bytes> files = IssueLikeFiles();
    double unpacked = 0, packedTotal = 0, textIn = 0, textOut = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counters describe one run over the files and do not grow with
        // the iteration count.
        unpacked = packedTotal = textIn = textOut = 0;
        for (size_t i = 0; i < files.size(); ++i) {
            Bytes packed;
            Lzrw3Compress(files[i].data(), static_cast<int>(files[i].size()), &packed);
            // A noise file of 150000 bytes with no repeats would pack to 168754 (18750 control
            // bytes and 4 flags), so it counts as 150000. The flags of a stored block are not
            // added.
            double size = static_cast<double>(std::min(packed.size(), files[i].size()));
            unpacked += static_cast<double>(files[i].size());
            packedTotal += size;
            if (i < 8) {
                textIn += static_cast<double>(files[i].size());
                textOut += size;
            }
        }
    }
    state.counters["packed_over_unpacked"] = packedTotal / unpacked;
    state.counters["text_packed_over_unpacked"] = textOut / textIn;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(unpacked));
}
BENCHMARK(BM_PackRatio)->Unit(benchmark::kMillisecond);

// Builds a picture with smooth red and green ramps, and blue made of 40-pixel checks with noise on
// top. The channels reach at most 213, 239 and 191, so none spills into its neighbour when they
// are combined.
std::string WriteTestJpeg() {
    std::vector<uint32_t> pixels(640 * 480);
    std::mt19937 rng(5);
    for (uint32_t y = 0; y < 480; ++y)
        for (uint32_t x = 0; x < 640; ++x)
            pixels[y * 640 + x] = (x / 3) << 16 | (y / 2) << 8 | (rng() % 32 + ((x / 40 + y / 40) % 2) * 160);
    std::vector<unsigned char> bytes;
    EncodeJPEG(pixels.data(), 640, 480, 85, &bytes);
    std::string path = (vtest::MakeScratchFolder("vork-bench", "data") / "640x480.jpg").string();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

// The file is written once before the loop and removed after it, also when loading fails. Each
// iteration goes through the path, so reading the file is timed together with decoding it.
void BM_LoadJPEG640x480(benchmark::State& state) {
    std::string path = WriteTestJpeg();
    for (auto _ : state) {
        ImagePtr image = LoadJPEG(path.c_str(), 0);
        if (!image) {
            state.SkipWithError("LoadJPEG failed");
            break;
        }
        benchmark::DoNotOptimize(image->pixels.data());
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadJPEG640x480)->Unit(benchmark::kMillisecond);

}  // namespace

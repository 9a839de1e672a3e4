#include "data/lzrw3.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr int kHashSize = 4096;
constexpr int kFlagBytes = 4;
constexpr int kMaxCopy = 18;
constexpr int kGroupItems = 16;
// Padded so that a copy from it may move 32 bytes like any other.
alignas(16) const unsigned char kStartString[32] = "123456789012345678";

inline unsigned Hash(const unsigned char* p) {
    uint32_t x = (static_cast<uint32_t>(p[0]) << 8) ^ (static_cast<uint32_t>(p[1]) << 4) ^ p[2];
    return ((40543u * x) >> 4) & 0xFFF;
}

// Fixed-size moves through registers: both loads happen before the stores.
inline void Move16(unsigned char* to, const unsigned char* from) {
    unsigned char t[16];
    std::memcpy(t, from, 16);
    std::memcpy(to, t, 16);
}
inline void Move32(unsigned char* to, const unsigned char* from) {
    unsigned char t[32];
    std::memcpy(t, from, 32);
    std::memcpy(to, t, 32);
}

// The hash table with the literals not yet in it, updated alike by the expander and the
// compressor so that every copy item names the position the expander will find.
struct Table {
    const unsigned char* hash[kHashSize];
    unsigned literals = 0;  // pending literals (0 to 2)

    Table() {
        for (auto& h : hash) h = kStartString;
    }
    // A copy item at index starts at start: the pending literals enter, then the copy itself.
    void EnterCopy(unsigned index, const unsigned char* start) {
        if (literals > 0) {
            const unsigned char* r = start - literals;
            hash[Hash(r)] = r;
            if (literals == 2) hash[Hash(r + 1)] = r + 1;
            literals = 0;
        }
        hash[index] = start;
    }
    // One literal more, ending at end.
    void EnterLiteral(const unsigned char* end) {
        if (++literals == 3) {
            const unsigned char* p3 = end - 3;
            hash[Hash(p3)] = p3;
            literals = 2;
        }
    }
};

// The expander's state in locals, so that the stores into the output cannot force reloads.
// Every move may write up to 32 bytes past the item's end, into the output's slack.
struct Expander : Table {
    const unsigned char* src;
    unsigned char* dst;

    void Copy() {
        unsigned b1 = src[0];
        unsigned index = ((b1 >> 4) << 8) | src[1];
        src += 2;
        const unsigned char* from = hash[index];
        unsigned char* start = dst;
        unsigned length = (b1 & 15) + 3;
        if (from == kStartString || static_cast<size_t>(dst - from) >= length) {
            Move32(dst, from);
        } else {
            // Overlapping its own output: byte by byte, repeating what it just wrote.
            for (unsigned i = 0; i < length; ++i) dst[i] = from[i];
        }
        dst += length;
        EnterCopy(index, start);
    }

    // n literals in a row (n <= 16, with 16 bytes readable at src); every position that gets
    // three bytes after it enters the table, in order, as if they came one at a time.
    void Literals(unsigned n) {
        Move16(dst, src);
        const unsigned char* p = dst - literals;
        src += n;
        dst += n;
        for (; p + 3 <= dst; ++p) hash[Hash(p)] = p;
        literals = static_cast<unsigned>(dst - p);
    }

    void Literal() {
        *dst++ = *src++;
        EnterLiteral(dst);
    }
};

// The item stream from src to srcEnd into exactly size bytes at out (which has 128 bytes
// of slack after them). 0 when the stream is damaged or yields another length.
int ExpandItems(const unsigned char* src, const unsigned char* srcEnd, unsigned char* out, int size) {
    Expander e;
    e.src = src;
    e.dst = out;
    unsigned char* const dstEnd = out + size;
    uint32_t control = 1;
    while (e.src != srcEnd) {
        if (control == 1) {
            if (srcEnd - e.src < 2) break;
            control = 0x10000u | e.src[0] | (static_cast<uint32_t>(e.src[1]) << 8);
            e.src += 2;
            // A whole group with room for its longest items (and the 16-byte moves of its
            // literal runs) needs no end tests.
            if (srcEnd - e.src >= 2 * kGroupItems + 16 && dstEnd - e.dst >= kGroupItems * kMaxCopy) {
                while (control != 1) {
                    if (control & 1) {
                        e.Copy();
                        control >>= 1;
                    } else {
                        // The marker bit above the group bounds the run.
                        unsigned run = static_cast<unsigned>(std::countr_zero(control));
                        e.Literals(run);
                        control >>= run;
                    }
                }
                continue;
            }
            if (e.src == srcEnd) break;
        }
        if (control & 1) {
            if (srcEnd - e.src < 2 || dstEnd - e.dst < static_cast<ptrdiff_t>((e.src[0] & 15) + 3)) return 0;
            e.Copy();
        } else {
            if (e.dst == dstEnd) return 0;
            e.Literal();
        }
        control >>= 1;
    }
    return e.src == srcEnd && e.dst == dstEnd;
}

}  // namespace

int Lzrw3Expand(const unsigned char* packed, int packedSize, int unpackedSize, ByteBuffer* out) {
    out->clear();
    if (!packed || packedSize < kFlagBytes || unpackedSize < 0) return 0;
    const bool stored = packed[0] == 1;
    if (stored && packedSize - kFlagBytes != unpackedSize) return 0;
    // One copy item (two bytes) yields at most 18 bytes: a longer claim is damage, refused
    // before allocating for it.
    if (!stored && static_cast<int64_t>(unpackedSize) > static_cast<int64_t>(packedSize - kFlagBytes) * 9)
        return 0;
    try {
        out->resize(static_cast<size_t>(unpackedSize) + 128);
    } catch (const std::bad_alloc&) {
        out->clear();
        return 0;
    }
    if (stored) {
        std::memcpy(out->data(), packed + kFlagBytes, static_cast<size_t>(unpackedSize));
        return 1;
    }
    if (!ExpandItems(packed + kFlagBytes, packed + packedSize, out->data(), unpackedSize)) {
        out->clear();
        return 0;
    }
    return 1;
}

namespace {

// Length of the common start of a and b, at most limit (<= 18), or 0 for any length too
// short to copy; 24 bytes must be readable at both when wide is set.
inline int MatchLength(const unsigned char* a, const unsigned char* b, int limit, bool wide) {
    int n = 0;
    if (std::endian::native == std::endian::little && wide) {
        for (; n < 16; n += 8) {
            uint64_t x, y;
            std::memcpy(&x, a + n, 8);
            std::memcpy(&y, b + n, 8);
            if (x != y) {
                // Most candidates, on incompressible data nearly all, fail in the first three bytes.
                if (n == 0 && ((x ^ y) & 0xFFFFFF)) return 0;
                n += std::countr_zero(x ^ y) / 8;
                return n < limit ? n : limit;
            }
        }
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

// The compressor's state in locals, as the expander's. Every position that enters the
// table was looked up as a literal one or two items before, so its hash is kept from then
// instead of computed a second time (on incompressible data, every other hash).
struct Compressor : Table {
    const unsigned char* in;
    unsigned char* w;
    unsigned back1 = 0;  // the hashes of the positions one and two bytes before in
    unsigned back2 = 0;

    // EnterCopy and EnterLiteral with the kept hashes.
    void EnterCopyKept(unsigned index, const unsigned char* start) {
        if (literals == 2) {
            hash[back2] = start - 2;
            hash[back1] = start - 1;
        } else if (literals == 1) {
            hash[back1] = start - 1;
        }
        literals = 0;
        hash[index] = start;
    }
    void EnterLiteralKept(unsigned index, const unsigned char* end) {
        if (++literals == 3) {
            hash[back2] = end - 3;
            literals = 2;
        }
        back2 = back1;
        back1 = index;
    }

    // Writes the item at in and returns 1 for a copy item. kFar: the end is more than a
    // whole group of the longest copies (and the wide compare's reach) away.
    template <bool kFar>
    unsigned Item(const unsigned char* end) {
        const unsigned char* here = in;
        const ptrdiff_t left = end - here;
        int length = 0;
        unsigned index = 0;
        if (kFar || left >= 3) {
            index = Hash(here);
            int longest = kFar || left >= kMaxCopy ? kMaxCopy : static_cast<int>(left);
            // The candidate lies before here (or in the padded start string).
            length = MatchLength(hash[index], here, longest, kFar || left >= 24);
        }
        if (length >= 3) {
            *w++ = static_cast<unsigned char>(((index >> 8) << 4) | (length - 3));
            *w++ = static_cast<unsigned char>(index & 0xFF);
            EnterCopyKept(index, here);
            in += length;
            return 1;
        }
        *w++ = *here;
        ++in;
        // Without a lookup (the last two bytes) index is never entered: no position
        // that close to the end has three bytes after it.
        EnterLiteralKept(index, in);
        return 0;
    }
};

}  // namespace

void Lzrw3Compress(const unsigned char* data, int size, std::vector<unsigned char>* out) {
    out->assign(kFlagBytes, 0);
    if (size <= 0) return;
    // Worst case: every item a literal, two control bytes per 16 of them.
    const size_t groups = (static_cast<size_t>(size) + kGroupItems - 1) / kGroupItems;
    out->resize(kFlagBytes + static_cast<size_t>(size) + 2 * groups);
    Compressor c;
    c.in = data;
    c.w = out->data() + kFlagBytes;
    const unsigned char* const end = data + size;
    while (c.in < end) {
        unsigned char* controlAt = c.w;
        c.w += 2;
        unsigned control = 0;
        if (end - c.in >= kGroupItems * kMaxCopy + 24) {
            for (int item = 0; item < kGroupItems; ++item) control |= c.Item<true>(end) << item;
        } else {
            for (int item = 0; item < kGroupItems && c.in < end; ++item)
                control |= c.Item<false>(end) << item;
        }
        controlAt[0] = static_cast<unsigned char>(control & 0xFF);
        controlAt[1] = static_cast<unsigned char>(control >> 8);
    }
    out->resize(static_cast<size_t>(c.w - out->data()));
}

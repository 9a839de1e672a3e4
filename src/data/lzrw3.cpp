#include "data/lzrw3.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr int kHashSize = 4096;
constexpr int kFlagBytes = 4;
constexpr int kMaxCopy = 18;
const unsigned char kStartString[kMaxCopy + 1] = "123456789012345678";

inline unsigned Hash(const unsigned char* p) {
    uint32_t x = (static_cast<uint32_t>(p[0]) << 8) ^ (static_cast<uint32_t>(p[1]) << 4) ^ p[2];
    return ((40543u * x) >> 4) & 0xFFF;
}

}  // namespace

int Lzrw3Expand(const unsigned char* packed, int packedSize, int unpackedSize,
                std::vector<unsigned char>* out) {
    out->clear();
    if (!packed || packedSize < kFlagBytes || unpackedSize < 0) return 0;
    try {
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
        out->clear();
        return 0;
    }

    // Everything the loop touches lives in locals, so that the byte stores into the
    // output cannot force reloads of the positions.
    const unsigned char* hash[kHashSize];
    for (auto& h : hash) h = kStartString;
    unsigned literals = 0;
    const unsigned char* src = packed + kFlagBytes;
    const unsigned char* const srcEnd = packed + packedSize;
    unsigned char* const base = out->data();
    unsigned char* dst = base;
    unsigned char* const dstEnd = base + unpackedSize;
    uint32_t control = 1;

    auto literal = [&]() {
        *dst++ = *src++;
        if (++literals == 3) {
            const unsigned char* p3 = dst - 3;
            hash[Hash(p3)] = p3;
            literals = 2;
        }
    };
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
        if (literals > 0) {
            const unsigned char* r = start - literals;
            hash[Hash(r)] = r;
            if (literals == 2) hash[Hash(r + 1)] = r + 1;
            literals = 0;
        }
        hash[index] = start;
    };

    while (src != srcEnd) {
        if (control == 1) {
            if (srcEnd - src < 2) break;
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
                continue;
            }
            if (src == srcEnd) break;
        }
        if (control & 1) {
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
    if (src != srcEnd || dst != dstEnd) {
        out->clear();
        return 0;
    }
    return 1;
}

void Lzrw3Compress(const unsigned char* data, int size, std::vector<unsigned char>* out) {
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
        size_t controlAt = out->size();
        out->push_back(0);
        out->push_back(0);
        unsigned control = 0;
        for (int item = 0; item < 16 && pos < size; ++item) {
            const unsigned char* here = data + pos;
            int length = 0;
            unsigned index = 0;
            if (size - pos >= 3) {
                index = Hash(here);
                const unsigned char* candidate = hash[index];
                int longest = size - pos < kMaxCopy ? size - pos : kMaxCopy;
                while (length < longest && candidate[length] == here[length]) ++length;
            }
            if (length >= 3) {
                out->push_back(static_cast<unsigned char>(((index >> 8) << 4) | (length - 3)));
                out->push_back(static_cast<unsigned char>(index & 0xFF));
                control |= 1u << item;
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

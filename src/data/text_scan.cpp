/*
 * Reads one number from the start of a string; when nothing converts, the result is 0 and the
 * target keeps its value, so callers can preset a default.
 */
#include "data/text_scan.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

int ScanInt(const char* text, int* value) {
    if (!text) return 0;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 0);
    if (end == text) return 0;
    // Where long has 64 bits, 3000000000 becomes 2147483647 instead of wrapping.
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    *value = static_cast<int>(v);
    return 1;
}

int ScanFloat(const char* text, float* value) {
    if (!text) return 0;
    char* end = nullptr;
    float v = std::strtof(text, &end);
    if (end == text) return 0;
    *value = v;
    return 1;
}

int ScanHex(const char* text, int* value) {
    if (!text) return 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 16);
    if (end == text) return 0;
    *value = static_cast<int>(static_cast<unsigned>(v & 0xFFFFFFFFull));
    return 1;
}

/*
 * Both conversions call Windows twice, first for the length and then to fill a string of that
 * size.
 */
#include <windows.h>

#include "platform/wide_text.h"

std::wstring WideFromUtf8(const char* text) {
    if (!text || !*text) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n <= 1) return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
    // A length of -1 counts the terminating zero too: "abc" gives n = 4 and keeps 3 characters.
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

std::string Utf8FromWide(const wchar_t* text) {
    if (!text || !*text) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

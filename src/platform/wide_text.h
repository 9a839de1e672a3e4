// UTF-8 inside, UTF-16 at the Windows calls: the conversions between the two.
#pragma once

#include <string>

// Built on Windows only (wide_text_windows.cpp). Invalid sequences become U+FFFD rather
// than cutting the text short.
std::wstring WideFromUtf8(const char* text);
std::string Utf8FromWide(const wchar_t* text);

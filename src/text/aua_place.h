// Where in an article's source a reported problem lies, in the words makers read:
// "name:line:column". The check tool and the reader's preview both point there.
#pragma once

#include <string>

// Line and column (both from 1) of the byte at offset.
void SourceLineColumn(const unsigned char* source, int size, int offset, int* line, int* column);
// "name:line:column" of the byte at offset; "name" alone for an offset below 0.
std::string AuaSourcePlace(const char* name, const unsigned char* source, int size, int offset);
// A message that quotes a file name ("Image: file 'x.jpg' not found!") points at the first
// tag that names it; any other keeps fallback.
std::string AuaMessagePlace(const char* name, const unsigned char* source, int size,
                            const std::string& message, const std::string& fallback);

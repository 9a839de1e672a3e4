// Number conversions with the scanf conventions the file formats use, without
// scanf's undefined behaviour on out-of-range values (they are clamped).
#pragma once

// "%i": decimal, 0x hexadecimal, leading 0 octal; leading white space skipped.
int ScanInt(const char* text, int* value);
// "%f".
int ScanFloat(const char* text, float* value);
// "%X": hexadecimal with an optional 0x.
int ScanHex(const char* text, int* value);

// Whole files through the file layer, for the audio layer's loaders.
#pragma once

#include <vector>

// 1 with every byte of the file in `out`; 0 when it is missing, empty, too large or short.
int ReadFileBytes(const char* name, std::vector<unsigned char>& out);
// Nonzero when the file layer finds the name (whatever it holds), for failure messages.
int FileFound(const char* name);

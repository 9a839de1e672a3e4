// The program's icon, drawn here at any size: a floppy disk (the "disk" of diskmag) with
// a V on its label. The build writes it as the installed PNG icons; the program gives it
// to its windows at run time, so both always look the same.
#pragma once

#include <cstdint>
#include <vector>

// size x size pixels, 0xAARRGGBB (straight alpha), top row first; empty for size < 1.
std::vector<uint32_t> DrawAppIcon(int size);

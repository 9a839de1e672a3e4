// What the POSIX and the Windows atomic writers share beside the public interface: the
// error text and the test hook's byte budget (SetWriteFaultForTest).
#pragma once

#include <cstddef>
#include <string>

inline void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// How many of `wanted` bytes the next write may pass. 0 means the armed fault strikes now;
// *kill then says whether the process is to kill itself instead of failing the write.
size_t WriteFaultAllows(size_t wanted, int* kill);
// Counts bytes written against an armed budget.
void WriteFaultSpent(size_t written);

// What the POSIX and the Windows atomic writers share beside the public interface: the
// error text. (The tests' write faults come through test_seams.h.)
#pragma once

#include <cstddef>
#include <string>

inline void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// vork.cfg: read into the table, the settings applied, and values looked up.
#include <cstdint>
#include <cstring>

#include "core/config.h"
#include "input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzio::InScratch scratch;
    fuzzio::WriteInput("vork.cfg", data, size);
    ReadConfig();
    char value[kConfigTextSize];
    GetConfigValue(value, "!music", "file1");
    GetConfigValue(value, "topic", "");
    if (std::strlen(value) >= sizeof value) __builtin_trap();
    return 0;
}

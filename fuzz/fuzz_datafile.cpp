// The data-file probe as start-up and vorktool check run it: what the file is (CR
// container, RAR 1.5-2.x, a later RAR, anything else) and, for an archive with encrypted
// entries, whether the password opens it. The first byte picks where the file lies
// (data/vork.dat or vork.dat, or both), whether a password is set and whether it is tried;
// the rest is the file. Its seeds with RAR archives are tests/data/rar/'s, whose origins and
// licences that folder's README gives.
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "data/archive.h"
#include "data/data_file.h"
#include "data/vfile.h"
#include "input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzio::InScratch scratch;
    const uint8_t choice = data[0];
    std::error_code ec;
    std::filesystem::remove_all("data", ec);
    std::filesystem::remove("vork.dat", ec);
    if (choice & 1) {
        std::filesystem::create_directories("data", ec);
        fuzzio::WriteInput("data/vork.dat", data + 1, size - 1);
    }
    if (!(choice & 1) || (choice & 2)) fuzzio::WriteInput("vork.dat", data + 1, size - 1);
    SetArchivePassword(choice & 4 ? "password" : "");
    const bool testPassword = (choice & 8) != 0;
    std::string name, why;
    FindDataFile(&name, &why, testPassword);
    InspectDataFile("vork.dat", &why, !testPassword);
    InspectDataFile("DATA\\VORK.DAT", &why, testPassword);
    SetDataFile(nullptr);
    SetArchivePassword("");
    return 0;
}

// vorktool list DATAFILE: the entries of a CR container or a RAR archive.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "command.h"
#include "data/archive.h"
#include "data/cr_container.h"
#include "data/data_file.h"
#include "data_tool.h"

namespace {

const char kUsage[] = "vorktool list DATAFILE";

// An unfamiliar method still gets a name, so one such entry does not stop the listing.
const char* CrMethodName(int method) {
    switch (method) {
        case CR_METHOD_STORED:
            return "stored";
        case CR_METHOD_LZRW3:
            return "lzrw3";
        default:
            return "unknown";
    }
}

// The digit is the distance from 0x30. Method 0x33, encrypted, with unpack version 29 gives
// "rar-m3,encrypted,unpack version 29 (not readable)"; versions 13 to 20 add no note.
std::string RarMethodName(const ArchiveEntryInfo& e) {
    std::string s = e.method == 0x30 ? "stored" : "rar-m" + std::to_string(static_cast<int>(e.method) - 0x30);
    if (e.encrypted) s += ",encrypted";
    if (e.unpackVersion < 13 || e.unpackVersion > 20)
        s += ",unpack version " + std::to_string(e.unpackVersion) + " (not readable)";
    return s;
}

// An absent file fails at once, but an unusable one is reported only after the attempt to list it.
int RunList(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    for (const auto& a : args) {
        if (IsHelpOption(a)) {
            std::printf(
                "usage: %s\n\n"
                "Lists the entries of a data file (a CR container or a RAR archive): name,\n"
                "method, packed and unpacked size in bytes.\n",
                kUsage);
            return 0;
        }
        if (a.size() > 1 && a[0] == '-') return UsageError("list", kUsage, "unknown option '" + a + "'");
        positional.push_back(a);
    }
    if (positional.size() != 1) return UsageError("list", kUsage, "needs one DATAFILE");
    const std::string& path = positional[0];
    std::string why;
    DataFileState state = InspectDataFile(path.c_str(), &why);
    if (state == DATAFILE_ABSENT) return Failure("list", "'" + path + "' not found");
    std::error_code ec;
    // Stops folders and other special files before the container and archive readers try them.
    if (!std::filesystem::is_regular_file(path, ec)) return Failure("list", "'" + path + "' " + why);

    // A successful probe leaves the container open for the entry calls below, so this branch
    // closes it before returning.
    if (CrProbe(path)) {
        std::printf("CR container, %d entries\n%-63s %-8s %10s %10s\n", CrEntryCount(), "name", "method",
                    "packed", "unpacked");
        for (int i = 0; i < CrEntryCount(); ++i) {
            const CrEntry* e = CrGetEntry(i);
            // Stored entries are not compressed, so their unpacked size is shown in both columns.
            int packed = e->method == CR_METHOD_STORED ? e->unpackedSize : e->packedSize;
            std::printf("%-63s %-8s %10d %10d\n", e->name, CrMethodName(e->method), packed, e->unpackedSize);
        }
        CrCloseContainer();
        return 0;
    }
    // A later RAR format still lists: the maker sees what is inside, then why the reader
    // refuses it.
    std::vector<ArchiveEntryInfo> entries;
    // A failed or empty listing prints no table and falls through to the state check.
    if (ArchiveList(path.c_str(), &entries) && !entries.empty()) {
        std::printf("RAR archive, %zu entries\n%-63s %-8s %10s %10s\n", entries.size(), "name", "method",
                    "packed", "unpacked");
        for (const auto& e : entries)
            std::printf("%-63s %-8s %10llu %10llu\n", e.utf8Name.c_str(), RarMethodName(e).c_str(),
                        e.packedSize, e.unpackedSize);
    }
    // The table has gone to standard output by now; the reason goes to standard error and the exit
    // code is 1.
    if (state == DATAFILE_UNUSABLE) return Failure("list", "'" + path + "' " + why);
    return 0;
}

// Adding the command needs no change elsewhere in the tool's sources beyond building this one; the
// initialiser does the rest.
const bool registered = RegisterCommand({"list", "list the entries of a data file", RunList});

}  // namespace

/*
 * Judges whether a name leads to a data file the reader can use, by a chain of tests that ends at
 * the first one to settle the matter. The name is resolved on disk, then the kind of entry and its
 * size are checked, then the CR container reader is tried, and last the RAR reader, with its
 * password if asked. The order matters: the checks on the entry's kind come before anything opens
 * it, and the container test comes before the archive test. Each refusal carries words that
 * continue a sentence begun with the file's name.
 */
#include "data/data_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "data/archive.h"
#include "data/cr_container.h"
#include "data/file_names.h"

namespace fs = std::filesystem;

const char kDataFileFormsRead[] =
    "Vork reads RAR 1.5-2.x archives and CR containers made with 'vorktool pack'";

namespace {

DataFileState Unusable(std::string* why, const std::string& text) {
    *why = text;
    return DATAFILE_UNUSABLE;
}

// Asked after CrProbe has refused the file, to tell a broken container from a foreign file. A file
// shorter than the magic counts when all it has agrees: the four bytes "CRDA" give true, "CRAB"
// gives false at its third byte.
bool StartsLikeContainer(const std::string& diskPath) {
    unsigned char head[8] = {};
    FILE* f = std::fopen(diskPath.c_str(), "rb");
    if (!f) return false;
    size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    static const char kMagic[] = "crdata00";
    for (size_t i = 0; i < got; ++i) {
        char c = static_cast<char>(head[i]);
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kMagic[i]) return false;
    }
    return got > 0;
}

// The first encrypted entry (the cheapest to reach in a solid archive) tells whether the
// reader's password opens the archive.
DataFileState CheckPassword(const std::string& diskPath, const std::vector<ArchiveEntryInfo>& entries,
                            std::string* why) {
    for (const ArchiveEntryInfo& e : entries) {
        if (!e.encrypted) continue;
        std::vector<unsigned char> bytes;
        ArchiveFailure failure = ARCHIVE_FAILURE_NONE;
        // The extracted bytes are dropped; the attempt is made for its result and, when it fails,
        // for the kind of failure.
        if (ArchiveExtractWithPassword(e.name.c_str(), diskPath.c_str(), &bytes, &failure))
            return DATAFILE_USABLE;
        if (failure == ARCHIVE_PASSWORD_NEEDED)
            return Unusable(why,
                            "is an archive whose entries are encrypted, and no archive password was given");
        if (failure == ARCHIVE_PASSWORD_WRONG)
            return Unusable(why, "is an archive, and the archive password is wrong");
        return Unusable(
            why, "is a damaged RAR archive ('" + e.utf8Name + "' " + ArchiveFailureText(failure) + ")");
    }
    return DATAFILE_USABLE;
}

}  // namespace

DataFileState InspectDataFile(const char* name, std::string* why, bool testPassword) {
    why->clear();
    std::string disk;
    // The lookup that accepts any kind of entry is needed here: with FindLooseFile, a folder of
    // that name would be reported as absent.
    if (!FindLooseEntry(name, &disk)) return DATAFILE_ABSENT;
    std::error_code ec;
    fs::file_status status = fs::status(disk, ec);
    if (ec) return Unusable(why, "cannot be examined (" + ec.message() + ")");
    if (fs::is_directory(status)) return Unusable(why, "is a folder, not a file");
    if (!fs::is_regular_file(status))
        return Unusable(why, "is not a regular file (a pipe, a device or a socket)");
    uintmax_t size = fs::file_size(disk, ec);
    // When the size cannot be had, this test is passed over and the probes below decide.
    if (!ec && size == 0) return Unusable(why, "is empty");
    if (CrProbe(disk)) {
        CrCloseContainer();
        return DATAFILE_USABLE;
    }
    if (StartsLikeContainer(disk))
        return Unusable(why, "is a damaged CR container (cut short, or its directory lies outside the file)");
    std::string form;
    std::string accepted = std::string("; ") + kDataFileFormsRead;
    switch (ArchiveProbe(disk.c_str(), &form)) {
        case ARCHIVE_NOT_RAR:
            return Unusable(why, "is neither a CR container nor a RAR archive" + accepted);
        case ARCHIVE_VOLUME:
        case ARCHIVE_DAMAGED:
            return Unusable(why, form);
        case ARCHIVE_READABLE:
            break;
        default:
            return Unusable(why, form + accepted);
    }
    std::vector<ArchiveEntryInfo> entries;
    if (!ArchiveList(disk.c_str(), &entries) || entries.empty())
        return Unusable(why, "is a RAR archive without files");
    return testPassword ? CheckPassword(disk, entries, why) : DATAFILE_USABLE;
}

DataFileState FindDataFile(std::string* name, std::string* why, bool testPassword) {
    DataFileState result = DATAFILE_ABSENT;
    for (const char* candidate : {"data/vork.dat", "vork.dat"}) {
        std::string reason;
        DataFileState state = InspectDataFile(candidate, &reason, testPassword);
        if (state == DATAFILE_USABLE) {
            *name = candidate;
            why->clear();
            return state;
        }
        // The first refusal is kept and a later one does not replace it, but the search goes on: a
        // damaged data/vork.dat still gives way to a usable vork.dat.
        if (state == DATAFILE_UNUSABLE && result == DATAFILE_ABSENT) {
            *name = candidate;
            *why = reason;
            result = state;
        }
    }
    return result;
}

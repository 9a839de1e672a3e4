// vorktool extract DATAFILE NAME [-o FILE] | DATAFILE --all DIR
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "data/archive.h"
#include "data/cr_container.h"
#include "data/data_file.h"
#include "data/file_names.h"
#include "data/vfile.h"
#include "data_tool.h"

namespace fs = std::filesystem;

namespace {

// The second line is indented by the width of "usage: ", which is printed in front of the first.
const char kUsage[] = "vorktool extract DATAFILE NAME [-o FILE]\n       vorktool extract DATAFILE --all DIR";

void PrintHelp() {
    std::printf(
        "usage: %s\n\n"
        "Takes files out of a data file (a CR container or a RAR archive).\n"
        "  NAME       found as the reader finds it: without regard to case, with \"\\\" or \"/\",\n"
        "             loose files in the current folder and under data\\ first; written to\n"
        "             -o FILE (\"-\" for standard output) or to its base name here, which\n"
        "             must not exist yet\n"
        "  --all DIR  every entry of the data file, below DIR; names that would leave DIR\n"
        "             (absolute, a drive, \"..\") are refused\n"
        "The archive password comes from the environment variable VORK_ARCHIVE_PASSWORD.\n",
        kUsage);
}

bool WriteOut(const fs::path& path, const std::vector<unsigned char>& bytes, std::string* why) {
    if (path == "-") {
        // The flush brings out errors that buffered output would otherwise show only after success
        // had been reported.
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0)
            return true;
        *why = "standard output refused the bytes";
        return false;
    }
    return WriteNamedFile(path, bytes, why);
}

// Loads the entry through the reader's own lookup, so RunExtract must have set the data file
// first. An empty output means that the target is made from the entry's name.
int ExtractOne(const std::string& name, const std::string& output) {
    std::vector<unsigned char> bytes;
    ArchiveFailure failure = ARCHIVE_FAILURE_NONE;
    if (!VLoadFile(name.c_str(), &bytes, &failure)) {
        // No recorded failure and a missing entry both read as plain "not found"; other failures
        // get their own text.
        bool told = failure != ARCHIVE_FAILURE_NONE && failure != ARCHIVE_ENTRY_MISSING;
        return Failure("extract", "'" + name + "' " + (told ? ArchiveFailureText(failure) : "not found"));
    }
    fs::path target = output;
    if (output.empty()) {
        // Either separator counts: "data\pic.bin" gives "pic.bin".
        size_t cut = name.find_last_of("\\/");
        std::string base = cut == std::string::npos ? name : name.substr(cut + 1);
        fs::path relative;
        // Refuses what cannot serve as a file name here, such as the empty base of "data/" or a
        // "..".
        if (!SafeRelativePath(base, &relative)) return Failure("extract", "give the output file with -o");
        target = relative;
        std::error_code ec;
        // Only a name the user did not choose is checked; a file named with -o may be replaced.
        if (fs::exists(target, ec))
            return Failure("extract", "'" + target.string() + "' exists; choose the output with -o");
    }
    std::string why;
    if (!WriteOut(target, bytes, &why))
        return Failure("extract", "cannot write '" + target.string() + "': " + why);
    return 0;
}

// Lists all names first, then extracts and writes them one at a time. A bad entry is reported and
// counted but does not stop the rest; any such failure makes the result 1.
int ExtractAll(const std::string& dataFile, const fs::path& dir) {
    std::vector<std::string> names;
    bool container = CrIsOpen();
    if (container) {
        for (int i = 0; i < CrEntryCount(); ++i) names.push_back(CrGetEntry(i)->name);
    } else {
        std::vector<ArchiveEntryInfo> entries;
        std::string disk;
        if (!FindLooseFile(dataFile.c_str(), &disk) || !ArchiveList(disk.c_str(), &entries))
            return Failure("extract", "cannot read '" + dataFile + "'");
        for (const auto& e : entries) names.push_back(e.utf8Name);
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    // This test decides, not the error of create_directories.
    if (!fs::is_directory(dir, ec)) return Failure("extract", "cannot create '" + dir.string() + "'");
    std::string disk;
    FindLooseFile(dataFile.c_str(), &disk);
    int failures = 0;
    int written = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        // Entries are fetched by name, so of several with the same name only the first is taken.
        // Names are compared by the container's or the archive's own rule, and a skipped one is no
        // failure.
        bool shadowed = false;
        for (size_t j = 0; j < i && !shadowed; ++j)
            shadowed = container ? PathNamesEqual(names[j].c_str(), name.c_str())
                                 : ArchiveNamesMatch(names[j].c_str(), name.c_str());
        if (shadowed) {
            std::fprintf(stderr, "vorktool extract: skipped '%s': an earlier entry has the same name\n",
                         name.c_str());
            continue;
        }
        fs::path relative;
        if (!SafeRelativePath(name, &relative)) {
            std::fprintf(stderr, "vorktool extract: refused '%s': the name leaves the folder\n",
                         name.c_str());
            ++failures;
            continue;
        }
        std::vector<unsigned char> bytes;
        ArchiveFailure failure = ARCHIVE_FAILURE_NONE;
        bool ok;
        if (container) {
            ByteBuffer entry;
            ok = CrRead(CrFind(name.c_str()), &entry) != 0;
            if (ok) bytes.assign(entry.begin(), entry.end() - 1);  // without the reader's trailing zero
        } else {
            ok = ArchiveExtractWithPassword(name.c_str(), disk.c_str(), &bytes, &failure) != 0;
        }
        if (!ok) {
            // The container gives no reason, so the message then ends after the name.
            const char* why = container ? "" : ArchiveFailureText(failure);
            std::fprintf(stderr, "vorktool extract: cannot extract '%s'%s%s\n", name.c_str(),
                         *why ? ": it " : "", why);
            ++failures;
            continue;
        }
        fs::path target = dir / relative;
        std::string why;
        // Gets dir and relative apart, so that links can be refused below dir only; target serves
        // just for the message.
        if (!WriteBelow(dir, relative, bytes, &why)) {
            std::fprintf(stderr, "vorktool extract: cannot write '%s': %s\n", target.string().c_str(),
                         why.c_str());
            ++failures;
            continue;
        }
        ++written;
    }
    // Five entries with one duplicate and one refused name print "extracted 3 of 5" and return 1.
    std::printf("extracted %d of %zu entries into %s\n", written, names.size(), dir.string().c_str());
    return failures ? 1 : 0;
}

int RunExtract(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    std::string output;
    std::string allDir;
    bool all = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (IsHelpOption(a)) {
            PrintHelp();
            return 0;
        }
        // The value is taken as it stands, so "-o -" reaches WriteOut as standard output.
        if (a == "-o" || a == "--all") {
            if (i + 1 >= args.size()) return UsageError("extract", kUsage, a + " needs a value");
            (a == "-o" ? output : allDir) = args[++i];
            // A flag of its own, so that --all counts even when its DIR is an empty string.
            if (a == "--all") all = true;
            continue;
        }
        // A lone "-" is not an option and passes as a name.
        if (a.size() > 1 && a[0] == '-') return UsageError("extract", kUsage, "unknown option '" + a + "'");
        positional.push_back(a);
    }
    if (all && (!output.empty() || positional.size() != 1))
        return UsageError("extract", kUsage, "--all takes DATAFILE and DIR only");
    if (!all && positional.size() != 2) return UsageError("extract", kUsage, "needs DATAFILE and NAME");
    const std::string& dataFile = positional[0];
    std::string why;
    // Asked before anything is opened for extraction, to tell an absent file from one that cannot
    // be used and to give the reason.
    DataFileState state = InspectDataFile(dataFile.c_str(), &why);
    if (state == DATAFILE_ABSENT) return Failure("extract", "'" + dataFile + "' not found");
    if (state == DATAFILE_UNUSABLE) return Failure("extract", "'" + dataFile + "' " + why);
    // Must come before either call below: VLoadFile and the container functions are not told which
    // data file to use.
    SetDataFile(dataFile.c_str());
    return all ? ExtractAll(dataFile, allDir) : ExtractOne(positional[1], output);
}

const bool registered = RegisterCommand({"extract", "take files out of a data file", RunExtract});

}  // namespace

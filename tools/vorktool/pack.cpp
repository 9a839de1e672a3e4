// vorktool pack OUT.dat DIR: a CR container of every file under DIR.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "data/code_pages.h"
#include "data/cr_container.h"
#include "data/file_names.h"
#include "data/lzrw3.h"
#include "data_tool.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] = "vorktool pack OUT.dat DIR";

void PrintHelp() {
    std::printf(
        "usage: %s\n\n"
        "Builds a CR container OUT.dat of every file under DIR. Entry names are the paths\n"
        "relative to DIR with \"\\\" between folders, in Windows-1252 as vork.cfg and the\n"
        "articles name them (at most 63 characters). Each entry is LZRW3-compressed when that\n"
        "makes it smaller, else stored.\n",
        kUsage);
}

// A symbolic link in the source folder is packed only when it leads to a file inside the
// folder: a link to /etc/passwd would carry it into every copy of the issue. *target is
// the file it leads to; a link to a folder is not followed (it could loop).
bool LinkInside(const fs::path& link, const fs::path& root, fs::path* target, std::string* why) {
    // canonical resolves the whole chain of links and fails when its end does not exist, so
    // resolved names a real path with no link left in it.
    std::error_code ec;
    const fs::path resolved = fs::canonical(link, ec);
    if (ec) {
        *why = "is a link to nothing that exists";
        return false;
    }
    // Both paths are canonical, so comparing them part by part is enough. With root /a/b, a target
    // /a/c/x gives ../c/x and is refused, while /a/b/c/x gives c/x. A plain prefix test would
    // wrongly take /a/bc for a place inside /a/b. The result is empty when no relative path
    // exists, as between two drives.
    const fs::path relative = resolved.lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") {
        *why = "is a link that leads out of the folder, to '" + resolved.string() + "'";
        return false;
    }
    if (fs::is_directory(resolved, ec)) {
        *why = "is a link to a folder";
        return false;
    }
    *target = resolved;
    return true;
}

// path is the file whose bytes are read, which for a link is its target. name is the entry name,
// built from the place of the link itself, so the two can differ.
struct Source {
    fs::path path;
    std::string name;
};

// Collects and names the sources, sorts them, builds the whole container in memory and writes it
// in one call at the end. A failure before that call leaves an existing OUT.dat as it was.
int RunPack(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    for (const auto& a : args) {
        if (IsHelpOption(a)) {
            PrintHelp();
            return 0;
        }
        // A lone "-" is not taken for an option and counts as a positional argument.
        if (a.size() > 1 && a[0] == '-') return UsageError("pack", kUsage, "unknown option '" + a + "'");
        positional.push_back(a);
    }
    if (positional.size() != 2) return UsageError("pack", kUsage, "needs OUT.dat and DIR");
    const fs::path out = positional[0];
    const fs::path dir = positional[1];
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return Failure("pack", "'" + dir.string() + "' is not a folder");
    // A bare "OUT.dat" has an empty parent path, which is_directory would refuse, so "." stands
    // for it.
    const fs::path outFolder = out.parent_path().empty() ? fs::path(".") : out.parent_path();
    if (!fs::is_directory(outFolder, ec))
        return Failure("pack", "cannot write '" + out.string() + "': the folder '" + outFolder.string() +
                                   (fs::exists(outFolder, ec) ? "' is not a folder"
                                                              : "' does not exist (make it first)"));

    std::vector<Source> sources;
    // LinkInside compares against this resolved form. Entry names are taken relative to dir as the
    // user gave it.
    const fs::path root = fs::canonical(dir, ec);
    fs::recursive_directory_iterator it(dir, ec);
    if (ec) return Failure("pack", "cannot read '" + dir.string() + "': " + ec.message());
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) return Failure("pack", "cannot read '" + dir.string() + "': " + ec.message());
        // Stays the entry's own path unless LinkInside replaces it with the target of a link.
        fs::path read = it->path();
        if (it->is_symlink(ec)) {
            std::string why;
            if (!LinkInside(it->path(), root, &read, &why)) {
                std::fprintf(stderr, "vorktool pack: warning: '%s' %s; left out\n",
                             it->path().string().c_str(), why.c_str());
                continue;
            }
        }
        // Folders get no entry of their own, since their names are part of the file names, so an
        // empty folder leaves no trace. FIFOs and devices are passed over too.
        if (!fs::is_regular_file(read, ec)) continue;
        // Packing into the folder being packed must not swallow the container itself.
        if (fs::exists(out, ec) && fs::equivalent(it->path(), out, ec)) continue;
        std::string name = PathToUtf8(it->path().lexically_relative(dir));
        std::replace(name.begin(), name.end(), '/', '\\');
        // The issue names its files in Windows-1252; a folder unpacked on Linux has them in UTF-8.
        std::string issueName;
        // Three cases: a name that converts is stored in Windows-1252; valid UTF-8 that does not
        // convert is kept as UTF-8 with a warning; bytes that are not UTF-8 are kept silently, as
        // a name already in single bytes.
        if (SingleByteOfUtf8(name, &issueName)) {
            name = issueName;
        } else if (std::vector<uint32_t> letters; DecodeUtf8(name, &letters)) {
            std::fprintf(stderr,
                         "vorktool pack: warning: '%s' has a character outside Windows-1252; no issue "
                         "text can name it\n",
                         name.c_str());
        }
        // Checked after the conversion, so an accented letter that took two bytes in UTF-8 counts
        // as one here.
        if (name.size() > 63) return Failure("pack", "name longer than 63 characters: " + name);
        sources.push_back({read, name});
    }
    // Directory iteration has no fixed order. Sorting by bytes makes the entry order depend on the
    // names alone, and settles which of two names differing only in case comes first.
    std::sort(sources.begin(), sources.end(),
              [](const Source& a, const Source& b) { return a.name < b.name; });
    for (size_t i = 1; i < sources.size(); ++i) {
        // Names equal but for case need not be neighbours after a byte sort: A.TXT, B.TXT, a.txt.
        // So each name is compared with all before it. Both files are still packed.
        for (size_t j = 0; j < i; ++j) {
            if (PathNamesEqual(sources[i].name.c_str(), sources[j].name.c_str())) {
                std::fprintf(stderr,
                             "vorktool pack: warning: '%s' differs from '%s' only in case; the reader finds "
                             "the first\n",
                             sources[i].name.c_str(), sources[j].name.c_str());
                break;
            }
        }
    }

    // The first 16 bytes are kept free for the header, which can be filled in only when the
    // directory's offset is known.
    std::vector<unsigned char> container(16, 0);
    std::vector<CrEntry> directory;
    long long unpackedTotal = 0;
    for (const auto& s : sources) {
        std::vector<unsigned char> bytes;
        if (!ReadWholeFile(s.path, &bytes)) return Failure("pack", "cannot read '" + s.path.string() + "'");
        // Offsets and sizes are stored as int. The test runs before anything is appended and
        // counts the unpacked size, which the stored data cannot exceed, plus 80 bytes for every
        // directory entry and one to spare. The int casts below rely on it.
        if (container.size() + bytes.size() + 80 * (sources.size() + 1) > 0x7FFFFFFFull)
            return Failure("pack", "the container would pass 2 GB");
        std::vector<unsigned char> packed;
        Lzrw3Compress(bytes.data(), static_cast<int>(bytes.size()), &packed);
        CrEntry entry{};
        entry.offset = static_cast<int>(container.size());
        entry.unpackedSize = static_cast<int>(bytes.size());
        std::strncpy(entry.name, s.name.c_str(), sizeof entry.name - 1);
        // Equal sizes count as no gain and are stored. An empty file always lands in the other
        // branch, with both sizes 0.
        if (packed.size() < bytes.size()) {
            entry.method = CR_METHOD_LZRW3;
            entry.packedSize = static_cast<int>(packed.size());
            container.insert(container.end(), packed.begin(), packed.end());
        } else {
            entry.method = CR_METHOD_STORED;
            entry.packedSize = static_cast<int>(bytes.size());
            container.insert(container.end(), bytes.begin(), bytes.end());
        }
        unpackedTotal += static_cast<long long>(bytes.size());
        directory.push_back(entry);
    }
    // The directory follows the data, so its offset is the container size at this point. One
    // stored file of 100 bytes sits at 16, the directory at 116, and the container ends at 196.
    CrHeader header{};
    std::memcpy(header.magic, "CRDATA00", 8);
    header.directoryOffset = static_cast<int>(container.size());
    header.entryCount = static_cast<int>(directory.size());
    CrPutHeader(header, container.data());
    for (const auto& e : directory) {
        unsigned char raw[80];
        CrPutEntry(e, raw);
        container.insert(container.end(), raw, raw + 80);
    }
    std::string why;
    if (!WriteNamedFile(out, container, &why))
        return Failure("pack", "cannot write '" + out.string() + "': " + why);
    std::printf("packed %zu files, %lld bytes, into %s (%zu bytes)\n", directory.size(), unpackedTotal,
                out.string().c_str(), container.size());
    return 0;
}

// The initialiser runs for its side effect: it enters RunPack, which has no name outside this
// file, in the command table.
const bool registered = RegisterCommand({"pack", "build a CR container from a folder", RunPack});

}  // namespace

/*
 * Compares the files around an issue with what its data file holds, and collects each mismatch as
 * a pair of file and message without printing or changing anything. Packed bytes come from the
 * open container or else from the archive on disk. On both paths HasLooseTwin first picks the
 * entries worth expanding, and CompareLoose then sets the bytes against each loose copy. The
 * remaining checks start from values the caller supplies: config bytes, the clock's geometry or a
 * page source.
 */
#include "check_issue_files.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "data/archive.h"
#include "data/cr_container.h"
#include "data/file_names.h"

namespace fs = std::filesystem;

namespace {

// The reader looks for a loose file under these prefixes before the data file.
const char* const kLoosePrefixes[] = {"", "data\\"};

bool ReadDisk(const std::string& path, std::vector<unsigned char>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Drops one leading "./", so "./data/a.txt" is reported as "data/a.txt".
std::string Shown(const std::string& disk) {
    return disk.rfind("./", 0) == 0 ? disk.substr(2) : disk;
}

// Both prefixes are tried, so one entry can give two findings.
void CompareLoose(const std::string& entry, const std::vector<unsigned char>& packed, CheckFindings* out) {
    for (const char* prefix : kLoosePrefixes) {
        std::string disk;
        if (!FindLooseFile((std::string(prefix) + entry).c_str(), &disk)) continue;
        std::vector<unsigned char> loose;
        // A loose file that cannot be read counts as different and is reported too.
        if (ReadDisk(disk, &loose) && loose == packed) continue;
        out->push_back({Shown(disk), "hides the packed '" + entry +
                                         "', whose bytes differ: the reader uses this loose copy "
                                         "(pack it or delete it)"});
    }
}

// Uses the same prefixes as CompareLoose but looks only at names, so no packed bytes are needed
// yet.
bool HasLooseTwin(const std::string& entry) {
    for (const char* prefix : kLoosePrefixes) {
        std::string disk;
        if (FindLooseFile((std::string(prefix) + entry).c_str(), &disk)) return true;
    }
    return false;
}

}  // namespace

CheckFindings LooseFilesHidingEntries(const std::string& dataFile) {
    CheckFindings found;
    std::string disk;
    // A data file that is not found gives an empty result, the same as no mismatch.
    if (!FindLooseFile(dataFile.c_str(), &disk)) return found;
    // Only entries with a loose twin are expanded.
    if (CrIsOpen()) {
        // Entries come from whichever container is open, not from dataFile, so the caller must
        // have opened that same file.
        for (int i = 0; i < CrEntryCount(); ++i) {
            const CrEntry* e = CrGetEntry(i);
            ByteBuffer entry;
            if (!e || !HasLooseTwin(e->name) || !CrRead(i, &entry)) continue;
            // With the extra byte kept, identical copies would differ in length and be reported.
            std::vector<unsigned char> bytes(entry.begin(), entry.end() - 1);  // without the closing zero
            CompareLoose(e->name, bytes, &found);
        }
        return found;
    }
    std::vector<ArchiveEntryInfo> entries;
    if (!ArchiveList(disk.c_str(), &entries)) return found;
    for (const ArchiveEntryInfo& e : entries) {
        std::vector<unsigned char> bytes;
        if (!HasLooseTwin(e.name) || !ArchiveExtractWithPassword(e.name.c_str(), disk.c_str(), &bytes))
            continue;
        CompareLoose(e.name, bytes, &found);
    }
    return found;
}

CheckFindings SourceConfigsThatDiffer(const std::vector<unsigned char>& readerCfg) {
    // Changes only the wording of the findings, since packing again does not help while a loose
    // copy wins.
    const bool loose = HasLooseTwin("vork.cfg");
    CheckFindings found;
    std::error_code error;
    // The error_code forms do not throw; a failed step ends the scan and keeps the findings so
    // far.
    for (fs::directory_iterator it(".", error), end; !error && it != end; it.increment(error)) {
        // A separate code, so one entry that cannot be examined is skipped without ending the
        // loop.
        std::error_code kind;
        if (!it->is_directory(kind)) continue;
        const std::string folder = it->path().filename().string();
        if (NameEqualNoCase(folder.c_str(), "data")) continue;  // loose files there are the reader's own
        std::string disk;
        if (!FindLooseFile((folder + "\\vork.cfg").c_str(), &disk)) continue;
        std::vector<unsigned char> copy;
        if (ReadDisk(disk, &copy) && copy == readerCfg) continue;
        found.push_back({Shown(disk), loose ? "differs from the loose vork.cfg the reader uses; packing '" +
                                                  folder + "' does not change it while that one is there"
                                            : "differs from the packed vork.cfg the reader uses; pack '" +
                                                  folder + "' again"});
    }
    return found;
}

CheckFindings ClockPlacement(int x, int y, int digitWidth, int digitHeight) {
    CheckFindings found;
    const int width = 4 * digitWidth + 4;  // HH MM with the reader's gaps
    // The edges are inclusive: digits of 20 x 30 make a width of 84, so x may reach 556 and y 450.
    if (x >= 0 && y >= 400 && x + width <= 640 && y + digitHeight <= 480) return found;
    found.push_back(
        {"vork.cfg", "the clock's digits (" + std::to_string(width) + " x " + std::to_string(digitHeight) +
                         " at " + std::to_string(x) + "," + std::to_string(y) +
                         ", !clock x and y) do not fit inside the bottom strip (0,400 to 640,480): "
                         "they are cut off or smear over the page"});
    return found;
}

// Walks the source once, tracking the page and whether its line has text. In
// "ab<br><left>c<right>" on page 0, <left> opens a fresh line and passes, while <right> follows
// "c" and gives offset 13.
int AlignmentTagInsideLine(const std::vector<unsigned char>& source, int page) {
    int current = 0;
    bool lineHasText = false;
    for (size_t i = 0; i < source.size(); ++i) {
        unsigned char c = source[i];
        if (c != '<') {
            // Spaces and control bytes are not text. A line feed in the source does not end the
            // line either; only <br> and <newpage> do.
            if (c > 32) lineHasText = true;
            continue;
        }
        // At most 128 bytes may stand between "<" and ">".
        size_t close = i + 1;
        while (close < source.size() && close <= i + 128 && source[close] != '>') ++close;
        if (close >= source.size() || source[close] != '>') {
            lineHasText = true;  // no tag: the reader reports it, and it is text here
            continue;
        }
        // The name stops at the first blank, so attributes do not disturb the comparison.
        size_t end = i + 1;
        while (end < close && source[end] > 32) ++end;
        std::string name(source.begin() + static_cast<long>(i) + 1, source.begin() + static_cast<long>(end));
        // tolower is undefined for negative values, hence the cast through unsigned char.
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (name == "br") {
            lineHasText = false;
        } else if (name == "newpage") {
            ++current;
            lineHasText = false;
        } else if (name == "left" || name == "right" || name == "center" || name == "aj") {
            if (current == page && lineHasText) return static_cast<int>(i);
        } else if (name == "char" || name == "image" || name == "imagetrans") {
            // These tags put something on the line, so an alignment tag after them is also
            // reported.
            lineHasText = true;
        }
        // Resumes after ">", so that attributes are not taken for text.
        i = close;
    }
    return -1;
}

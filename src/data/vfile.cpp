/*
 * Gives the program one file interface over disk files, built-in data and entries of a data file,
 * which is either a container or an archive. VOpen calls VOpenExact, which for reading tries the
 * built-in files, then loose files, then the data file, and retries with the base name when that
 * fails. The VFile it returns is either a stdio stream or a block of memory with a position, and
 * the read, seek and scan functions branch on that. The data file's settings and the cache of
 * expanded entries are shared by all opens; the container is probed on the first open unless
 * SetDataFile has done so already.
 */
#include "data/vfile.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <new>
#include <string>

#include "data/archive.h"
#include "data/builtin_files.h"
#include "data/cr_container.h"
#include "data/file_names.h"
#include "data/text_scan.h"
#include "platform/files.h"

namespace {

const char kDefaultDataFile[] = "data.cr";
const char* const kSearchPrefixes[] = {"", "data\\"};

struct DataFileSettings {
    std::string containerName = kDefaultDataFile;
    std::string archiveName = kDefaultDataFile;
    // True once a probe has been made, whether or not it found a container; CrIsOpen tells the
    // outcome.
    bool opened = false;
};

DataFileSettings g_dataFile;

void ProbeContainer() {
    // Set before the search, so that a missing data file is not probed again on each open.
    g_dataFile.opened = true;
    std::string disk;
    if (FindLooseFile(g_dataFile.containerName.c_str(), &disk))
        CrProbe(disk);
    else
        CrCloseContainer();
}

enum OpenMode { MODE_READ, MODE_UPDATE, MODE_CREATE, MODE_UNKNOWN };

// Only these three strings are accepted; "r" or "wb" gives MODE_UNKNOWN, and the open fails.
OpenMode ParseMode(const char* mode) {
    if (!mode) return MODE_UNKNOWN;
    if (NameEqualNoCase(mode, "rb")) return MODE_READ;
    if (NameEqualNoCase(mode, "r+b")) return MODE_UPDATE;
    if (NameEqualNoCase(mode, "w+b")) return MODE_CREATE;
    return MODE_UNKNOWN;
}

// Takes over the stream: it is closed here when the VFile cannot be allocated, so callers need not
// clean up.
VFile* NewDiskFile(FILE* stream) {
    VFile* file = new (std::nothrow) VFile;
    if (!file) {
        std::fclose(stream);
        return nullptr;
    }
    file->kind = VFILE_STDIO;
    file->stream = stream;
    return file;
}

// The size is passed separately because the buffer holds one zero byte more than the file. The
// data pointer is taken after the move, so that it points into the buffer the file owns.
VFile* NewMemoryFile(ByteBuffer&& bytes, int size) {
    VFile* file = new (std::nothrow) VFile;
    if (!file) return nullptr;
    file->kind = VFILE_MEMORY;
    file->owned = std::move(bytes);
    file->data = file->owned.data();
    file->size = size;
    return file;
}

bool IsMemory(const VFile* file) {
    return file->kind != VFILE_STDIO;
}

// Entries expanded while VKeepEntries is on, by container block or folded archive name; a
// failed read is kept as an empty buffer. Container entries that share one block (a
// directory may point many names at the same bytes) share one kept copy. The least
// recently used go once the kept bytes pass kKeptBytes, except the newest, so an issue
// of many large files costs at most that or its largest entry, not all of them.
constexpr size_t kKeptBytes = size_t(64) << 20;

struct EntryCache {
    bool on = false;
    std::list<std::pair<std::string, ByteBuffer>> entries;  // most recent first
    std::map<std::string, std::list<std::pair<std::string, ByteBuffer>>::iterator> byKey;
    size_t bytes = 0;

    void Clear() {
        entries.clear();
        byKey.clear();
        bytes = 0;
    }
    const ByteBuffer* Find(const std::string& key) {
        auto at = byKey.find(key);
        if (at == byKey.end()) return nullptr;
        // A hit moves to the front. Splicing within a list keeps its iterators valid, so byKey
        // needs no update.
        entries.splice(entries.begin(), entries, at->second);
        return &at->second->second;
    }
    // ReadEntry calls this only after Find has missed, so the key is new. With 40 MiB kept, adding
    // 30 MiB makes 70, over the limit of 64, and the older entry goes; a single entry of 100 MiB
    // stays until another arrives.
    void Keep(const std::string& key, const ByteBuffer& kept) {
        entries.emplace_front(key, kept);
        byKey[key] = entries.begin();
        bytes += kept.size();
        while (entries.size() > 1 && bytes > kKeptBytes) {
            bytes -= entries.back().second.size();
            // The key is read from the list node, so it has to leave the map before the node is
            // destroyed.
            byKey.erase(entries.back().first);
            entries.pop_back();
        }
    }
};
EntryCache g_entryCache;

// Makes spellings of one name share a key: "DATA\Dos.fnt" becomes "data/dos.fnt". The cast to
// unsigned char is needed because tolower is undefined for negative values.
std::string FoldedName(const char* name) {
    std::string folded = name;
    for (char& c : folded)
        c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

// The leading "c" keeps these keys apart from archive names, which start with "a". Offset 4096,
// method 2, sizes 100 and 300 give "c4096:2:100:300".
std::string ContainerBlockKey(const CrEntry& entry) {
    return "c" + std::to_string(entry.offset) + ":" + std::to_string(entry.method) + ":" +
           std::to_string(entry.packedSize) + ":" + std::to_string(entry.unpackedSize);
}

// An entry's bytes (with the trailing zero) through read, or a copy of those kept from an
// earlier read.
template <class Read>
int ReadEntry(const std::string& key, ByteBuffer* bytes, Read read) {
    if (g_entryCache.on) {
        if (const ByteBuffer* kept = g_entryCache.Find(key)) {
            bytes->assign(kept->begin(), kept->end());
            // A successful read holds at least the trailing zero, even for an empty file, so an
            // empty buffer can only mean a failure.
            return !bytes->empty();
        }
    }
    int ok = read(bytes);
    if (!ok) bytes->clear();
    if (g_entryCache.on) g_entryCache.Keep(key, *bytes);
    return ok;
}

}  // namespace

void VKeepEntries(int on) {
    // Switching in either direction drops what was kept, so turning the cache on again starts it
    // empty.
    g_entryCache.on = on != 0;
    g_entryCache.Clear();
}

size_t VKeptEntryBytes() {
    return g_entryCache.bytes;
}

void ResetVFileState() {
    g_dataFile = DataFileSettings{};
    g_entryCache.on = false;
    g_entryCache.Clear();
    CrCloseContainer();
}

void SetDataFile(const char* path) {
    std::string name = path ? path : "";
    g_dataFile.containerName = name;
    g_dataFile.archiveName = name;
    // The keys do not name the data file, so entries kept from the previous one could otherwise be
    // returned for the new one.
    g_entryCache.Clear();
    ProbeContainer();
}

void VReopenDataFile() {
    g_entryCache.entries.clear();
    ProbeContainer();
}

int DataFileFound() {
    if (!g_dataFile.opened) ProbeContainer();
    // An open container is enough; otherwise the file has to read as an archive with at least one
    // entry.
    if (CrIsOpen()) return 1;
    std::string disk;
    if (!FindLooseFile(g_dataFile.archiveName.c_str(), &disk)) return 0;
    return ArchiveCount(disk.c_str()) > 0;
}

VFile* VOpenExact(const char* name, const char* mode, ArchiveFailure* archiveWhy) {
    if (archiveWhy) *archiveWhy = ARCHIVE_FAILURE_NONE;
    if (!name || !name[0]) return nullptr;
    if (!g_dataFile.opened) ProbeContainer();
    OpenMode openMode = ParseMode(mode);
    if (openMode == MODE_UNKNOWN) return nullptr;

    // Writing works on loose disk files only. An update needs an existing file, while creating
    // needs just a path that can be written.
    if (openMode != MODE_READ) {
        std::string disk;
        bool found = openMode == MODE_UPDATE ? FindLooseFile(name, &disk) : FindWritePath(name, &disk);
        if (!found) return nullptr;
        FILE* stream = openMode == MODE_UPDATE ? OpenDiskFile(disk.c_str(), "r+b")
                                               : CreateWithoutFollowing(disk.c_str());
        return stream ? NewDiskFile(stream) : nullptr;
    }

    const unsigned char* builtin = nullptr;
    int builtinSize = 0;
    // Built-in files come first, so a loose file of the same name does not replace them. Their
    // bytes are not owned by the VFile.
    if (BuiltinFind(name, &builtin, &builtinSize)) {
        VFile* file = new (std::nothrow) VFile;
        if (!file) return nullptr;
        file->kind = VFILE_BUILTIN;
        file->data = builtin;
        file->size = builtinSize;
        return file;
    }

    for (const char* prefix : kSearchPrefixes) {
        std::string path = std::string(prefix) + name;
        // The limit applies to each prefixed path, so a name close to it may still be tried
        // without the "data\" prefix.
        if (path.size() > static_cast<size_t>(kVFilePathMax)) continue;
        std::string disk;
        if (!FindLooseFile(path.c_str(), &disk)) continue;
        FILE* stream = OpenDiskFile(disk.c_str(), "rb");
        // A file that is found but does not open is passed over, and the search goes on to the
        // next prefix and then the data file.
        if (stream) return NewDiskFile(stream);
    }

    if (CrIsOpen()) {
        // The container and the archive are one file: an open container is no archive.
        int index = CrFind(name);
        if (index < 0) return nullptr;
        ByteBuffer bytes;
        if (!ReadEntry(ContainerBlockKey(*CrGetEntry(index)), &bytes,
                       [index](ByteBuffer* b) { return CrRead(index, b); }))
            return nullptr;
        return NewMemoryFile(std::move(bytes), CrGetEntry(index)->unpackedSize);
    }

    std::string archive;
    if (!FindLooseFile(g_dataFile.archiveName.c_str(), &archive)) return nullptr;
    auto extract = [&](ByteBuffer* bytes) {
        std::vector<unsigned char> extracted;
        if (!ArchiveExtractWithPassword(name, archive.c_str(), &extracted, archiveWhy)) return 0;
        try {
            // One copy: small beside the decompression, and it keeps the archive reader apart.
            bytes->reserve(extracted.size() + 1);
            bytes->assign(extracted.begin(), extracted.end());
            bytes->push_back(0);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        return 1;
    };
    ByteBuffer bytes;
    if (!ReadEntry("a" + FoldedName(name), &bytes, extract)) return nullptr;
    // Reading the size in the same call is fine: std::move only casts, and the buffer is emptied
    // inside NewMemoryFile, after both arguments are evaluated. The 1 taken off is the trailing
    // zero.
    return NewMemoryFile(std::move(bytes), static_cast<int>(bytes.size()) - 1);
}

VFile* VOpenMemory(const std::vector<unsigned char>& bytes) {
    // Leaves room for the trailing zero within an int.
    if (bytes.size() >= static_cast<size_t>(INT_MAX)) return nullptr;
    try {
        ByteBuffer copy(bytes.begin(), bytes.end());
        copy.push_back(0);
        return NewMemoryFile(std::move(copy), static_cast<int>(bytes.size()));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

VFile* VOpen(const char* name, const char* mode, ArchiveFailure* archiveWhy) {
    VFile* file = nullptr;
    ArchiveFailure why = ARCHIVE_FAILURE_NONE;
    try {
        file = VOpenExact(name, mode, &why);
        if (!file && name) {
            // Issues name files with folders the reader's copy may not have ("DATA\dos.fnt"):
            // retry with the base name. The first name's reason stays unless it only was missing.
            const char* base = nullptr;
            // Starts at the second character, so a separator at the very front gives no base name
            // and no retry. In "a\b\c.txt" the last separator wins and base is "c.txt".
            for (const char* p = name + 1; *p; ++p) {
                if (*p == '\\' || *p == '/') base = p + 1;
            }
            ArchiveFailure baseWhy = ARCHIVE_FAILURE_NONE;
            // The mode is passed on unchanged, so a file to be written also falls back to its base
            // name when the folder in its name cannot be used.
            if (base && *base) file = VOpenExact(base, mode, &baseWhy);
            if ((why == ARCHIVE_FAILURE_NONE || why == ARCHIVE_ENTRY_MISSING) &&
                baseWhy != ARCHIVE_FAILURE_NONE)
                why = baseWhy;
        }
    } catch (const std::exception&) {
        // Allocation failures and other standard exceptions end here as a failed open, with the
        // reason gathered so far.
        file = nullptr;
    }
    if (archiveWhy) *archiveWhy = file ? ARCHIVE_FAILURE_NONE : why;
    return file;
}

int VClose(VFile* file) {
    if (!file) return 0;
    int result = 1;
    // The result depends on the kind: fclose's value for a disk file, where 0 is success, and 1
    // for a memory file.
    if (file->kind == VFILE_STDIO) result = file->stream ? std::fclose(file->stream) : 0;
    delete file;
    return result;
}

int VGetc(VFile* file) {
    if (!file) return -1;
    if (!IsMemory(file)) return std::fgetc(file->stream);
    // The end of a memory file reads as 0, not EOF. Bytes from 0x80 up come back negative, so 0xFF
    // gives -1 and callers have to mask the value.
    if (file->pos >= file->size) return 0;
    return static_cast<signed char>(file->data[file->pos++]);
}

int VRead(void* destination, int elementSize, int elementCount, VFile* file) {
    if (!file || !destination || elementSize <= 0 || elementCount <= 0) return 0;
    if (!IsMemory(file))
        return static_cast<int>(std::fread(destination, elementSize, elementCount, file->stream));
    if (file->pos >= file->size) return 0;
    // Computed in 64 bits, since the product of two ints may not fit in one. With 10 bytes left, 3
    // elements of 4 copy all 10 bytes and move to the end, but the result counts only the 2 whole
    // elements.
    int64_t n = static_cast<int64_t>(elementSize) * elementCount;
    if (n > file->size - file->pos) n = file->size - file->pos;
    std::memcpy(destination, file->data + file->pos, static_cast<size_t>(n));
    file->pos += static_cast<int>(n);
    return static_cast<int>(n / elementSize);
}

int VSeek(VFile* file, int offset, int origin) {
    if (!file) return 0;
    if (!IsMemory(file)) return std::fseek(file->stream, offset, origin);
    int64_t t;
    int64_t size = file->size;
    switch (origin) {
        case 0:
        case 1:
            t = (origin == 0 ? 0 : file->pos) + static_cast<int64_t>(offset);
            // From the start or the current position a seek stops at the last byte; only origin 2
            // reaches the end. In a file of 10 bytes, offset 50 from the start gives 9, and offset
            // 0 from the end gives 10.
            if (t >= size) t = size - 1;
            break;
        case 2:
            t = size + offset;
            if (t > size) t = size;
            break;
        default:
            return 0;
    }
    if (t < 0) t = 0;
    file->pos = static_cast<int>(t);
    return 1;
}

int VTell(VFile* file) {
    if (!file) return -1;
    if (!IsMemory(file)) return static_cast<int>(std::ftell(file->stream));
    return file->pos;
}

int VEof(VFile* file) {
    if (!file) return 1;
    // A disk file reports its end only after a read has run into it, a memory file as soon as the
    // position reaches the size.
    if (!IsMemory(file)) return std::feof(file->stream) != 0;
    return file->pos >= file->size;
}

int VScanf(VFile* file, const char* format, void* target) {
    if (!file || !format) return 0;
    if (!IsMemory(file)) return std::fscanf(file->stream, format, target);
    if (file->pos >= file->size) return 0;
    // The byte after the last one is zero for both memory kinds, so sscanf stops there.
    const char* at = reinterpret_cast<const char*>(file->data + file->pos);
    std::sscanf(at, format, target);

    auto isSpace = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    // sscanf does not say how far it read, so the position moves past one white-space-delimited
    // word, whatever the format consumed. From 0 in " 42 7", p and w are both 1 and the word has 2
    // bytes, so the position becomes 3. One call should therefore convert one word.
    int oldPos = file->pos;
    int p = oldPos;
    while (p < file->size && file->data[p] <= 32) ++p;
    int w = oldPos;
    while (w < file->size && isSpace(file->data[w])) ++w;
    int wordLength = 0;
    while (w + wordLength < file->size && file->data[w + wordLength] != 0 &&
           !isSpace(file->data[w + wordLength]))
        ++wordLength;
    int64_t next = static_cast<int64_t>(p) + wordLength;
    file->pos = next >= file->size ? file->size : static_cast<int>(next);
    return 0;
}

int VPutc(int byte, VFile* file) {
    if (!file || IsMemory(file)) return 0;
    return std::fputc(byte, file->stream);
}

int VWrite(const void* source, int elementSize, int elementCount, VFile* file) {
    if (!file || IsMemory(file) || !source || elementSize <= 0 || elementCount <= 0) return 0;
    return static_cast<int>(std::fwrite(source, elementSize, elementCount, file->stream));
}

int VReadString(VFile* file, char* buffer, int bufferSize) {
    if (!buffer || bufferSize <= 0) return 1;
    buffer[0] = '\0';
    if (!file) return 1;
    // A 0xFF byte in a memory file has the same value as EOF, so EOF ends the string only for disk
    // files.
    bool disk = !IsMemory(file);
    int stored = 0;
    int c = VGetc(file);
    // A memory file gives 0 at its end, a disk file EOF; both end the string.
    while ((c & 0xFF) != 0 && !(disk && c == EOF)) {
        // A string too long for the buffer is cut but still read to its zero, so the next call
        // starts at the next string. A buffer of 4 keeps "abc" of "abcdef".
        if (stored < bufferSize - 1) buffer[stored++] = static_cast<char>(c);
        c = VGetc(file);
    }
    buffer[stored] = '\0';
    return 1;
}

int VFindKey(VFile* file, char* value, const char* key, int valueSize) {
    if (!file || !value || !key || valueSize <= 0) return 0;
    value[0] = '\0';
    char record[1024];
    char skipped[1024];
    // Each search starts over from the beginning, so keys can be asked for in any order; of
    // duplicate keys the first wins.
    VSeek(file, 0, 0);
    while (!VEof(file)) {
        VReadString(file, record, sizeof record);
        // The file alternates "@key" and value, each ended by a zero byte. A record without the
        // "@" ends the search, which also covers the empty string read at the end of a disk file.
        if (record[0] != '@') return 0;
        if (NameEqualNoCase(record + 1, key)) {
            VReadString(file, value, valueSize);
            return 1;
        }
        VReadString(file, skipped, sizeof skipped);
    }
    return 0;
}

int VReadKeyInt(VFile* file, int* target, const char* key) {
    char value[kVFileStringSize];
    if (!VFindKey(file, value, key, sizeof value)) return 0;
    // The result tells only that the key exists; whether its value was a number is not reported.
    if (target) ScanInt(value, target);
    return 1;
}

int VReadKeyFloat(VFile* file, float* target, const char* key) {
    char value[kVFileStringSize];
    if (!VFindKey(file, value, key, sizeof value)) return 0;
    if (target) ScanFloat(value, target);
    return 1;
}

int VLoadFile(const char* name, std::vector<unsigned char>* contents, ArchiveFailure* archiveWhy) {
    contents->clear();
    VFilePtr file(VOpen(name, "rb", archiveWhy));
    if (!file) return 0;
    // Seeking from the end is the one way to get the full size, as VSeek's other origins stop a
    // byte short in memory files.
    VSeek(file.get(), 0, 2);
    int size = VTell(file.get());
    VSeek(file.get(), 0, 0);
    if (size < 0) return 0;
    try {
        contents->resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Asks for one element of the whole size, so 1 means every byte arrived. An empty file skips
    // the read and still succeeds.
    if (size > 0 && VRead(contents->data(), size, 1, file.get()) != 1) {
        contents->clear();
        return 0;
    }
    return 1;
}

#include "text/export.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/file_names.h"
#include "data/vfile.h"
#include "platform/atomic_file.h"
#include "text/aua.h"
#include "text/link_address.h"

namespace {
constexpr ExportStyle kFirstExportStyle = {"Verdana", 2, "FFFFFF"};
}

ExportStyle g_exportStyle = kFirstExportStyle;

namespace {

constexpr int kTagSearch = 128;
// A tab wider than the page has no meaning; the cap keeps a bad number from writing a
// huge page.
constexpr int kMaxSpaces = 640;

// The files of one save. Each is written whole beside its place and all of them are
// renamed into place only when every one was written, so a full disk or a kill keeps an
// earlier save of the same article byte for byte.
struct SaveSet {
    std::vector<StagedFile> files;
    std::vector<std::string> paths;
    bool failed = false;
    std::string why;  // the first failure: what, where
};

// The save being written by ExportHTMLSource; pictures join it.
SaveSet* g_saveSet = nullptr;

bool Fail(SaveSet* set, const std::string& path, const std::string& reason) {
    if (!set->failed) set->why = path + ": " + reason;
    set->failed = true;
    return false;
}

bool StageInto(SaveSet* set, const char* name, const void* data, size_t size) {
    std::string disk;
    if (!FindWritePath(name, &disk)) return Fail(set, name, "its folder is missing");
    if (std::find(set->paths.begin(), set->paths.end(), disk) != set->paths.end()) return true;
    RemoveStaleTemporaries(disk.c_str());
    StagedFile staged;
    std::string error;
    if (!StageFile(disk.c_str(), data, size, 0666, &staged, &error)) return Fail(set, disk, error);
    set->files.push_back(std::move(staged));
    set->paths.push_back(disk);
    return true;
}

// The pictures first and the page last, so that a page never refers to what is missing.
bool CommitAll(SaveSet* set) {
    if (set->failed) return false;
    for (size_t i = 0; i < set->files.size(); i++) {
        std::string error;
        if (!CommitStagedFile(&set->files[i], &error)) return Fail(set, set->paths[i], error);
    }
    return true;
}

bool WriteWholeFile(const char* name, const void* data, size_t size, std::string* why) {
    SaveSet set;
    const bool ok = StageInto(&set, name, data, size) && CommitAll(&set);
    if (!ok && why) *why = set.why;
    return ok;
}

void Append(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string* out, const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n > 0) out->append(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

// Issue text as HTML text or attribute value: whatever it holds stays text. (The colour,
// written without quotes, can hold no blank: tag arguments end at one.)
void AppendEscaped(std::string* out, const char* text) {
    for (const char* c = text; *c; c++) {
        switch (*c) {
            case '&':
                out->append("&amp;");
                break;
            case '<':
                out->append("&lt;");
                break;
            case '>':
                out->append("&gt;");
                break;
            case '"':
                out->append("&quot;");
                break;
            case '\'':
                out->append("&#39;");
                break;
            default:
                out->push_back(*c);
        }
    }
}

void AppendEscapedByte(std::string* out, unsigned char byte) {
    const char text[2] = {static_cast<char>(byte), 0};
    AppendEscaped(out, text);
}

void OpenFont(std::string* out) {
    out->append("<font face=\"");
    AppendEscaped(out, g_exportStyle.face);
    Append(out, "\" size=%i color=#", g_exportStyle.size);
    AppendEscaped(out, g_exportStyle.color);
    out->push_back('>');
}

int Number(const char* text) {
    int value = 0;
    if (std::sscanf(text, "%i", &value) != 1) return 0;
    return value;
}

void Repeat(std::string* out, const char* text, int times) {
    if (times > kMaxSpaces) times = kMaxSpaces;
    for (int i = 0; i < times; i++) out->append(text);
}

void SetColorFromNumbers(int red, int green, int blue) {
    char text[64];
    std::snprintf(text, sizeof text, "%2X%2X%2X", red, green, blue);
    for (char* c = text; *c; c++) {
        if (*c == ' ') *c = '0';
    }
    std::snprintf(g_exportStyle.color, sizeof g_exportStyle.color, "%.15s", text);
}

void SetColorFromText(const char* text) {
    size_t length = std::min<size_t>(std::strlen(text), 6);
    char color[7];
    size_t pad = 6 - length;
    std::memset(color, '0', pad);
    std::memcpy(color + pad, text, length);
    color[6] = 0;
    std::snprintf(g_exportStyle.color, sizeof g_exportStyle.color, "%s", color);
}

// The pictures of the page being written. Each is saved beside the page as the page's
// name without ".htm", a ".", and its own plain name ("Article.photo.jpg"): a page name
// holds no ".", so no two pages' pictures can meet, nor a picture another page. Two
// different pictures of one page with the same plain name get "-2", "-3" before the
// extension; one picture named twice keeps one file.
struct PagePictures {
    std::string folder;                                      // with a closing "/", or empty
    std::string stem;                                        // the page's name without its extension
    std::vector<std::pair<std::string, std::string>> saved;  // picture name, file name
};
PagePictures g_pictures;

void StartPagePictures(const char* outputName) {
    g_pictures = PagePictures();
    const char* base = outputName;
    for (const char* c = outputName; *c; c++)
        if (*c == '/' || *c == '\\') base = c + 1;
    g_pictures.folder.assign(outputName, static_cast<size_t>(base - outputName));
    const char* dot = std::strchr(base, '.');
    g_pictures.stem = dot ? std::string(base, static_cast<size_t>(dot - base)) : std::string(base);
}

// The file name (without the folder) a picture of the page is saved under; empty when its
// name leaves nothing usable.
std::string PictureFileName(const char* pictureName) {
    for (const auto& [name, file] : g_pictures.saved)
        if (PathNamesEqual(name.c_str(), pictureName)) return file;
    char plain[256];
    ExportImageName(pictureName, plain, sizeof plain);
    if (!plain[0]) return {};
    // The saved articles' own extensions stay theirs.
    std::string own = plain;
    if (NameEqualNoCase(plain, "htm") || NameEqualNoCase(plain, "bin") || NameEqualNoCase(plain, "txt"))
        own = "_" + own;
    std::string file = g_pictures.stem + "." + own;
    const size_t dot = own.rfind('.');
    for (int n = 2;; n++) {
        bool taken = false;
        for (const auto& saved : g_pictures.saved)
            taken = taken || NameEqualNoCase(saved.second.c_str(), file.c_str());
        if (!taken) break;
        const std::string suffix = "-" + std::to_string(n);
        file = g_pictures.stem + "." +
               (dot == std::string::npos || dot == 0 ? own + suffix
                                                     : own.substr(0, dot) + suffix + own.substr(dot));
    }
    g_pictures.saved.emplace_back(pictureName, file);
    return file;
}

void WriteImage(std::string* out, const char* name, const char* align) {
    const std::string file = PictureFileName(name);
    if (file.empty()) return;
    ExportImage(name, (g_pictures.folder + file).c_str());
    out->append("<img src=\"");
    AppendEscaped(out, file.c_str());
    out->push_back('"');
    if (align) Append(out, " align=%s", align);
    out->push_back('>');
}

void WriteLinkStart(std::string* out, const char* target) {
    // A link the reader would not open gets no address in the page either.
    const std::string address = LinkAddress(target);
    if (address.empty()) {
        out->append("<a target=\"_blank\">");
        return;
    }
    out->append("<a href=\"");
    AppendEscaped(out, address.c_str());
    out->append("\" target=\"_blank\">");
}

// Translates one tag; returns how many extra source bytes it consumed after its ">".
int TranslateTag(std::string* out, const char* tag, int tagLength, const unsigned char* rest, int restSize) {
    char name[128] = {}, a1[128] = {}, a2[128] = {}, a3[128] = {}, a4[128] = {};
    int fields = std::sscanf(tag, "%127s %127s %127s %127s %127s", name, a1, a2, a3, a4);
    if (fields < 1) return 0;
    int n1 = Number(a1), n2 = Number(a2), n3 = Number(a3);

    if (NameEqualNoCase(name, "char")) {
        char c = ' ';
        int consumed = 0;
        if (tagLength == 6 && tag[4] == ' ') {
            c = tag[5];
        } else if (tagLength == 5 && tag[4] == ' ' && restSize > 0 && rest[0] == '>') {
            c = '>';
            consumed = 1;
        }
        OpenFont(out);
        AppendEscapedByte(out, static_cast<unsigned char>(c));
        out->append("</font>");
        return consumed;
    }
    if (NameEqualNoCase(name, "font")) {
        std::snprintf(g_exportStyle.face, sizeof g_exportStyle.face, "%s", a1);
    } else if (NameEqualNoCase(name, "color")) {
        if (fields >= 3) {
            SetColorFromNumbers(n1, n2, n3);
        } else {
            SetColorFromText(a1);
        }
    } else if (NameEqualNoCase(name, "size")) {
        g_exportStyle.size = n1 / 5;
    } else if (NameEqualNoCase(name, "br")) {
        out->append("<br>");
    } else if (NameEqualNoCase(name, "b")) {
        out->append("<b>");
    } else if (NameEqualNoCase(name, "/b")) {
        out->append("</b>");
    } else if (NameEqualNoCase(name, "i")) {
        out->append("<i>");
    } else if (NameEqualNoCase(name, "/i")) {
        out->append("</i>");
    } else if (NameEqualNoCase(name, "ul")) {
        out->append("<u>");
    } else if (NameEqualNoCase(name, "/ul")) {
        out->append("</u>");
    } else if (NameEqualNoCase(name, "tab")) {
        Repeat(out, "&nbsp;", n1 / 10);
    } else if (NameEqualNoCase(name, "ctab")) {
        Repeat(out, "&nbsp;", n1);
    } else if (NameEqualNoCase(name, "image") || NameEqualNoCase(name, "imagetrans")) {
        WriteImage(out, a1, nullptr);
    } else if (NameEqualNoCase(name, "imagexy") || NameEqualNoCase(name, "imagexytrans")) {
        WriteImage(out, a1, n2 >= 300 ? "right" : "left");
    } else if (NameEqualNoCase(name, "link")) {
        WriteLinkStart(out, a1);
    } else if (NameEqualNoCase(name, "/link")) {
        out->append("</a>");
    }
    return 0;
}

}  // namespace

void ExportImageName(const char* pictureName, char* out, int outSize) {
    if (outSize <= 0) return;
    const char* base = pictureName;
    for (const char* c = pictureName; *c; c++) {
        if (*c == '/' || *c == '\\' || *c == ':') base = c + 1;
    }
    if (!std::strcmp(base, ".") || !std::strcmp(base, "..")) base = "";
    // A plain name, the same on every file system and in the page's address: letters,
    // digits, "." and "_". A leading "." would make a hidden file.
    std::string name;
    for (const char* c = base; *c; c++) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        name.push_back(byte < 128 && (std::isalnum(byte) || byte == '.') ? *c : '_');
    }
    if (!name.empty() && name[0] == '.') name[0] = '_';
    std::snprintf(out, static_cast<size_t>(outSize), "%s", name.c_str());
}

void ExportImage(const char* pictureName, const char* diskName) {
    // Read first: the picture may be a loose file of the same name in this folder.
    std::vector<unsigned char> bytes;
    if (!VLoadFile(pictureName, &bytes)) return;
    // Within a save, a picture that cannot be written fails the whole save.
    if (g_saveSet) {
        if (!StageInto(g_saveSet, diskName, bytes.data(), bytes.size())) g_saveSet->failed = true;
        return;
    }
    WriteWholeFile(diskName, bytes.data(), bytes.size(), nullptr);
}

int CopyArticleFile(const char* outputName, const char* sourceName, std::string* why) {
    // The whole source is read before the output is created, so saving over the source
    // itself cannot empty it.
    std::vector<unsigned char> bytes;
    if (!VLoadFile(sourceName, &bytes)) {
        if (why) *why = std::string(sourceName) + ": cannot be read";
        return 0;
    }
    return WriteWholeFile(outputName, bytes.data(), bytes.size(), why) ? 1 : 0;
}

int ExportHTMLSource(const char* outputName, const char* pageTitle, const unsigned char* source, int size,
                     std::string* why) {
    std::string disk;
    if (!FindWritePath(outputName, &disk)) {
        if (why) *why = std::string(outputName) + ": its folder is missing";
        return 0;
    }
    StartPagePictures(outputName);
    SaveSet set;
    g_saveSet = &set;

    std::string out;
    out.append("<html>\n<head>\n");
    // Article bytes are copied as they are: Windows-1252, which Latin-1 is a part of.
    out.append("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\n");
    // Nothing in a saved page may run: the issue wrote its words, not its code.
    out.append(
        "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'none'; object-src 'none'\">\n");
    out.append("<title>");
    AppendEscaped(&out, pageTitle ? pageTitle : "");
    out.append("</title>\n");
    out.append("</head>\n<body bgcolor=#192B4F>\n");
    OpenFont(&out);

    bool afterBr = false;
    int i = 0;
    while (i < size) {
        unsigned char byte = source[i];
        if (byte == '<') {
            int limit = std::min(size, i + 1 + kTagSearch);
            int close = -1;
            for (int j = i + 1; j < limit; j++) {
                if (source[j] == '>') {
                    close = j;
                    break;
                }
            }
            if (close >= 0) {
                char tag[kTagSearch + 1];
                int tagLength = close - i - 1;
                std::memcpy(tag, source + i + 1, static_cast<size_t>(tagLength));
                tag[tagLength] = 0;
                bool isBr = NameEqualNoCase(tag, "br");
                int consumed = 0;
                if (!isBr) out.append("</font>");
                if (!(isBr && afterBr)) {
                    consumed = TranslateTag(&out, tag, tagLength, source + close + 1, size - close - 1);
                }
                i = close + 1 + consumed;
                if (!isBr) OpenFont(&out);
                afterBr = isBr;
                continue;
            }
            // No closing bracket nearby: not a tag, the byte is text.
        }
        // A line break becomes one blank: the carriage return of CR LF, or a line feed
        // alone (sources written on Unix), which would otherwise join two words.
        if (byte == 13 || (byte == 10 && (i == 0 || source[i - 1] != 13))) {
            out.push_back(' ');
        } else if (byte >= 32) {
            AppendEscapedByte(&out, byte);
            if (byte > 32) afterBr = false;
        }
        i++;
    }
    out.append("</font></body>\n</html>\n");

    g_saveSet = nullptr;
    if (StageInto(&set, outputName, out.data(), out.size()) && CommitAll(&set)) return 1;
    if (why) *why = set.why;
    return 0;
}

int ExportHTML(const char* outputName, const char* pageTitle, const AuaArticle* article, std::string* why) {
    int size = std::min(article->size, static_cast<int>(article->source.size()));
    return ExportHTMLSource(outputName, pageTitle, article->source.data(), size, why);
}

void ResetExportState() {
    g_exportStyle = kFirstExportStyle;
    g_pictures = PagePictures();
    g_saveSet = nullptr;
}

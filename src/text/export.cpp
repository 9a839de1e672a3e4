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
};

// The save being written by ExportHTMLSource; pictures join it.
SaveSet* g_saveSet = nullptr;

bool StageInto(SaveSet* set, const char* name, const void* data, size_t size) {
    std::string disk;
    if (!FindWritePath(name, &disk)) return false;
    if (std::find(set->paths.begin(), set->paths.end(), disk) != set->paths.end()) return true;
    RemoveStaleTemporaries(disk.c_str());
    StagedFile staged;
    if (!StageFile(disk.c_str(), data, size, 0666, &staged)) return false;
    set->files.push_back(std::move(staged));
    set->paths.push_back(disk);
    return true;
}

// The pictures first and the page last, so that a page never refers to what is missing.
bool CommitAll(SaveSet* set) {
    if (set->failed) return false;
    for (StagedFile& file : set->files) {
        if (!CommitStagedFile(&file)) return false;
    }
    return true;
}

bool WriteWholeFile(const char* name, const void* data, size_t size) {
    SaveSet set;
    return StageInto(&set, name, data, size) && CommitAll(&set);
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

void OpenFont(std::string* out) {
    Append(out, "<font face=\"%s\" size=%i color=#%s>", g_exportStyle.face, g_exportStyle.size,
           g_exportStyle.color);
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

// The folder of the page being written; its pictures go beside it.
std::string g_pageFolder;

std::string FolderOf(const char* path) {
    const char* slash = nullptr;
    for (const char* c = path; *c; c++)
        if (*c == '/' || *c == '\\') slash = c;
    return slash ? std::string(path, static_cast<size_t>(slash - path)) : std::string();
}

void WriteImage(std::string* out, const char* name, const char* align) {
    ExportImage(name, g_pageFolder.c_str());
    char base[256];
    ExportImageName(name, base, sizeof base);
    if (!base[0]) return;
    if (align) {
        Append(out, "<img src=\"%s\" align=%s>", base, align);
    } else {
        Append(out, "<img src=\"%s\">", base);
    }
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
        out->push_back(c);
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
        Append(out, "<a href=\"%s\" target=\"_blank\">", a1);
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
    std::snprintf(out, static_cast<size_t>(outSize), "%s", base);
    // A picture must not land as a hidden file such as ".bashrc" when the issue sits in
    // a home folder; the page refers to the same changed name.
    if (out[0] == '.') out[0] = '_';
}

void ExportImage(const char* pictureName, const char* folder) {
    char base[256];
    ExportImageName(pictureName, base, sizeof base);
    if (!base[0]) return;
    // Read first: the picture may be a loose file of the same name in this folder.
    std::vector<unsigned char> bytes;
    if (!VLoadFile(pictureName, &bytes)) return;
    std::string path = folder && *folder ? std::string(folder) + "/" + base : std::string(base);
    // Within a save, a picture that cannot be written fails the whole save.
    if (g_saveSet) {
        if (!StageInto(g_saveSet, path.c_str(), bytes.data(), bytes.size())) g_saveSet->failed = true;
        return;
    }
    WriteWholeFile(path.c_str(), bytes.data(), bytes.size());
}

int CopyArticleFile(const char* outputName, const char* sourceName) {
    // The whole source is read before the output is created, so saving over the source
    // itself cannot empty it.
    std::vector<unsigned char> bytes;
    if (!VLoadFile(sourceName, &bytes)) return 0;
    return WriteWholeFile(outputName, bytes.data(), bytes.size()) ? 1 : 0;
}

int ExportHTMLSource(const char* outputName, const char* pageTitle, const unsigned char* source, int size) {
    std::string disk;
    if (!FindWritePath(outputName, &disk)) return 0;
    g_pageFolder = FolderOf(outputName);
    SaveSet set;
    g_saveSet = &set;

    std::string out;
    out.append("<html>\n<head>\n");
    // Article bytes are copied as they are: Windows-1252, which Latin-1 is a part of.
    out.append("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\n");
    Append(&out, "<title>%s</title>\n", pageTitle);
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
            out.push_back(static_cast<char>(byte));
            if (byte > 32) afterBr = false;
        }
        i++;
    }
    out.append("</font></body>\n</html>\n");

    g_saveSet = nullptr;
    if (!StageInto(&set, outputName, out.data(), out.size())) return 0;
    return CommitAll(&set) ? 1 : 0;
}

int ExportHTML(const char* outputName, const char* pageTitle, const AuaArticle* article) {
    int size = std::min(article->size, static_cast<int>(article->source.size()));
    return ExportHTMLSource(outputName, pageTitle, article->source.data(), size);
}

void ResetExportState() {
    g_exportStyle = kFirstExportStyle;
    g_pageFolder.clear();
    g_saveSet = nullptr;
}

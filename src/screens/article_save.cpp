/*
 * Turns a configuration line and its loaded article into files in the save folder. SaveArticleLine
 * finds and creates the folder, asks ArticleSaveName for the file name, then exports or copies
 * according to the article's kind and shows the outcome. The name depends on the whole
 * configuration, not on what is already on disk, so saving again gives the same name as long as
 * the configuration is unchanged.
 */
#include "screens/article_save.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/reader_folders.h"
#include "data/code_pages.h"
#include "data/file_names.h"
#include "platform/atomic_file.h"
#include "platform/user_folders.h"
#include "screens/article_doc.h"
#include "screens/message.h"
#include "screens/viewer.h"
#include "text/export.h"
#include "text/text_screen_export.h"

namespace {

// A line is an article when its section is named as a key in the "topic" section: a topic line
// with key "news" makes the lines of section "news" articles. The topic lines themselves are ruled
// out first.
bool IsArticleLine(int line) {
    const char* section = g_config.lines[line].section;
    if (NameEqualNoCase(section, "topic")) return false;
    for (int i = 0; i < g_config.count; i++)
        if (NameEqualNoCase(g_config.lines[i].section, "topic") &&
            NameEqualNoCase(g_config.lines[i].key, section))
            return true;
    return false;
}

// The save rule's name of an article line, with its extension.
std::string RuleName(int line, std::string* extension) {
    char title[kConfigTextSize], second[kConfigTextSize];
    SplitTitle(g_config.lines[line].value, title, second, sizeof title);
    *extension = ArticleKindOfName(g_config.lines[line].key) == ARTICLE_AUA ? ".htm" : ".bin";
    char name[kConfigTextSize + 8];
    SaveName(title, "", name, sizeof name);
    return name;
}

// One article: its file and its title.
bool SameArticle(int a, int b) {
    // Titles are compared exactly, so a change of letter case alone makes another article.
    return PathNamesEqual(g_config.lines[a].key, g_config.lines[b].key) &&
           std::strcmp(g_config.lines[a].value, g_config.lines[b].value) == 0;
}

void Report(const char* line1, const std::string& line2) {
    std::fprintf(stderr, "vork: %s %s\n", line1, Utf8OfMixedText(line2.c_str()).c_str());
    ShowMessage(MESSAGE_TEXT, line1, line2.c_str());
}

}  // namespace

void SaveName(const char* title, const char* extension, char* out, int size) {
    std::string name;
    for (const char* c = title; *c; c++) {
        // isalnum needs a non-negative value, hence the unsigned byte. Bytes from 128 up always
        // become "_", so a UTF-8 letter of two bytes gives two of them. "Hi, you!" becomes
        // "Hi__you_".
        const unsigned char byte = static_cast<unsigned char>(*c);
        const bool plain = byte < 128 && std::isalnum(byte);
        name.push_back(plain ? static_cast<char>(byte) : '_');
    }
    std::snprintf(out, static_cast<size_t>(size), "%s%s", name.c_str(), extension);
}

std::string ArticleSaveName(int line) {
    std::string extension;
    const std::string rule = RuleName(line, &extension);
    // The articles before this one that the rule names alike, each counted once.
    std::vector<int> alike;
    // Walks the configuration in order and stops at the first line holding the same article, so
    // one listed under two topics gets the same name from either line.
    for (int i = 0; i < g_config.count; i++) {
        if (!IsArticleLine(i)) continue;
        std::string otherExtension;
        if (!NameEqualNoCase(RuleName(i, &otherExtension).c_str(), rule.c_str()) ||
            otherExtension != extension)
            continue;
        // A clashing article that is listed several times must raise the number only once.
        bool counted = false;
        for (int earlier : alike) counted = counted || SameArticle(earlier, i);
        if (SameArticle(i, line)) {
            if (counted) continue;
            break;
        }
        if (!counted) alike.push_back(i);
    }
    // The number is the count of earlier clashes plus one. For different files titled "A b", "A-b"
    // and "a b", in that order, the third finds two and becomes "a_b-3" with its extension.
    const std::string suffix = alike.empty() ? std::string() : "-" + std::to_string(alike.size() + 1);
    return rule + suffix + extension;
}

int SaveArticleLine(int line, const ArticleDoc& doc) {
    char title[kConfigTextSize], second[kConfigTextSize];
    SplitTitle(g_config.lines[line].value, title, second, sizeof title);
    // Never into the folder: a copy there would hide the packed file it came from.
    const std::string folder = CurrentSaveFolder();
    if (folder.empty()) {
        Report("Error saving article", "no folder to save into: " + NoUserFolderReason(USER_DOCUMENTS));
        return 0;
    }
    if (!MakeFolders(folder)) {
        Report("Error saving article", ShortenedPath(folder) + ": " + std::strerror(errno));
        return 0;
    }
    // A save killed half-way left its temporary; whichever article is saved next clears it.
    RemoveStaleTemporariesIn(folder.c_str());
    std::string why;
    const std::string path = folder + "/" + ArticleSaveName(line);
    // AUA is exported from the loaded document, while text screens are copied from the file named
    // in doc.
    int saved = doc.kind == ARTICLE_AUA ? ExportHTML(path.c_str(), title, &doc.aua, &why)
                                        : CopyArticleFile(path.c_str(), doc.fileName, &why);
    // The raw screens open in no program a reader has: a text file beside them does.
    if (saved && doc.kind != ARTICLE_AUA) {
        // Drops the four characters of ".bin", so a number added to the name is kept: "News-2.bin"
        // gives "News-2.txt".
        const std::string text = path.substr(0, path.size() - 4) + ".txt";
        saved = ExportTextScreensAsText(text.c_str(), doc.textPages);
        if (!saved) why = text + ": cannot be written";
    }
    if (!saved) {
        Report("Error saving article", ShortenedPath(why));
        return 0;
    }
    ShowMessage(MESSAGE_TEXT, "Saved as", ShortenedPath(path).c_str());
    return 1;
}

// Saving an article to disk: AUA source to an HTML page with its pictures beside it, or a
// byte copy of any other article file.
#pragma once

#include <string>

struct AuaArticle;

struct ExportStyle {
    char face[1024];
    int size;
    char color[16];  // hexadecimal RRGGBB written after "#"
};

// The style carries over from one export to the next for the whole run.
extern ExportStyle g_exportStyle;

// The style of the first export (Verdana, size 2, white) and no page being written.
void ResetExportState();

// 1 if written, 0 if the page or one of its pictures cannot be written; why (if given)
// then names the file and the reason. Every text of the issue goes into the page as text
// (escaped), and a link's address only where the reader would open it. The page's
// pictures go into the folder of outputName, each named after the page ("Name.htm" gets
// "Name.photo.jpg"), so that pictures of different pages never meet.
int ExportHTMLSource(const char* outputName, const char* pageTitle, const unsigned char* source, int size,
                     std::string* why = nullptr);
int ExportHTML(const char* outputName, const char* pageTitle, const AuaArticle* article,
               std::string* why = nullptr);
// 1 if copied, 0 if either file cannot be opened (why as above).
int CopyArticleFile(const char* outputName, const char* sourceName, std::string* why = nullptr);
// Copies a picture out of the data file to the disk file diskName.
void ExportImage(const char* pictureName, const char* diskName);
// A picture's plain name: its base name without any folder part, with every character
// but ASCII letters, digits and "." made "_", a leading "." too; empty when nothing
// usable is left.
void ExportImageName(const char* pictureName, char* out, int outSize);

// Saving an article to disk: AUA source to an HTML page with its pictures beside it, or a
// byte copy of any other article file.
#pragma once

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

// 1 if written, 0 if the output file cannot be created. The page's pictures are
// written into the folder of outputName.
int ExportHTMLSource(const char* outputName, const char* pageTitle, const unsigned char* source, int size);
int ExportHTML(const char* outputName, const char* pageTitle, const AuaArticle* article);
// 1 if copied, 0 if either file cannot be opened.
int CopyArticleFile(const char* outputName, const char* sourceName);
// Copies a picture out of the data file into folder (empty: the current one) under its
// base name.
void ExportImage(const char* pictureName, const char* folder);
// The file name a picture is saved under: its base name without any folder part, a
// leading "." made "_"; empty when nothing usable is left.
void ExportImageName(const char* pictureName, char* out, int outSize);

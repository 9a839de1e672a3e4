// vorktool render: lays out pages of an AUA article the way the viewer's page area does and
// writes them as PNG pictures, so that an issue maker can check a page without the reader.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "core/config.h"
#include "data/image.h"
#include "data/vfile.h"
#include "data_tool.h"
#include "display/pixels.h"
#include "screens/article_doc.h"
#include "text/aua.h"
#include "text/font.h"
#include "text/layout.h"
#include "text/png_writer.h"
#include "text/text_screen.h"

namespace {

namespace fs = std::filesystem;

const int kWidth = 640;
const int kHeight = 480;
const uint32_t kPlainBackground = 0x00202020;

// Messages of the text engine, filled through CollectMessage. RunRender reads them after a failed
// start, after a failed parse and after each page, and clears them before each page.
std::vector<std::string> g_messages;

// The text is copied into a string, so the engine's pointer need not outlive the call.
void CollectMessage(const char*, const char* message) {
    g_messages.push_back(message);
}

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: vorktool render ISSUE_DIR ARTICLE [PAGE] -o OUT.png\n"
                 "  Lays out a page of an AUA article of the issue (loose files or its data file)\n"
                 "  on a 640 x 480 picture, page area 20,25 - 620,430, over the issue's _full.jpg\n"
                 "  or a plain background. PAGE counts from 1; without it every page is written\n"
                 "  as OUT-1.png, OUT-2.png, ... An article whose name does not end in .aua is a\n"
                 "  text-screen file: each screen is a page, drawn with the issue's dos.fnt.\n");
}

void LineAndColumn(const std::vector<unsigned char>& source, int offset, int* line, int* column) {
    *line = 1;
    *column = 1;
    for (int i = 0; i < offset && i < static_cast<int>(source.size()); i++) {
        if (source[static_cast<size_t>(i)] == '\n') {
            (*line)++;
            *column = 1;
        } else {
            (*column)++;
        }
    }
}

// Reads through VOpen, so the article may be a loose file or an entry of the data file chosen by
// SetDataFile. The bytes are appended to what the vector already holds.
bool ReadArticle(const char* name, std::vector<unsigned char>& bytes) {
    VFile* file = VOpen(name, "rb");
    if (!file) return false;
    unsigned char chunk[4096];
    int n;
    while ((n = VRead(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    VClose(file);
    return true;
}

// page counts from 0 and the name from 1: OUT.png with page 0 becomes OUT-1.png. A missing
// extension becomes .png only for numbered names; a single page is written under exactly the name
// given.
std::string PagePath(const fs::path& out, int page, bool numbered) {
    if (!numbered) return out.string();
    fs::path p = out;
    std::string stem = p.stem().string();
    std::string ext = p.extension().string();
    if (ext.empty()) ext = ".png";
    p.replace_filename(stem + "-" + std::to_string(page + 1) + ext);
    return p.string();
}

// A page picture, written as every output of vorktool is: whole beside its place and
// renamed over it. The file named by -o (one page) follows the rules of extract -o: a FIFO
// or device gets the bytes streamed into it, a link is followed only to a regular file.
// A numbered name (OUT-1.png) was not named by the user: only a regular file there is
// replaced, never a link or a FIFO.
bool WritePage(const std::string& path, bool named, const std::vector<uint32_t>& picture) {
    std::vector<unsigned char> png;
    // Set beforehand because EncodePNG gives no reason of its own. The writer, reached only after
    // a successful encoding, gets the same string for its reason.
    std::string why = "the picture cannot be encoded";
    const bool ok = EncodePNG(picture.data(), kWidth, kHeight, &png) &&
                    (named ? WriteNamedFile(path, png, &why) : WriteFileReplacing(path, png, &why));
    if (!ok) {
        std::fprintf(stderr, "vorktool render: cannot write '%s': %s\n", path.c_str(), why.c_str());
        return false;
    }
    // The paths written go to stdout, one on a line, while errors go to stderr.
    std::printf("%s\n", path.c_str());
    return true;
}

// Text screens as the viewer draws them: each screen over the background.
int RenderTextScreens(const std::string& name, const std::vector<uint32_t>& background, const fs::path& out,
                      int onlyPage) {
    // Relies on RunRender having entered the issue folder and chosen the data file already, since
    // the font belongs to the issue.
    if (!LoadDosFont()) {
        std::fprintf(stderr, "vorktool render: dos.fnt not found: text screens cannot be drawn\n");
        return 1;
    }
    ArticleDoc doc;
    // LoadArticle only says that it failed. The file is read once more to tell a missing article
    // from one of the wrong size.
    if (!LoadArticle(name.c_str(), &doc)) {
        std::vector<unsigned char> bytes;
        if (!ReadArticle(name.c_str(), bytes))
            std::fprintf(stderr, "vorktool render: article '%s' not found\n", name.c_str());
        else
            std::fprintf(stderr, "%s: a text-screen file holds whole screens of 4000 bytes (size %zu)\n",
                         name.c_str(), bytes.size());
        return 1;
    }
    int status = 0;
    if (onlyPage >= doc.pageCount) {
        std::fprintf(stderr, "%s: has %d screen(s)\n", name.c_str(), doc.pageCount);
        status = 1;
    }
    // A page past the end leaves the loop empty: with 3 screens and PAGE 5, first is 4 and last is
    // 2, so nothing is written and the exit code is 1.
    int first = onlyPage >= 0 ? onlyPage : 0;
    int last = onlyPage >= 0 ? std::min(onlyPage, doc.pageCount - 1) : doc.pageCount - 1;
    for (int page = first; page <= last; page++) {
        // Every page starts from a fresh copy of the background, so nothing of the page before
        // shows through. A failed write sets the status but does not stop the pages after it.
        std::vector<uint32_t> picture = background;
        doc.page = page;
        RenderArticlePage(picture.data(), kWidth, kHeight, &doc);
        if (!WritePage(PagePath(out, page, onlyPage < 0), onlyPage >= 0, picture)) status = 1;
    }
    FreeArticle(&doc);
    return status;
}

// Returns 2 for a bad command line and 1 for an issue, article or page that fails. The order of
// the steps matters: the output path is settled before the issue folder is entered, and the data
// file, configuration and fonts are looked for only after that.
int RunRender(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    std::string outName;
    for (size_t i = 0; i < args.size(); i++) {
        if (args[i] == "-h" || args[i] == "--help") {
            Usage(stdout);
            return 0;
        }
        // Takes the next argument whatever it looks like, so an output name may begin with "-".
        if (args[i] == "-o") {
            if (i + 1 >= args.size()) {
                Usage(stderr);
                return 2;
            }
            outName = args[++i];
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            std::fprintf(stderr, "vorktool render: unknown option '%s'\n", args[i].c_str());
            Usage(stderr);
            return 2;
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() < 2 || positional.size() > 3 || outName.empty()) {
        Usage(stderr);
        return 2;
    }
    const std::string& articleName = positional[1];
    int onlyPage = -1;
    if (positional.size() == 3) {
        char* end = nullptr;
        long n = std::strtol(positional[2].c_str(), &end, 10);
        // *end catches trailing characters as in "3x". An empty argument parses as 0 and fails n <
        // 1, and a number too large for long comes back as the largest long and fails the upper
        // limit.
        if (!end || *end || n < 1 || n > kAuaMaxPages) {
            std::fprintf(stderr, "vorktool render: PAGE must be a number from 1 to %d\n", kAuaMaxPages);
            return 2;
        }
        // Pages count from 0 from here on; -1 keeps meaning every page.
        onlyPage = static_cast<int>(n - 1);
    }

    std::error_code ec;
    // Must come before current_path below, or a relative -o name would end up inside the issue
    // folder.
    fs::path out = fs::absolute(outName, ec);
    if (ec) {
        std::fprintf(stderr, "vorktool render: bad output name '%s'\n", outName.c_str());
        return 2;
    }
    if (out.has_parent_path()) fs::create_directories(out.parent_path(), ec);
    // The files are found relative to its folder, as the reader finds them.
    fs::current_path(positional[0], ec);
    if (ec) {
        std::fprintf(stderr, "vorktool render: cannot enter issue folder '%s'\n", positional[0].c_str());
        return 1;
    }
    // Both names are relative to the issue folder entered above; the second is tried only when the
    // first is not found.
    SetDataFile("data\\vork.dat");
    if (!DataFileFound()) SetDataFile("vork.dat");
    if (ReadConfig()) SetOverflowNotice(g_config.auaOverflowMessage);

    // Set before the engine starts, so that its reason for not starting can be printed. After a
    // successful start every way out of this function goes through DoneTextEngine.
    SetTextErrorSink(CollectMessage);
    if (!InitTextEngine()) {
        std::fprintf(stderr, "vorktool render: %s\n",
                     g_messages.empty() ? "no text engine" : g_messages[0].c_str());
        return 1;
    }

    // Without a _full.jpg that loads, the plain colour stays as the background.
    std::vector<uint32_t> background(static_cast<size_t>(kWidth) * kHeight, kPlainBackground);
    if (ImagePtr full = LoadImage("_full.jpg")) {
        BlitCopy(background.data(), kWidth, kHeight, 0, 0, full->pixels.data(), full->width, full->height);
    }

    if (ArticleKindOfName(articleName.c_str()) == ARTICLE_NONE) {
        std::fprintf(stderr, "vorktool render: '%s' has no extension: the reader cannot tell its kind\n",
                     articleName.c_str());
        DoneTextEngine();
        return 1;
    }
    if (ArticleKindOfName(articleName.c_str()) == ARTICLE_TEXT_SCREENS) {
        int status = RenderTextScreens(articleName, background, out, onlyPage);
        DoneTextEngine();
        return status;
    }

    // The page loop assigns the background to this vector. Both have the same size, so the buffer
    // is reused and the address given to ResetText stays the one drawn into.
    std::vector<uint32_t> picture = background;
    ResetText(picture.data(), kWidth, kHeight);
    std::vector<unsigned char> source;
    if (!ReadArticle(articleName.c_str(), source)) {
        std::fprintf(stderr, "vorktool render: article '%s' not found in '%s'\n", articleName.c_str(),
                     positional[0].c_str());
        DoneTextEngine();
        return 1;
    }
    AuaArticle article;
    if (!ParseAUA(articleName.c_str(), source.data(), static_cast<int>(source.size()), &article)) {
        // The article has a single error offset, so all messages collected so far are printed with
        // the same line and column.
        int line = 0, column = 0;
        LineAndColumn(source, article.errorOffset, &line, &column);
        for (const std::string& m : g_messages)
            std::fprintf(stderr, "%s:%d:%d: %s\n", articleName.c_str(), line, column, m.c_str());
        if (g_messages.empty()) std::fprintf(stderr, "%s: cannot be read\n", articleName.c_str());
        DoneTextEngine();
        return 1;
    }
    // These are edges, not sizes: right is 640 - 20 = 620 and bottom is 480 - 50 = 430, the area
    // named in the usage text. They are set after parsing and before the first page is drawn.
    article.left = 20;
    article.top = 25;
    article.right = kWidth - 20;
    article.bottom = kHeight - 50;

    int status = 0;
    int first = onlyPage >= 0 ? onlyPage : 0;
    // Unlike the text screens, a page past the end is not cut back here: the loop runs once and
    // RenderAUA gets the number asked for. The note about it does not change the exit code.
    int last = onlyPage >= 0 ? onlyPage : article.pageCount - 1;
    if (onlyPage >= article.pageCount) {
        std::fprintf(stderr, "%s: has %d page(s); showing the last one as the reader would\n",
                     articleName.c_str(), article.pageCount);
    }
    for (int page = first; page <= last; page++) {
        picture = background;
        g_messages.clear();
        RenderAUA(picture.data(), kWidth, kHeight, &article, page);
        // A message makes the exit code 1, yet the picture is still written. An overflowing page
        // is only reported and leaves the code alone.
        for (const std::string& m : g_messages) {
            std::fprintf(stderr, "%s: page %d: %s\n", articleName.c_str(), page + 1, m.c_str());
            status = 1;
        }
        if (LastRenderOverflowed())
            std::fprintf(stderr, "%s: page %d: the page overflowed; the rest is not shown\n",
                         articleName.c_str(), page + 1);
        if (!WritePage(PagePath(out, page, onlyPage < 0), onlyPage >= 0, picture)) status = 1;
    }
    FreeAUA(&article);
    DoneTextEngine();
    return status;
}

const bool registered =
    RegisterCommand({"render", "lay out pages of an AUA article into PNG pictures", RunRender});

}  // namespace

/*
 * Exports short marked-up sources to HTML in a scratch working folder and compares the written
 * page, the pictures saved beside it and, after a forced fault, the whole destination folder.
 * ExportTest enters the folder and its Export helper strips the fixed head and tail, so tests
 * compare the body alone. ExportFaultTest adds an earlier save and a snapshot of it, against which
 * each failed save is held. Font settings outlive an export and a write fault stays set until it
 * is lifted, so the order of calls matters for both. Plain file copies and the UTF-8 form of text
 * screens are checked last.
 */
#include "text/export.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "../support/portable.h"
#include "platform/atomic_file.h"
#include "platform_seams.h"
#include "test_support.h"
#include "text/text_screen_export.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as empty, so tests for an absent file ask fs::exists instead.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// when the function returns. An existing file is replaced.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Part of the page head that Export compares byte for byte, so a change to the exported head has
// to be repeated here.
const char kCharset[] =
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'none'; object-src 'none'\">\n";
// The font tag of an export before any style tag has been seen. Because styles persist, tests that
// expect it need a process in which no earlier export has changed the font.
const char kFont[] = "<font face=\"Verdana\" size=2 color=#FFFFFF>";

class ExportTest : public ::testing::Test {
  protected:
    // The sources and page names in the tests are relative, so the scratch folder has to be the
    // current one. The old folder is kept for TearDown.
    void SetUp() override {
        saved_ = fs::current_path();
        dir_ = vtest::MakeScratchFolder("vork-export");
        fs::current_path(dir_);
    }
    void TearDown() override {
        // Leave the folder before deleting it: Windows does not remove a folder that is some
        // process's current one.
        fs::current_path(saved_);
        fs::remove_all(dir_);
    }
    // The body between the opening font tag and the closing lines.
    std::string Export(const std::string& source) {
        EXPECT_EQ(1,
                  ExportHTMLSource("out.htm", "Title", reinterpret_cast<const unsigned char*>(source.data()),
                                   static_cast<int>(source.size())));
        std::string page = ReadFile(dir_ / "out.htm");
        const std::string head = std::string("<html>\n<head>\n") + kCharset +
                                 "<title>Title</title>\n</head>\n<body bgcolor=#192B4F>\n";
        // Found at 0 means that the page begins with the head; the rfind below means in the same
        // way that it ends with the tail.
        EXPECT_EQ(0u, page.find(head));
        const std::string tail = "</font></body>\n</html>\n";
        EXPECT_GE(page.size(), head.size() + tail.size());
        EXPECT_EQ(page.size() - tail.size(), page.rfind(tail));
        return page.substr(head.size(), page.size() - head.size() - tail.size());
    }
    fs::path saved_, dir_;
};

// Counts occurrences that do not overlap. part must not be empty, or the search would stay at one
// place for ever.
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) n++;
    return n;
}

TEST_F(ExportTest, TranslatesTagsAndText) {
    struct Case {
        const char* source;
        std::string body;
    };
    // None of the cases changes face, size or colour, so one opening tag serves them all although
    // the settings carry over from case to case.
    const std::string f = kFont;
    // The tags in this table close the font, write their HTML and open the font again. "<b>"
    // therefore gives "</font><b>" and a new font tag, and a tag with no HTML of its own, such as
    // <newpage>, still leaves "</font>" and a font tag.
    const Case cases[] = {
        {"Hello", f + "Hello"},
        // A line break is one blank, whether CR LF or a line feed alone; tabs vanish.
        {"one\r\ntwo", f + "one two"},
        {"one\ntwo\tthree", f + "one twothree"},
        {"one\r\rtwo", f + "one  two"},
        {"<b>bold</b>", f + "</font><b>" + f + "bold</font></b>" + f},
        {"<ul>u</ul><i>i</i>",
         f + "</font><u>" + f + "u</font></u>" + f + "</font><i>" + f + "i</font></i>" + f},
        {"<tab 95>", f + "</font>" +
                         [] {
                             // <tab 95> gives nine blanks while <ctab 2> gives two, so the number
                             // of a tab is not a count of characters.
                             std::string s;
                             for (int i = 0; i < 9; i++) s += "&nbsp;";
                             return s;
                         }() +
                         f},
        {"<ctab 2>", f + "</font>&nbsp;&nbsp;" + f},
        {"<link http://x.org/a>go</link>",
         f + "</font><a href=\"http://x.org/a\" target=\"_blank\">" + f + "go</font></a>" + f},
        {"<rem anything at all>x", f + "</font>" + f + "x"},
        {"<newpage><center><unknown 1 2>", f + "</font>" + f + "</font>" + f + "</font>" + f},
        {"<char <>", f + "</font>" + f + "&lt;</font>" + f},
        {"<char >>x", f + "</font>" + f + "&gt;</font>" + f + "x"},
        {"<char &>", f + "</font>" + f + "&amp;</font>" + f},
        {"a<char>b", f + "a</font>" + f + " </font>" + f + "b"},
        // Bytes above 127 stay as they are; the page says they are Windows-1252, so that
        // curly quotes, dashes and the euro sign of articles written on Windows show.
        {"high\xe9\xff \x93q\x94 \x80 \x85 \x96 \x81", f + "high\xe9\xff \x93q\x94 \x80 \x85 \x96 \x81"},
        // Not a tag: no closing bracket within reach. The page shows what the reader shows.
        {"a < b", f + "a &lt; b"},
        {"x > y & \"z\" 'q'", f + "x &gt; y &amp; &quot;z&quot; &#39;q&#39;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.body, Export(c.source)) << c.source;
    }
}

TEST_F(ExportTest, RunsOfBrCollapse) {
    // Only blanks stand between the first three breaks, so they count as one run whatever their
    // case. The three blanks left over come from the space, the CR LF and the LF. The "b" ends the
    // run, and the next break is written again.
    std::string body = Export("a<br> \r\n<BR>\n<br>b<br>c");
    EXPECT_EQ(std::string(kFont) + "a<br>   b<br>c", body);
    EXPECT_EQ(2, Count(body, "<br>"));
}

TEST_F(ExportTest, StyleTagsChangeTheFontAndPersistAcrossExports) {
    // The size of the source is not the HTML size: 20 becomes 4. A short hexadecimal colour is
    // filled up with zeros on the left, FF to 0000FF.
    std::string body = Export("<font arial><size 20><color FF>x");
    EXPECT_NE(std::string::npos, body.find("<font face=\"arial\" size=4 color=#0000FF>x"));
    body = Export("<color 255 0 16>y");
    // The second page first opens with the font left by the first and changes it only at its own
    // tag. Three decimal numbers are red, green and blue: 255 0 16 is FF0010.
    EXPECT_EQ(0u, body.find("<font face=\"arial\" size=4 color=#0000FF>"));
    EXPECT_NE(std::string::npos, body.find("<font face=\"arial\" size=4 color=#FF0010>y"));
    // The next export starts where this one ended.
    body = Export("z");
    EXPECT_EQ("<font face=\"arial\" size=4 color=#FF0010>z", body);
}

TEST_F(ExportTest, LongColourTextIsCutToSixCharacters) {
    std::string body = Export("<color 1234567890>x");
    EXPECT_NE(std::string::npos, body.find("color=#123456>x"));
}

TEST_F(ExportTest, PicturesAreSavedBesideThePageUnderItsName) {
    WriteFile(dir_ / "pics" / "a.jpg", "AAAA");
    const fs::path outside = dir_ / "outside";
    WriteFile(outside / "b.bmp", "BBBB");
    // An absolute path outside the folder of the article; only its last part may go into the saved
    // name.
    const std::string absolute = (outside / "b.bmp").string();
    // Saved names are the page name without its extension, a dot and the picture's own name. An x
    // of 300 aligns right and 299 left, while a plain <image> gets no align. Both kinds of slash
    // lead to the same a.jpg.
    std::string body =
        Export("<image pics\\a.jpg><imagexy " + absolute + " 300 5><imagexytrans pics/a.jpg 299 5>");
    EXPECT_NE(std::string::npos, body.find("<img src=\"out.a.jpg\">"));
    EXPECT_NE(std::string::npos, body.find("<img src=\"out.b.bmp\" align=right>"));
    EXPECT_NE(std::string::npos, body.find("<img src=\"out.a.jpg\" align=left>"));
    EXPECT_EQ("AAAA", ReadFile(dir_ / "out.a.jpg"));
    EXPECT_EQ("BBBB", ReadFile(dir_ / "out.b.bmp"));
    // The original stays where it was, unchanged.
    EXPECT_EQ("BBBB", ReadFile(outside / "b.bmp"));
}

TEST_F(ExportTest, PictureNamesBecomePlainVisibleNamesInTheFolder) {
    char name[64];
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"pic.jpg", "pic.jpg"},
        {"a\\b\\pic.jpg", "pic.jpg"},
        {"../../pic.jpg", "pic.jpg"},
        {"/etc/pic.jpg", "pic.jpg"},
        {"c:pic.jpg", "pic.jpg"},
        {"..", ""},
        {"pics\\..", ""},
        {"pics/", ""},
        {"", ""},
        {".bashrc", "_bashrc"},
        {"pics\\..profile", "_.profile"},
        // The "-" is kept for telling pictures of one name apart.
        {"caf\xe9 #1-a\"<x>.jpg", "caf___1_a__x_.jpg"},
    };
    for (const auto& c : cases) {
        // The size goes in with the buffer; 64 bytes hold every name in the table.
        ExportImageName(c.in, name, sizeof name);
        EXPECT_STREQ(c.out, name) << c.in;
    }
    WriteFile(dir_ / "sub" / "x.jpg", "X");
    // The path ends in "..", which leaves no name to save under, so no tag is written at all.
    std::string body = Export("<image sub\\..>");
    EXPECT_EQ(std::string::npos, body.find("<img"));

    // A file that is hidden at its source must be visible beside the page, or a reader moving the
    // page would overlook it.
    WriteFile(dir_ / "sub" / ".hidden", "H");
    body = Export("<image sub\\.hidden>");
    EXPECT_NE(std::string::npos, body.find("<img src=\"out._hidden\">"));
    EXPECT_EQ("H", ReadFile(dir_ / "out._hidden"));
    EXPECT_FALSE(fs::exists(dir_ / ".hidden"));
}

// Pictures of one name from two folders, in one page and in two pages: every saved page
// keeps showing its own pictures, and naming one picture twice writes it once.
TEST_F(ExportTest, PicturesOfOneNameNeverReplaceEachOther) {
    WriteFile(dir_ / "x" / "p.bmp", "from x");
    WriteFile(dir_ / "y" / "p.bmp", "from y");
    WriteFile(dir_ / "z" / "P.BMP", "from z");
    WriteFile(dir_ / "htm", "named like a page");
    // Five tags for four files. X\P.bmp is x/p.bmp in other letters and must share its copy.
    // z/P.BMP is another file whose name differs from p.bmp by case alone, so it needs a number
    // too. A picture called htm would be saved as First.htm, over the page itself, and becomes
    // First._htm.
    const std::string first = "<image x/p.bmp><image y\\p.bmp><image X\\P.bmp><image z/P.BMP><image htm>";
    ASSERT_EQ(1, ExportHTMLSource("First.htm", "First", reinterpret_cast<const unsigned char*>(first.data()),
                                  static_cast<int>(first.size())));
    // The second page has its own prefix, so the same y/p.bmp is Second.p.bmp here although it is
    // First.p-2.bmp for the first page.
    const std::string second = "<image y/p.bmp>";
    ASSERT_EQ(1,
              ExportHTMLSource("Second.htm", "Second", reinterpret_cast<const unsigned char*>(second.data()),
                               static_cast<int>(second.size())));
    const std::string page = ReadFile(dir_ / "First.htm");
    EXPECT_EQ(2, Count(page, "<img src=\"First.p.bmp\">"));
    EXPECT_EQ(1, Count(page, "<img src=\"First.p-2.bmp\">"));
    EXPECT_EQ(1, Count(page, "<img src=\"First.P-3.BMP\">"));
    EXPECT_EQ(1, Count(page, "<img src=\"First._htm\">"));
    EXPECT_EQ("from x", ReadFile(dir_ / "First.p.bmp"));
    EXPECT_EQ("from y", ReadFile(dir_ / "First.p-2.bmp"));
    EXPECT_EQ("from z", ReadFile(dir_ / "First.P-3.BMP"));
    EXPECT_EQ("named like a page", ReadFile(dir_ / "First._htm"));
    EXPECT_NE(std::string::npos, ReadFile(dir_ / "Second.htm").find("<img src=\"Second.p.bmp\">"));
    EXPECT_EQ("from y", ReadFile(dir_ / "Second.p.bmp"));
}

// Text of a hostile issue ends up as text: no tag, attribute or address of its own reaches
// the page, and a link the reader would not open has no address.
TEST_F(ExportTest, HostileTextStaysTextAndOnlyWebAndMailLinksKeepTheirAddress) {
    const std::string title = "x</title><script>alert(3)</script>";
    // Quotes in the font name and colour try to end the attribute. The links cover two schemes
    // that must lose their address, a bare www name, a mail address and a scheme in capitals.
    const std::string source =
        "<font x\"onmouseover=\"alert(1)><color \"/onload=x>w<link javascript:alert(2)>a</link>"
        "<link file:///etc/passwd>b</link><link www.example.org/p\"q>c</link><link mailto:a@b.org>d</link>"
        "<link HTTPS://x.org/?a=1&b=2>e</link>";
    ASSERT_EQ(1,
              ExportHTMLSource("h.htm", title.c_str(), reinterpret_cast<const unsigned char*>(source.data()),
                               static_cast<int>(source.size())));
    const std::string page = ReadFile(dir_ / "h.htm");
    EXPECT_NE(std::string::npos,
              page.find("<title>x&lt;/title&gt;&lt;script&gt;alert(3)&lt;/script&gt;</title>"));
    EXPECT_EQ(std::string::npos, page.find("<script"));
    // The colour is cut to six characters before it is escaped: "/onload=x with its quote becomes
    // "/onlo, and only then does the quote turn into &quot;. Cutting afterwards would split the
    // entity.
    EXPECT_NE(std::string::npos,
              page.find("<font face=\"x&quot;onmouseover=&quot;alert(1)\" size=2 color=#&quot;/onlo>w"))
        << page;
    EXPECT_EQ(std::string::npos, page.find("javascript"));
    EXPECT_EQ(std::string::npos, page.find("passwd"));
    // The javascript and file links keep their anchor and text but have no href.
    EXPECT_EQ(2, Count(page, "<a target=\"_blank\">"));
    EXPECT_NE(std::string::npos, page.find("<a href=\"http://www.example.org/p&quot;q\" target=\"_blank\">"));
    EXPECT_NE(std::string::npos, page.find("<a href=\"mailto:a@b.org\" target=\"_blank\">"));
    EXPECT_NE(std::string::npos, page.find("<a href=\"HTTPS://x.org/?a=1&amp;b=2\" target=\"_blank\">"));
}

TEST_F(ExportTest, MissingPictureLeavesTheImgTag) {
    // Export expects success, so a picture that is not there does not fail the page. The tag names
    // the file it would have had, and no empty file is made.
    std::string body = Export("<image gone.jpg>");
    EXPECT_NE(std::string::npos, body.find("<img src=\"out.gone.jpg\">"));
    EXPECT_FALSE(fs::exists(dir_ / "out.gone.jpg"));
}

TEST_F(ExportTest, OutputThatCannotBeCreatedFails) {
    // A folder of that name is in the way.
    fs::create_directories(dir_ / "out.htm");
    const unsigned char text[] = "x";
    EXPECT_EQ(0, ExportHTMLSource("out.htm", "T", text, 1));
}

// An earlier save of an article with two pictures, then the same save again under a fault.
class ExportFaultTest : public ExportTest {
  protected:
    // The base comes first because it creates and enters the folder. Old and new files differ in
    // length and in letter, so even a partly replaced one is noticed. The snapshot has to follow
    // the last write.
    void SetUp() override {
        ExportTest::SetUp();
        WriteFile(dir_ / "pics" / "big.jpg", std::string(13614, 'J'));
        WriteFile(dir_ / "pics" / "small.bmp", std::string(300, 'B'));
        WriteFile(dir_ / "saved" / "Article.htm", std::string(7191, 'h'));
        WriteFile(dir_ / "saved" / "Article.big.jpg", std::string(5000, 'j'));
        WriteFile(dir_ / "saved" / "Article.small.bmp", std::string(200, 'b'));
        before_ = Files();
    }
    void TearDown() override {
        // Lifted here as well, since a failed ASSERT leaves a test before its own reset, and the
        // fault would then reach later tests.
        SetWriteFault(-1, 0);
        ExportTest::TearDown();
    }
    // big.jpg is named twice with different slashes but is one file, so a full save writes two
    // pictures and the page.
    int Save() {
        const std::string source =
            "<image pics\\big.jpg> text <image pics/small.bmp> more <image pics/big.jpg>";
        return ExportHTMLSource("saved/Article.htm", "Article",
                                reinterpret_cast<const unsigned char*>(source.data()),
                                static_cast<int>(source.size()));
    }
    // Maps each name in the destination to its bytes. Links are noted as such and not followed, so
    // a link that was replaced by a real file counts as a change. The map also makes the order of
    // the directory listing irrelevant.
    std::map<std::string, std::string> Files() {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(dir_ / "saved"))
            files[e.path().filename().string()] = fs::is_symlink(e.path()) ? "<link>" : ReadFile(e.path());
        return files;
    }
    std::map<std::string, std::string> before_;
};

TEST_F(ExportFaultTest, AFullDiskKeepsTheEarlierSaveByteForByte) {
    // The fault strikes at different points: at once, inside the first picture, exactly after its
    // 13614 bytes, and at 13914 when both pictures fit but the page does not. In none of them may
    // a finished picture already stand in place of the old one.
    for (long long room : {0LL, 100LL, 8192LL, 13614LL, 13614LL + 300LL}) {
        SetWriteFault(room, 0);
        EXPECT_EQ(0, Save()) << room;
        EXPECT_TRUE(before_ == Files()) << room;  // no temporary left either
    }
    // The same save without the fault has to succeed, which shows that the failures above came
    // from the lack of room.
    SetWriteFault(-1, 0);
    ASSERT_EQ(1, Save());
    const auto after = Files();
    EXPECT_EQ(3u, after.size());
    EXPECT_EQ(std::string(13614, 'J'), after.at("Article.big.jpg"));
    EXPECT_EQ(std::string(300, 'B'), after.at("Article.small.bmp"));
    EXPECT_NE(std::string::npos, after.at("Article.htm").find("<img src=\"Article.small.bmp\">"));
}

TEST_F(ExportFaultTest, AKillDuringTheSaveKeepsTheEarlierSave) {
    // The child process dies after 9000 bytes, which is inside the 13614 of big.jpg, so that
    // picture's temporary file is what remains. Its name ends in the child's process number.
    const int child = vtest::KilledDuringWrite(9000, [this] { Save(); });
    ASSERT_GT(child, 0);
    auto after = Files();
    const std::string leftover = "Article.big.jpg.tmp." + std::to_string(child);
    // Erases from the map, not from the disk: a count of 1 proves that the leftover was there, and
    // the rest can then be compared with the earlier save.
    EXPECT_EQ(1u, after.erase(leftover));
    EXPECT_TRUE(before_ == after);
    // The next save of the same article clears what the killed one left.
    ASSERT_EQ(1, Save());
    // The cleaning save runs in another process than the one named in the leftover, so it cannot
    // go by its own number alone.
    EXPECT_FALSE(fs::exists(dir_ / "saved" / leftover));
}

TEST_F(ExportFaultTest, ALinkInThePlaceOfAnySavedFileIsRefused) {
    WriteFile(dir_ / "elsewhere", "untouched");
    // One link replaces the page, the other the second picture. In both cases big.jpg is free to
    // be written, yet it must keep its old bytes because the save as a whole is refused.
    for (const char* name : {"Article.htm", "Article.small.bmp"}) {
        SCOPED_TRACE(name);
        fs::remove(dir_ / "saved" / name);
        if (!vtest::MakeSymlink((dir_ / "elsewhere").string(), (dir_ / "saved" / name).string()))
            GTEST_SKIP() << "this system makes no symbolic links";
        // Taken after the link is made, so that the comparison includes the link itself.
        const auto linked = Files();
        EXPECT_EQ(0, Save());
        EXPECT_TRUE(linked == Files());
        EXPECT_EQ("untouched", ReadFile(dir_ / "elsewhere"));
        // The link has to go first: writing through it would change the file elsewhere and leave
        // the link for the next round.
        fs::remove(dir_ / "saved" / name);
        WriteFile(dir_ / "saved" / name, before_.at(name));
    }
}

TEST_F(ExportTest, CopyArticleFileCopiesBytes) {
    std::string bytes;
    // 7 and 256 have no common factor, so all byte values occur, among them zero, CR and LF, which
    // a copy in text mode would alter or stop at.
    for (int i = 0; i < 9000; i++) bytes.push_back(static_cast<char>(i * 7));
    WriteFile(dir_ / "screen.bin", bytes);
    EXPECT_EQ(1, CopyArticleFile("copy.bin", "screen.bin"));
    EXPECT_EQ(bytes, ReadFile(dir_ / "copy.bin"));
    // Saving over the source itself keeps its bytes.
    EXPECT_EQ(1, CopyArticleFile("screen.bin", "screen.bin"));
    EXPECT_EQ(bytes, ReadFile(dir_ / "screen.bin"));
}

TEST_F(ExportTest, CopyArticleFileOnAFullDiskKeepsTheEarlierCopy) {
    WriteFile(dir_ / "screen.bin", std::string(8000, 's'));
    WriteFile(dir_ / "copy.bin", std::string(4000, 'c'));
    // Room for 4096 of the 8000 bytes, so the copy begins and then fails midway.
    SetWriteFault(4096, 0);
    EXPECT_EQ(0, CopyArticleFile("copy.bin", "screen.bin"));
    SetWriteFault(-1, 0);
    EXPECT_EQ(std::string(4000, 'c'), ReadFile(dir_ / "copy.bin"));
    // The folder started empty, so two regular files are the source and the earlier copy, with no
    // temporary left over.
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file();
    EXPECT_EQ(2, files);
}

TEST_F(ExportTest, CopyArticleFileFailsWithoutSource) {
    EXPECT_EQ(0, CopyArticleFile("copy.bin", "missing.bin"));
    EXPECT_FALSE(fs::exists(dir_ / "copy.bin"));
    // Now the source exists, so the failure can only come from the folder that has the name of the
    // copy.
    WriteFile(dir_ / "screen.bin", "abc");
    fs::create_directories(dir_ / "copy.bin");
    EXPECT_EQ(0, CopyArticleFile("copy.bin", "screen.bin"));
}

}  // namespace

namespace {

TEST(TextScreenExport, CellsBecomeUtf8RowsWithoutTrailingBlanks) {
    TextScreen screens;
    screens.screenCount = 2;
    screens.cells.resize(2 * TEXT_SCREEN_COLUMNS * TEXT_SCREEN_ROWS);
    // Every cell is set to a space so that only the cells of the table below hold anything else.
    for (TextCell& c : screens.cells) c.character = ' ';
    struct Case {
        int screen, row, column;
        unsigned char byte;
    };
    // A letter, a smiley of the control range, u-umlaut, a box corner, byte 0 (a blank).
    const Case cases[] = {{0, 0, 0, 'A'},    {0, 0, 1, 0x01}, {0, 0, 2, 0x81},
                          {0, 24, 79, 0xC9}, {1, 3, 0, 0x00}, {1, 3, 1, 'z'}};
    // Screens lie one after another in the array, each row by row: row 3 of screen 1 is row 1 * 25
    // + 3 = 28 of the whole.
    for (const Case& c : cases) {
        screens
            .cells[static_cast<size_t>((c.screen * TEXT_SCREEN_ROWS + c.row) * TEXT_SCREEN_COLUMNS +
                                       c.column)]
            .character = c.byte;
    }
    // The empty rows shrink to bare line feeds, but the corner in column 79 keeps the 79 blanks
    // before it: only blanks at the end of a row are dropped.
    std::string first =
        "A\xE2\x98\xBA\xC3\xBC\n" + std::string(23, '\n') + std::string(79, ' ') + "\xE2\x95\x94\n";
    // Byte 0 comes out as a blank in front of the "z". Four rows and 21 empty ones make up the 25
    // of the screen.
    std::string second = "\n\n\n z\n" + std::string(21, '\n');
    // One more line feed separates the screens.
    EXPECT_EQ(TextScreensAsUtf8(screens), first + "\n" + second);
}

}  // namespace

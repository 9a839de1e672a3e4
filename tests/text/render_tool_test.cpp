// vorktool render run as the issue maker runs it, on an issue folder made here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "portable.h"
#include "text_fixture.h"

namespace {

using texttest::fs::path;

// Binary mode keeps PNG bytes unchanged on Windows. A file that cannot be opened reads as an empty
// string with no error, so tests that compare two pictures also check that one has a real size.
std::string ReadAll(const path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test puts an issue in dir_, runs the tool as a separate process and judges it by exit code,
// error output and the files it leaves. TextTest has put fonts under dir_/data; tests about the
// choice of fonts remove that folder first or use another issue folder.
class RenderToolTest : public texttest::TextTest {
  protected:
    // Exit code of vorktool render with these arguments; its error output in err_.
    int Run(const std::string& args, const std::string& envName = "", const std::string& envValue = "") {
        int status =
            vtest::RunProgram(VORKTOOL, "render " + args, "", (dir_ / "err.txt").string(), envName, envValue);
        // Each run replaces err_, so it has to be examined before the next call. A failure message
        // that streams err_ after Run shows the output of that same run.
        err_ = ReadAll(dir_ / "err.txt");
        return status;
    }
    // A fontconfig set-up of the test's own (for FONTCONFIG_FILE) with body inside it.
    std::string Fontconfig(const std::string& name, const std::string& body) {
        // The cache folder lies inside dir_, so it goes away with the test. With an empty body no
        // font folder is listed, and fontconfig has no font to offer.
        texttest::WriteFile(dir_ / name, "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" +
                                             (dir_ / "cache").string() + "</cachedir>" + body +
                                             "</fontconfig>\n");
        return (dir_ / name).string();
    }
    // One under which fontconfig gives DejaVu Serif for every family issues name.
    std::string ConflictingFontconfig() {
        texttest::fs::create_directories(dir_ / "other");
        // Skipping an existing copy lets a test ask for this set-up more than once.
        texttest::fs::copy_file(vtest::DejaVuFace("DejaVuSerif.ttf"), dir_ / "other" / "DejaVuSerif.ttf",
                                texttest::fs::copy_options::skip_existing);
        std::string aliases = "<dir>" + (dir_ / "other").string() + "</dir>";
        // A prefer entry puts DejaVu Serif ahead of the family asked for, so a plain fontconfig
        // match would answer with it for all five names.
        for (const char* family : {"Verdana", "Courier New", "Arial", "Times New Roman", "Tahoma"})
            aliases += std::string("<alias binding=\"strong\"><family>") + family +
                       "</family><prefer><family>DejaVu Serif</family></prefer></alias>";
        return Fontconfig("conflicting.conf", aliases);
    }
    std::string err_;
};

TEST_F(RenderToolTest, WritesEveryPageAsPNG) {
    texttest::WriteBMP(dir_ / "pic.bmp", 40, 30, [](int x, int) { return x < 20 ? 0xFF00FFu : 0x2080C0u; });
    // The single newpage tag makes this a two-page article, which fixes the number of files
    // expected below.
    texttest::WriteFile(dir_ / "all.aua",
                        "<rem every tag><size 14><b>Title</b><size 10><br><aj><i>italic</i> <ul>under</ul> "
                        "<color FF8000>hex<color 255 255 255> <bold on>b<bold off><italic on>i<italic off> "
                        "<font cour>mono<font verdana> a<char <>b<char >>c<char>d <link http://x>link "
                        "text</link><br><left><image pic.bmp><imagetrans pic.bmp><br><center>centre<br>"
                        "<right>right<br><tab 100>tab<ctab 4>ctab<imagexy pic.bmp 300 200>"
                        "<imagexytrans pic.bmp 400 200><newpage>second page");
    // The folder "out" does not exist yet, so the tool has to create it. Without a page number
    // each page gets its own file, the number going before the extension: page.png becomes
    // page-1.png and page-2.png.
    ASSERT_EQ(0, Run("\"" + dir_.string() + "\" all.aua -o \"" + (dir_ / "out" / "page.png").string() + "\""))
        << err_;
    // Success also means silence: a warning alone would fail the test.
    EXPECT_TRUE(err_.empty()) << err_;
    for (const char* name : {"page-1.png", "page-2.png"}) {
        std::string png = ReadAll(dir_ / "out" / name);
        // A file that was not written reads as empty and stops the test here, before its signature
        // is compared.
        ASSERT_GT(png.size(), 1000u) << name;
        EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), png.substr(0, 8));
    }
    EXPECT_FALSE(texttest::fs::exists(dir_ / "out" / "page-3.png"));
}

TEST_F(RenderToolTest, OnePageGoesToTheNamedFile) {
    texttest::WriteFile(dir_ / "a.aua", "one<newpage>two");
    // The page number counts from 1, and when it is given the output name is used as it stands,
    // with no number added.
    ASSERT_EQ(0, Run("\"" + dir_.string() + "\" a.aua 2 -o \"" + (dir_ / "two.png").string() + "\"")) << err_;
    EXPECT_TRUE(texttest::fs::exists(dir_ / "two.png"));
    EXPECT_FALSE(texttest::fs::exists(dir_ / "two-2.png"));
}

TEST_F(RenderToolTest, MarkupErrorNamesArticleLineAndColumn) {
    texttest::WriteFile(dir_ / "bad.aua", "first line\nsome <blink on> text");
    EXPECT_NE(0, Run("\"" + dir_.string() + "\" bad.aua -o \"" + (dir_ / "bad.png").string() + "\""));
    // Line and column count from 1 and point at the opening bracket: "some " fills columns 1 to 5
    // of the second line, so the tag starts at 6.
    EXPECT_NE(std::string::npos, err_.find("bad.aua:2:6: unknown tag 'blink'!")) << err_;
    EXPECT_FALSE(texttest::fs::exists(dir_ / "bad-1.png"));
}

TEST_F(RenderToolTest, LayoutErrorIsReportedWithThePage) {
    // The markup itself is valid, so the error comes from laying out the page and names a page
    // instead of a line and column.
    texttest::WriteFile(dir_ / "img.aua", "text <image missing.jpg>");
    EXPECT_NE(0, Run("\"" + dir_.string() + "\" img.aua -o \"" + (dir_ / "img.png").string() + "\""));
    EXPECT_NE(std::string::npos, err_.find("img.aua: page 1: Image: file 'missing.jpg' not found!")) << err_;
}

// The families issues name have fixed faces; any other is fontconfig's to find.
TEST_F(RenderToolTest, WithoutAnyFontTheFontIsNamed) {
    // The fixture's font copies must go, or the tool could find faces beside the issue.
    texttest::fs::remove_all(dir_ / "data");
    texttest::WriteFile(dir_ / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    texttest::WriteFile(dir_ / "a.aua", "text <font nosuchface>more");
#ifdef _WIN32
    GTEST_SKIP() << "the fonts folder of Windows cannot be emptied for one program";
#endif
    // An empty fontconfig set-up stands for a system without fonts.
    EXPECT_NE(0, Run("\"" + dir_.string() + "\" a.aua -o \"" + (dir_ / "a.png").string() + "\"",
                     "FONTCONFIG_FILE", (dir_ / "fonts.conf").string()));
    EXPECT_NE(std::string::npos, err_.find("Couldn't load font")) << err_;
    // The message gives the family, the style asked for and the file name tried, so a user can
    // tell which font to supply.
    EXPECT_NE(std::string::npos,
              err_.find("can't load font 'nosuchface' (bold=0, italic=0, file='nosuchface.TTF')!"))
        << err_;
}

// The same lines whatever fonts the machine has: the families issues name get their fixed
// free faces, not fontconfig's choice, and only a face installed under the family's own
// name takes their place.
TEST_F(RenderToolTest, TheNamedFamiliesHaveTheSameFacesWhateverFontsAreInstalled) {
#ifdef _WIN32
    GTEST_SKIP() << "on Windows the faces are those of the fonts folder";
#endif
    texttest::fs::remove_all(dir_ / "data");
    // The text before the first font tag is in Verdana, in all four of its styles. With two styles
    // each of Courier New and Arial and one each of Times New Roman and Tahoma, that makes the ten
    // faces of the table below.
    texttest::WriteFile(
        dir_ / "a.aua",
        "Verdana <b>bold</b> <i>italic <b>both</b></i><br><font cour>Courier New <b>bold</b><br>"
        "<font arial>Arial <i>italic</i><br><font times>Times New Roman<br><font tahoma>Tahoma");
    // The two extremes: a machine with no fonts at all, and one where fontconfig answers every
    // family with the same wrong face.
    const std::string none = Fontconfig("none.conf", ""), conflicting = ConflictingFontconfig();
    // Renders page 1 into dir_ and returns the PNG bytes. EXPECT is used because the ASSERT macros
    // return without a value and cannot stand in a function that returns a string.
    auto render = [&](const std::string& fontconfig, const char* png) {
        EXPECT_EQ(0, Run("\"" + dir_.string() + "\" a.aua 1 -o \"" + (dir_ / png).string() + "\"",
                         "FONTCONFIG_FILE", fontconfig))
            << err_;
        return ReadAll(dir_ / png);
    };
    const std::string withNone = render(none, "none.png");
    // Without this, two runs that both wrote nothing would compare as equal.
    EXPECT_GT(withNone.size(), 1000u);
    EXPECT_EQ(withNone, render(conflicting, "conflicting.png"));

    // They are the faces of the table: copied beside the issue under the Windows names,
    // the page is the same.
    const struct {
        const char* face;
        // The style is a letter after the family, in either case: b for bold, i for italic, z for
        // both, none for regular.
        const char* name;
    } table[] = {{"dejavu/DejaVuSans.ttf", "verdana.ttf"},
                 {"dejavu/DejaVuSans-Bold.ttf", "verdanab.ttf"},
                 {"dejavu/DejaVuSans-Oblique.ttf", "verdanai.ttf"},
                 {"dejavu/DejaVuSans-BoldOblique.ttf", "verdanaz.ttf"},
                 {"liberation2/LiberationMono-Regular.ttf", "cour.ttf"},
                 {"liberation2/LiberationMono-Bold.ttf", "courB.ttf"},
                 {"liberation2/LiberationSans-Regular.ttf", "arial.ttf"},
                 {"liberation2/LiberationSans-Italic.ttf", "arialI.ttf"},
                 {"liberation2/LiberationSerif-Regular.ttf", "times.ttf"},
                 {"dejavu/DejaVuSans.ttf", "tahoma.ttf"}};
    for (const auto& t : table)
        texttest::WriteFile(dir_ / "data" / t.name, ReadAll(path("/usr/share/fonts/truetype") / t.face));
    EXPECT_EQ(withNone, render(none, "copied.png"));
    // The copies must go before the next run, or they could be used in place of the installed
    // face.
    texttest::fs::remove_all(dir_ / "data");

    // A face installed under the family's own name wins over the table.
    texttest::fs::copy_file(VORK_WINDOWS_FACE_SAMPLE, dir_ / "other" / "courier-new.ttf");
    // conflicting.conf already lists the folder "other", so the added face needs no new set-up.
    // The conf still prefers DejaVu Serif for Courier New, so the face has to be found by its own
    // family name.
    const std::string withWindowsFace = render(conflicting, "windows.png");
    EXPECT_NE(withNone, withWindowsFace);
    for (const auto& t : table)
        texttest::WriteFile(dir_ / "data" / t.name, ReadAll(path("/usr/share/fonts/truetype") / t.face));
    // Only the regular Courier New is replaced and courB.ttf stays the table's face. The match
    // below therefore shows that an installed face takes over its own style while bold keeps the
    // fixed one.
    texttest::WriteFile(dir_ / "data" / "cour.ttf", ReadAll(VORK_WINDOWS_FACE_SAMPLE));
    EXPECT_EQ(withWindowsFace, render(none, "windows-copied.png"));
}

// The demo's articles, the ones in Courier New among them, on a machine without fonts and on
// one whose fontconfig would set every family in DejaVu Serif.
TEST_F(RenderToolTest, TheDemoIssueLaysOutTheSameWhateverFontsAreInstalled) {
#ifdef _WIN32
    GTEST_SKIP() << "on Windows the faces are those of the fonts folder";
#endif
    const path demo = VORK_DEMO_ISSUE_DIR;
    ASSERT_TRUE(texttest::fs::exists(demo / "data" / "vork.dat")) << "the demo issue is not built";
    const std::string none = Fontconfig("none.conf", ""), conflicting = ConflictingFontconfig();
    for (const char* article : {"welcome.aua", "aua_intro.aua", "check.aua"}) {
        for (const auto& [conf, folder] : {std::pair{none, "none"}, std::pair{conflicting, "conflicting"}}) {
            // Pictures go to the scratch folder, one subfolder for each set-up, so the demo issue
            // is only read.
            texttest::fs::create_directories(dir_ / folder);
            EXPECT_EQ(0, Run("\"" + demo.string() + "\" " + article + " -o \"" +
                                 (dir_ / folder / "page.png").string() + "\"",
                             "FONTCONFIG_FILE", conf))
                << article << ": " << err_;
        }
        // The number of pages is not known here, so the loop runs until a numbered file is absent.
        // A page written only under "none" reads as empty on the other side and fails the
        // comparison.
        for (int page = 1; texttest::fs::exists(dir_ / "none" / ("page-" + std::to_string(page) + ".png"));
             page++) {
            const std::string name = "page-" + std::to_string(page) + ".png";
            const std::string withNone = ReadAll(dir_ / "none" / name);
            EXPECT_GT(withNone.size(), 1000u) << article << " " << name;
            EXPECT_EQ(withNone, ReadAll(dir_ / "conflicting" / name)) << article << " " << name;
        }
        // If page 1 were absent the loop would compare nothing and pass, so its presence is
        // checked separately.
        EXPECT_TRUE(texttest::fs::exists(dir_ / "none" / "page-1.png")) << article;
        // Both folders are emptied between articles; otherwise page-3.png of a longer article
        // would be counted as a page of a shorter one.
        texttest::fs::remove_all(dir_ / "none");
        texttest::fs::remove_all(dir_ / "conflicting");
    }
}

TEST_F(RenderToolTest, MissingArticleOrArgumentsFail) {
    EXPECT_NE(0, Run("\"" + dir_.string() + "\" none.aua -o \"" + (dir_ / "x.png").string() + "\""));
    EXPECT_NE(std::string::npos, err_.find("not found")) << err_;
    // The article does not exist here either, but without -o the usage text is what must appear.
    EXPECT_NE(0, Run("\"" + dir_.string() + "\" none.aua"));
    EXPECT_NE(std::string::npos, err_.find("usage")) << err_;
}

}  // namespace

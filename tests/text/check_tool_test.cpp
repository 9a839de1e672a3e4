// vorktool check on the text of an issue made here: what the article's fonts cannot show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "../audio/audio_fixtures.h"
#include "check_tool_fixture.h"
#include "data/image_encode.h"
#include "platform/files.h"
#include "portable.h"
#include "text_fixture.h"

namespace {

// The first 0x8D is the 23rd byte of the line and the bold one the 32nd. Both warnings name column
// 23, as the place is looked up by character and not by font. The quotes around the font name in
// the searches keep verdana.TTF and verdanaB.TTF apart.
TEST_F(CheckToolTest, WarnsOfCharactersTheArticleFontsLack) {
    texttest::WriteFile(dir_ / "vork.cfg", "topic news News\nnews a.aua First\n");
    // Curly quotes and the euro sign (Windows-1252) are in the font; 0x8D is a byte that
    // code page leaves undefined, so no font has a glyph for it.
    texttest::WriteFile(dir_ / "a.aua", "\x93quoted\x94 for 5\x80, then \x8D and <b>\x8D</b> again");
    Check();
    // 0x8D shows nothing of its own: named by its number alone, where it first stands.
    EXPECT_NE(out_.find("a.aua:1:23: warning: font 'verdana.TTF' has no glyph for (byte 0x8D, U+008D): "
                        "it shows as a box"),
              std::string::npos)
        << out_;
    EXPECT_NE(out_.find("a.aua:1:23: warning: font 'verdanaB.TTF' has no glyph for"), std::string::npos)
        << out_;
    EXPECT_EQ(out_.find("byte 0x93"), std::string::npos) << out_;
    EXPECT_EQ(out_.find("byte 0x80"), std::string::npos) << out_;
    // Said once per font and character, not once per glyph drawn.
    EXPECT_EQ(out_.find("'verdana.TTF' has no glyph"), out_.rfind("'verdana.TTF' has no glyph")) << out_;
}

// The article has no font tag at all, so the font must be reported because it is there and cannot
// be used, not because some text asked for it.
TEST_F(CheckToolTest, AFontWithBitmapsOnlyIsAnErrorThatNamesIt) {
    texttest::WriteFile(dir_ / "vork.cfg", "topic news News\nnews a.aua First\n");
    texttest::WriteFile(dir_ / "a.aua", "words");
    texttest::WriteFile(dir_ / "data" / "cour.ttf", texttest::ReadFile(VORK_BITMAP_FONT));
    EXPECT_EQ(1, Check());
    // The path is the one found on disk, in the letters and separators of the system.
    EXPECT_NE(out_.find("cour.ttf: error: font 'cour.ttf' ('Vork Bitmap Sample' from '"), std::string::npos)
        << out_;
    // The full path stands between the two searched pieces and differs from system to system, so
    // the message is matched in two halves.
    EXPECT_NE(out_.find("cour.ttf') has no outlines, only bitmaps of fixed sizes"), std::string::npos)
        << out_;
}

// Text saved by today's editors: what check says of each encoding, with the line.
TEST_F(CheckToolTest, NamesTheEncodingsOfArticlesConfigurationAndCredits) {
    // The outro line is what makes check read credits.txt; without it the credits cases would have
    // nothing to report.
    const std::string cfg = "topic news News\nnews a.aua First\n!outro scroller credits.txt\n";
    // The length is given because every second byte of the text is zero and would end a plain
    // literal.
    const std::string utf16(std::string("\xFF\xFEt\0o\0p\0i\0c\0", 12));
    // The expected words follow from the bytes. Read as Windows-1252, C3 A9 is two characters,
    // which the report writes in UTF-8 as C3 83 and C2 A9. In the second case the \xE9 letter
    // exists in Windows-1252, while U+0151 and the arrow do not, so one is named and "1 more" is
    // counted. The dash of the third case is in the code page, so nothing is said.
    const struct {
        const char* file;
        std::string bytes;
        const char* said;  // in the report; null: no word of encodings
    } cases[] = {
        {"a.aua", "first line\nwords <b>caf\xC3\xA9</b>",
         "a.aua:2: warning: 'caf\xC3\xA9' looks like UTF-8 saved without its byte-order mark: the reader "
         "reads "
         "Windows-1252 and shows 'caf\xC3\x83\xC2\xA9'"},
        {"a.aua",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9\nK\xC5\x91r and \xE2\x86\x92",
         "a.aua:2: warning: '\xC5\x91' (U+0151) and 1 more character(s) of this UTF-8 file are not among the "
         "characters the reader draws (Windows-1252): they show as '?'"},
        {"a.aua",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9 \xE2\x80\x93 fine",
         nullptr},
        {"a.aua", "Windows-1252 caf\xE9", nullptr},
        {"a.aua", utf16,
         "a.aua: error: is saved as UTF-16, which the reader does not read: save it as UTF-8 or as ANSI"},
        {"vork.cfg", "\xFF\xFE" + std::string("t\0o\0p\0i\0c\0", 10),
         "vork.cfg: error: is saved as UTF-16, which the reader does not read"},
        {"credits.txt", utf16, "credits.txt: warning: is saved as UTF-16, which the reader does not read"},
        {"credits.txt", "Code\rMusic\rGraphics\r",
         "credits.txt: warning: its lines end in CR alone (old Macintosh line ends): the reader splits "
         "credits "
         "at line feeds only, so they show as one line cut at 255 characters"},
        {"credits.txt", "Code\r\nMusic\r\n", nullptr},
        // The mark no longer joins the first word: every line is a setting or a topic.
        {"vork.cfg", "\xEF\xBB\xBF" + cfg, nullptr},
    };
    // Sound versions of all three files go down first and the case then overwrites one of them, so
    // a mistake of an earlier case cannot leak into the next report.
    for (const auto& c : cases) {
        texttest::WriteFile(dir_ / "vork.cfg", cfg);
        texttest::WriteFile(dir_ / "a.aua", "words");
        texttest::WriteFile(dir_ / "credits.txt", "Code");
        texttest::WriteFile(dir_ / c.file, c.bytes);
        Check();
        if (c.said) {
            EXPECT_NE(out_.find(c.said), std::string::npos) << c.file << ": " << c.said << "\n" << out_;
        } else {
            // The last phrase catches a mark left in front of "topic": the first line of vork.cfg
            // would then begin with an unknown word.
            for (const char* word : {"UTF", "CR alone", "neither a setting nor a topic"})
                EXPECT_EQ(out_.find(word), std::string::npos) << c.file << ": " << out_;
        }
    }
    // The article in UTF-8 with its mark draws: no error of its own.
    EXPECT_EQ(out_.find("a.aua: error"), std::string::npos) << out_;
}

// Sounds and pictures whose names or forms mislead the reader.
TEST_F(CheckToolTest, SaysWhatSoundsAndPicturesAreWhenTheReaderRefusesOrCutsThem) {
    using audio_fixtures::MakeWav;
    // Built from iterators, so zero bytes among the samples are kept.
    auto wavBytes = [](const audio_fixtures::Bytes& b) { return std::string(b.begin(), b.end()); };
    const auto stereo = MakeWav(16, 2, 22050, 2000, [](int f, int) { return (f % 50) / 50.0; });
    std::vector<uint32_t> pixels(64 * 64, 0xC08040);
    std::vector<unsigned char> jpeg, bmp;
    ASSERT_EQ(1, EncodeJPEG(pixels.data(), 64, 64, 90, &jpeg));
    // FF DA is the JPEG marker that starts the scan. Inside the compressed data an FF is followed
    // by a zero byte or a restart marker, so the pair is not met there by chance.
    size_t scan = 0;
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) scan = i;
    // The same pixels as a BMP, stored below under a .jpg name.
    EncodeBMP(pixels.data(), 64, 64, &bmp);
    // Each sound named here stands for a different outcome: a WAV under an MP3 name, a WAV with a
    // contradictory format, and article.wav, which is unusual but must pass.
    texttest::WriteFile(dir_ / "vork.cfg",
                        "topic news News\nnews a.aua First\n!music file1 song.mp3\n!music title1 Song\n"
                        "!sound page page.wav\n!sound article article.wav\n!sound back back.wav\n");
    texttest::WriteFile(dir_ / "a.aua", "<image cut.jpg><br><image pic.jpg>");
    texttest::WriteFile(dir_ / "song.mp3", wavBytes(stereo));
    texttest::WriteFile(dir_ / "page.wav", wavBytes(audio_fixtures::MakeExtensibleWav(3, 16)));
    // Its data chunk comes before the format chunk; the check further down expects no word about
    // it.
    texttest::WriteFile(dir_ / "article.wav", wavBytes(audio_fixtures::DataBeforeFormat(stereo)));
    // The headers stay whole and half of what follows the scan marker is dropped: with the marker
    // at 600 in a file of 1000 bytes, 800 are kept. The size of the picture is thus still known,
    // and only rows are missing.
    texttest::WriteFile(dir_ / "cut.jpg",
                        std::string(jpeg.begin(), jpeg.begin() + long(scan + (jpeg.size() - scan) / 2)));
    texttest::WriteFile(dir_ / "pic.jpg", std::string(bmp.begin(), bmp.end()));
    Check();
    // The count of missing rows depends on how the encoder spread its data, so the text before and
    // after the number are searched for separately.
    for (const char* line :
         {"song.mp3: error: is a WAV file, not an MP3 stream (the music plays tracker modules and MP3 "
          "streams; "
          "WAV files serve as sound effects)",
          "page.wav: error: is an extensible WAV whose sub-format marks its 16-bit samples as floating "
          "point, which "
          "they cannot be at 16 bits; samples have to be a PCM wav of 8 or 16 bits, mono or stereo",
          "cut.jpg: warning: is cut short: ", " of its 64 rows are missing or incomplete, and show grey",
          "error: Image: file 'pic.jpg' is a BMP picture, not a JPEG! (article 'a.aua')"})
        EXPECT_NE(out_.find(line), std::string::npos) << line << "\n" << out_;
    // The reader's own wording must replace the decoder's: 0x42 0x4d are the letters BM that open
    // a BMP, and a message in those terms would not help the maker of an issue.
    for (const char* absent : {"article.wav", "Premature end", "0x42 0x4d"})
        EXPECT_EQ(out_.find(absent), std::string::npos) << absent << "\n" << out_;
}

// vorktool pack of a folder below the test's folder into data/vork.dat.
void Pack(const std::filesystem::path& dir, const char* folder) {
    // A failed assertion leaves just this helper. The calling test records the failure and goes
    // on, so its later checks may then fail as well.
    ASSERT_EQ(vtest::RunProgram(VORKTOOL, "pack \"" + (dir / "data" / "vork.dat").string() + "\" \"" +
                                              (dir / folder).string() + "\""),
              0);
}

TEST_F(CheckToolTest, LooseCopiesThatHidePackedFilesAndAStaleSourceConfig) {
    const std::string cfg = "topic news News\nnews a.aua First\n";
    texttest::WriteFile(dir_ / "src" / "vork.cfg", cfg);
    texttest::WriteFile(dir_ / "src" / "a.aua", "packed words");
    texttest::WriteFile(dir_ / "src" / "b.aua", "same bytes");
    // Packing has to come before src/vork.cfg is changed: the packed configuration then equals the
    // loose one, and the changed source is what differs.
    Pack(dir_, "src");
    // The maker edits the unpacked copy, but loose copies beside the data file win.
    texttest::WriteFile(dir_ / "src" / "vork.cfg", cfg + "news b.aua Second\n");
    texttest::WriteFile(dir_ / "vork.cfg", cfg);
    texttest::WriteFile(dir_ / "A.AUA", "old loose words");
    // A second place for loose files: data/ is searched too, but equal bytes must give no warning.
    texttest::WriteFile(dir_ / "data" / "b.aua", "same bytes");
    Check();
#ifdef _WIN32
    const std::string loose = "a.aua";  // a case-blind file system gives the name as asked
#else
    // Where the file system tells the cases apart, the report shows the name as it stands on disk.
    const std::string loose = "A.AUA";
#endif
    EXPECT_NE(out_.find(loose + ": warning: hides the packed 'a.aua', whose bytes differ"), std::string::npos)
        << out_;
    // The path is joined by the library so that its separator is the one the report uses on this
    // system.
    EXPECT_NE(out_.find((std::filesystem::path("src") / "vork.cfg").string() +
                        ": warning: differs from the loose vork.cfg the reader uses"),
              std::string::npos)
        << out_;
    EXPECT_EQ(out_.find("b.aua: warning: hides"), std::string::npos) << out_;  // the same bytes hide nothing
    EXPECT_EQ(out_.find("vork.cfg: warning: hides"), std::string::npos) << out_;
}

// Three spellings of one name have to meet: FC in the configuration, C3 BC on disk and, later, the
// capital letter C3 9C. The literals are split because the c of "cher" is a hex digit and would be
// drawn into the escape before it.
TEST_F(CheckToolTest, FilesUnpackedWithUtf8NamesAreTheOnesVorkCfgNames) {
    // vork.cfg in Windows-1252; the folder as a Linux unzip leaves it, in UTF-8.
    const std::string cfg =
        "topic news News\nnews B\xFC"
        "cher.aua First\n";
    texttest::WriteFile(dir_ / "src" / "vork.cfg", cfg);
    texttest::WriteFile(dir_ / "src" /
                            PathFromUtf8("B\xC3\xBC"
                                         "cher.aua"),
                        "packed words");
    Pack(dir_, "src");
    texttest::WriteFile(dir_ / "vork.cfg", cfg);
    Check();
    // The search begins after the accented letter, so it finds the error in either encoding.
    EXPECT_EQ(out_.find("cher.aua: error: article not found"), std::string::npos) << out_;
    // The loose vork.cfg has the same bytes as the packed one and no loose article exists yet, so
    // there is nothing to hide.
    EXPECT_EQ(out_.find("hides"), std::string::npos) << out_;

    texttest::WriteFile(dir_ / PathFromUtf8("B\xC3\x9C"
                                            "CHER.AUA"),
                        "loose words");
    Check();
    // The two names keep their own encodings in one message: the loose file as on disk in UTF-8,
    // the packed one in Windows-1252.
    EXPECT_NE(out_.find("B\xC3\x9C"
                        "CHER.AUA: warning: hides the packed 'B\xFC"
                        "cher.aua', whose bytes differ"),
              std::string::npos)
        << out_;
}

TEST_F(CheckToolTest, NoDataFileIsAnErrorNamingWhereItLooked) {
    texttest::WriteFile(dir_ / "vork.cfg", "topic news News\nnews a.aua First\n");
    texttest::WriteFile(dir_ / "a.aua", "words");
    Check();
    // The report prints the resolved path, and a temporary folder may be reached through a
    // symbolic link, so the expected path is resolved as well.
    const std::string here = std::filesystem::canonical(dir_).string();
    EXPECT_NE(out_.find(here + "/data/vork.dat: error: no data file (looked for " + here +
                        "/data/vork.dat and " + here + "/vork.dat)"),
              std::string::npos)
        << out_;
}

TEST_F(CheckToolTest, ClockOutsideTheStripAndAnAlignmentTagThatDrawsOverItsLine) {
    // The digits are 36 wide with this font, so at x 620 they end at 656. The second half of the
    // test moves them to 600, where they end at 636 and no warning is expected.
    const std::string cfg = "topic news News\nnews a.aua First\n!clock x 620\n";
    texttest::WriteFile(dir_ / "src" / "vork.cfg", cfg);
    // The text before the tag is 74 characters long, which puts the tag at column 75. It is long
    // enough to reach the middle of the page, where the centred word is then drawn on the same
    // line.
    texttest::WriteFile(
        dir_ / "src" / "a.aua",
        "These words run across most of the width of the page before the tag comes <center>Middle");
    texttest::WriteBMP(dir_ / "src" / "_clkfont.bmp", 80, 12, [](int, int) { return 0xFFFFFFu; });
    Pack(dir_, "src");
    Check();
    EXPECT_NE(
        out_.find("vork.cfg: warning: the clock's digits (36 x 12 at 620,427, !clock x and y) do not fit"),
        std::string::npos)
        << out_;
    EXPECT_NE(out_.find("a.aua:1:75: warning: an alignment tag"), std::string::npos) << out_;

    // These loose copies win over the packed ones, while the clock font still comes from the data
    // file. "Left" is short, so the right-aligned word has room on the line.
    texttest::WriteFile(dir_ / "vork.cfg", "topic news News\nnews a.aua First\n!clock x 600\n");
    texttest::WriteFile(dir_ / "a.aua", "Left <right>right");
    Check();
    EXPECT_EQ(out_.find("clock's digits"), std::string::npos) << out_;
    EXPECT_EQ(out_.find("alignment tag"), std::string::npos) << out_;
}

// Writes the lowest byte first, as BMP headers store their numbers: 0x80112233 becomes 33 22 11
// 80. The string must already reach to at + 3, as nothing is appended.
void Put32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// A 24-bit BMP whose header claims w x h; the pixels are not needed to refuse it.
std::string ClaimedBmp(uint32_t w, uint32_t h) {
    // The 14 bytes of the file header and the 40 of the info header; the offsets below are the
    // fixed places in them.
    std::string b(54, '\0');
    b[0] = 'B', b[1] = 'M';
    // In order: where the pixels start, the size of the info header, the width and the height. The
    // planes and the bits per pixel follow at 26 and 28.
    Put32(b, 10, 54), Put32(b, 14, 40), Put32(b, 18, w), Put32(b, 22, h);
    b[26] = 1, b[28] = 24;
    return b + std::string(64, '\x40');
}

// One pixel of 32 bits with an alpha bit field, half transparent.
std::string HalfTransparentBmp() {
    // The info header is 56 bytes here, as it also holds the four colour masks, so the pixels
    // start at 14 + 56 = 70.
    std::string b(70, '\0');
    b[0] = 'B', b[1] = 'M';
    Put32(b, 10, 70), Put32(b, 14, 56), Put32(b, 18, 1), Put32(b, 22, 1);
    // Compression 3 means that the masks at 54 to 66 say which bits are red, green, blue and
    // alpha.
    b[26] = 1, b[28] = 32, b[30] = 3;
    Put32(b, 54, 0xFF0000), Put32(b, 58, 0xFF00), Put32(b, 62, 0xFF), Put32(b, 66, 0xFF000000);
    // Makes room for the single pixel before it is written at 70 to 73. Its top byte, 0x80, is the
    // alpha value, 128 of 255.
    b.resize(74);
    Put32(b, 70, 0x80112233);
    return b;
}

TEST_F(CheckToolTest, NamesPicturesTheReaderRefusesOrShowsDifferently) {
    texttest::WriteFile(dir_ / "vork.cfg", "topic news News\nnews a.aua First\n");
    texttest::WriteFile(dir_ / "a.aua", "<image big.bmp><br><image half.bmp>");
    // The width alone is over the limit of 4096, and one side is enough for a refusal.
    texttest::WriteFile(dir_ / "big.bmp", ClaimedBmp(5000, 4000));
    texttest::WriteFile(dir_ / "half.bmp", HalfTransparentBmp());
    std::string png = ClaimedBmp(8, 8);
    // Byte 30 is the compression field, and 5 declares the pixels to be PNG data. The file is a
    // BMP under a .jpg name, so it must be judged by its content.
    png[30] = 5;
    texttest::WriteFile(dir_ / "_help1.jpg", png);
    Check();
    for (const char* line : {"error: Image: file 'big.bmp' is too large: 5000 x 4000 pixels, more than the "
                             "4096 x 4096 the reader takes!",
                             "half.bmp: warning: has transparent pixels, which the reader shows opaque",
                             "_help1.jpg: error: is a BMP with PNG compression, which the reader does not "
                             "decode (save it uncompressed)"})
        EXPECT_NE(out_.find(line), std::string::npos) << line << "\n" << out_;
    // A picture that is there but refused must not be reported as missing too.
    EXPECT_EQ(out_.find("'big.bmp' not found"), std::string::npos) << out_;
}

TEST_F(CheckToolTest, AMenuOrClockOffTheScreenIsAnErrorAsTheReaderRefusesIt) {
    // This narrower font makes the clock 28 wide, the size quoted in the last case.
    texttest::WriteBMP(dir_ / "_clkfont.bmp", 60, 12, [](int, int) { return 0xFFFFFFu; });
    std::string thirty;
    for (int i = 0; i < 30; i++)
        thirty += "topic t" + std::to_string(i) + " Topic " + std::to_string(i) + "\n";
    // An unset coordinate keeps its default, so the messages show 320 and 240 for the menu and 427
    // for the clock. Thirty topics fit at the default height but not 20 pixels higher. The largest
    // int comes back as 1000000, so huge values are limited before they are used, while -100000 is
    // kept as given.
    const struct {
        std::string cfg;
        const char* found;  // in the report, or null for none of these words
    } cases[] = {
        {"!menu y 220\n" + thirty, "vork.cfg: error: the menu box of 30 topics at 320,220 spans "},
        {thirty, nullptr},
        {"!menu x -100000\ntopic a A\n", "vork.cfg: error: the menu box of 1 topics at -100000,240"},
        {"!menu x 2147483647\ntopic a A\n", "vork.cfg: error: the menu box of 1 topics at 1000000,240"},
        {"!clock x 2147483647\ntopic a A\n",
         "vork.cfg: error: the clock at 1000000,427 (28 x 12) is off the"},
    };
    for (const auto& c : cases) {
        texttest::WriteFile(dir_ / "vork.cfg", c.cfg);
        EXPECT_EQ(1, Check());  // the issue lacks much else
        if (c.found) {
            EXPECT_NE(out_.find(c.found), std::string::npos) << c.cfg << out_;
            // The sentence about how the reader stops belongs to the menu box, so the clock case
            // is not asked for it.
            if (std::string(c.found).find("menu box") != std::string::npos) {
                EXPECT_NE(out_.find("the reader stops with \"bad coords in bright area\""),
                          std::string::npos);
            }
        } else {
            EXPECT_EQ(out_.find("the menu box"), std::string::npos) << out_;
            EXPECT_EQ(out_.find("the clock"), std::string::npos) << out_;
        }
    }
}

TEST_F(CheckToolTest, EverySubcommandNamesAnUnknownOption) {
    for (const char* command : {"check", "render", "scene", "pack", "list", "extract", "web"}) {
        // Exit code 2 marks a wrong call, apart from the 1 that check returns for errors in an
        // issue. The words after the option must not draw the complaint away from it.
        EXPECT_EQ(2, Run(std::string(command) + " --bogus x y")) << command;
        EXPECT_NE(out_.find(std::string("vorktool ") + command + ": unknown option '--bogus'"),
                  std::string::npos)
            << command << ": " << out_;
        // The usage shown has to be that of the command given, not a general one.
        EXPECT_NE(out_.find("usage: vorktool " + std::string(command)), std::string::npos) << out_;
    }
}

// A data file of a later RAR format is the one error, not every file that then seems missing.
TEST_F(CheckToolTest, ADataFileTheReaderRefusesIsTheOneError) {
    texttest::WriteFile(dir_ / "vork.cfg", "topic news News\nnews a.aua First\n");
    // copy_file creates no folders, so data/ must already be there; a failure throws and ends the
    // test.
    std::filesystem::copy_file(std::string(VORK_TEST_DATA_DIR) + "/rar/rar5-solid.rar",
                               dir_ / "data" / "vork.dat");
    Check();
    // The whole report is compared, so any further line fails the test, and the summary must count
    // exactly one error.
    EXPECT_EQ(
        out_,
        "data/vork.dat: error: is a RAR 5 archive; Vork reads RAR 1.5-2.x archives and CR containers made "
        "with 'vorktool pack': the reader stops at start-up\n1 error(s), 0 warning(s)\n");
}

}  // namespace

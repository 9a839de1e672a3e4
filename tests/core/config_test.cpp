/*
 * Writes small vork.cfg texts, reads them with ReadConfig and checks the global g_config, from the
 * raw section, key and value lines to the typed settings with their defaults and limits. Each
 * TEST_P runs twice, once on a loose file and once on the same text packed into a container. The
 * fixture's Read stores the text and loads it, and Value looks up a single entry afterwards. The
 * current directory, the data file name and g_config belong to the whole process, so these tests
 * cannot run side by side in one process.
 */
#include "core/config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/cr_container.h"
#include "data/file_names.h"
#include "data/vfile.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// vork.cfg either as a loose file or inside a container (a memory file): both kinds of
// file must read alike.
enum class Source { Loose, Container };

// Gives each test its own scratch folder as the current directory, because the files are written
// and looked up by bare name.
class Config : public ::testing::TestWithParam<Source> {
  protected:
    void SetUp() override {
        previous_ = fs::current_path();
        dir_ = vtest::MakeScratchFolder("vork-config");
        fs::current_path(dir_);
        // Named before any such file exists. In the loose runs none is ever written, so the text
        // can come only from vork.cfg.
        SetDataFile("vork.dat");
    }
    // The old directory is restored before the folder is deleted, since some systems refuse to
    // remove a current directory. The error code keeps a failed removal from throwing.
    void TearDown() override {
        SetDataFile("no-such-file.dat");
        fs::current_path(previous_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Stores the text in the form the parameter asks for and returns ReadConfig's result, 1 on
    // success. Each call overwrites the file of the one before, so a test can read several
    // configurations in turn.
    int Read(const std::string& text) {
        if (GetParam() == Source::Loose) {
            // The temporary stream closes at the end of this statement, so the text is on disk
            // before ReadConfig opens it. Binary mode keeps the line ends exactly as the test
            // wrote them.
            std::ofstream("vork.cfg", std::ios::binary) << text;
        } else {
            // The container is a 16-byte header, the text, then a directory of one 80-byte entry.
            // The header's place is reserved first and filled in once the text's length is known.
            std::vector<unsigned char> out(16, 0);
            out.insert(out.end(), text.begin(), text.end());
            CrHeader header{};
            std::memcpy(header.magic, "CRDATA00", 8);
            // Taken before the entry is appended, so it points at the entry: 100 bytes of text put
            // the directory at 116.
            header.directoryOffset = static_cast<int>(out.size());
            header.entryCount = 1;
            CrPutHeader(header, out.data());
            CrEntry entry{};
            entry.offset = 16;
            entry.unpackedSize = static_cast<int>(text.size());
            std::strcpy(entry.name, "VORK.CFG");
            unsigned char raw[80];
            CrPutEntry(entry, raw);
            out.insert(out.end(), raw, raw + 80);
            std::ofstream("vork.dat", std::ios::binary)
                .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
            SetDataFile("vork.dat");
        }
        return ReadConfig();
    }

    // Gives an empty string for an entry that is not there, as a failed lookup clears the buffer.
    std::string Value(const char* section, const char* key) {
        char out[kConfigTextSize];
        GetConfigValue(out, section, key);
        return out;
    }

  private:
    fs::path dir_;
    fs::path previous_;
};

TEST_P(Config, LinesAreSectionKeyAndTheRestOfTheLine) {
    ASSERT_EQ(Read("!menu  x   100\r\n\n\n  topic news  The News ~ 3 \n!single\nkey value\n"
                   "last line\twithout end"),
              1);
    // Five lines hold words, but "!single" joins with "key value" after it, and blank lines count
    // for nothing.
    ASSERT_EQ(g_config.count, 4);
    EXPECT_STREQ(g_config.lines[0].section, "!menu");
    EXPECT_STREQ(g_config.lines[0].key, "x");
    EXPECT_STREQ(g_config.lines[0].value, "100");
    EXPECT_STREQ(g_config.lines[1].value, "The News ~ 3 ");  // trailing blanks belong to the value
    // A line with one word takes the next line's first word as its key.
    EXPECT_STREQ(g_config.lines[2].section, "!single");
    EXPECT_STREQ(g_config.lines[2].key, "key");
    EXPECT_STREQ(g_config.lines[2].value, "value");
    // A tab separates words as a space does, and the last line needs no line end.
    EXPECT_STREQ(g_config.lines[3].value, "without end");
    EXPECT_EQ(g_config.menuX, 100);
}

TEST_P(Config, LookupIgnoresCaseAndTheFirstLineWins) {
    Read("!MENU MenuColor 0x102030\n!menu menucolor 405060\n!menu selcolor ABCDEF\n");
    // The lookup returns the text as written, while the setting below holds the number. Colours
    // are hexadecimal with or without the 0x.
    EXPECT_EQ(Value("!menu", "MENUCOLOR"), "0x102030");
    EXPECT_EQ(g_config.menuColor, 0x102030);
    EXPECT_EQ(g_config.selColor, 0xABCDEF);
    // Old text in the buffer makes it visible that a failed lookup empties it.
    char out[kConfigTextSize] = "stale";
    EXPECT_EQ(GetConfigValue(out, "!menu", "nothing"), 0);
    EXPECT_STREQ(out, "");
}

TEST_P(Config, MusicListStopsAtTheFirstIncompleteTrack) {
    Read(
        "!music file1 one.mod\n!music title1 First\n!music reverb1 ON\n!music reverb1mix 5\n"
        "!music reverb1time 0\n!music file2 two.mp3\n!music title3 Third\n!music file3 three.xm\n"
        "!music duration 0x3\n");
    // Track 2 has a file but no title, so the list ends after track 1, and the complete track 3
    // behind the gap is not taken.
    EXPECT_EQ(g_config.trackCount, 1);
    EXPECT_STREQ(g_config.musicFile[0], "one.mod");
    EXPECT_STREQ(g_config.musicTitle[0], "First");
    EXPECT_STREQ(g_config.musicFile[1], "");
    EXPECT_EQ(g_config.reverb[0].on, 1);
    // A mix of 5 is cut to the upper limit 0, and a time of 0 is raised to 0.001, so it never
    // becomes zero.
    EXPECT_FLOAT_EQ(g_config.reverb[0].mix, 0.0f);
    EXPECT_FLOAT_EQ(g_config.reverb[0].time, 0.001f);
    EXPECT_EQ(g_config.musicDuration, 3);

    Read(
        "!music file1 a\n!music title1 A\n!music reverb1mix -200\n!music reverb1time 99999\n"
        "!music file2 b\n!music title2 B\n!music reverb2 yes\n!music reverb2mix -12.5\n");
    EXPECT_EQ(g_config.trackCount, 2);
    // This text has no "reverb1" line, so the ON of the previous read must not linger. Further
    // down, "yes" does not switch reverb on either.
    EXPECT_EQ(g_config.reverb[0].on, 0);
    // The limits at the other ends: -200 is raised to -96 and 99999 is cut to 3000. A missing time
    // gives 1000.
    EXPECT_FLOAT_EQ(g_config.reverb[0].mix, -96.0f);
    EXPECT_FLOAT_EQ(g_config.reverb[0].time, 3000.0f);
    EXPECT_EQ(g_config.reverb[1].on, 0);
    EXPECT_FLOAT_EQ(g_config.reverb[1].mix, -12.5f);
    EXPECT_FLOAT_EQ(g_config.reverb[1].time, 1000.0f);
}

TEST_P(Config, SettingsTakeTheirTypesAndRules) {
    Read(
        "!outro speed 0\n!outro back NONE\n!outro blur true \n!outro lowq TRUE\n!dev space false\n"
        "!xfade time 1.25\n!clock x 010\n!clock y abc\n!backdark color 0\n!titlepic file title.jpg\n"
        "!outro 3ds scene.3ds\n!aua overflmsg true\n");
    // A speed of 0 is raised to 1.
    EXPECT_EQ(g_config.outroSpeed, 1);
    // NONE is matched without regard to case and stored as -1, which no six-digit colour can
    // equal.
    EXPECT_EQ(g_config.outroBack, -1);
    EXPECT_EQ(g_config.outroBlur, 0);  // "true " is not "true"
    EXPECT_EQ(g_config.outroLowq, 1);
    EXPECT_EQ(g_config.devSpace, 0);
    EXPECT_FLOAT_EQ(g_config.xfadeTime, 1.25f);
    EXPECT_EQ(g_config.clockX, 8);    // a leading 0 is octal
    EXPECT_EQ(g_config.clockY, 427);  // does not scan: the default stays
    EXPECT_EQ(g_config.backDark, 0);
    EXPECT_STREQ(g_config.titleFile, "title.jpg");
    EXPECT_STREQ(g_config.outro3ds, "scene.3ds");
    EXPECT_EQ(g_config.auaOverflowMessage, 1);

    // With a single setting in the file, the checks below see the defaults, and also that nothing
    // survives from the first read.
    Read("!outro back 0x336699\n");
    EXPECT_EQ(g_config.outroBack, 0x336699);
    EXPECT_EQ(g_config.outroSpeed, 100);
    EXPECT_EQ(g_config.outroBorder, 60);
    EXPECT_EQ(g_config.menuColor, 0x14283C);
    EXPECT_EQ(g_config.selColor, 0x3C4650);
    EXPECT_EQ(g_config.splashPause, 5);
    EXPECT_EQ(g_config.titlePause, 5);
    EXPECT_FLOAT_EQ(g_config.xfadeTime, 0.5f);
    EXPECT_EQ(g_config.backDark, 0x1E1E1E);
    EXPECT_EQ(g_config.auaOverflowMessage, 0);
}

TEST_P(Config, NumbersPastAnyScreenOrWaitAreCutWhereTheyAreRead) {
    // Positions and pauses have different limits, so -100000 stays as a position but is cut to
    // -86400 as a pause. The value with fourteen digits does not fit 32 bits and must end at the
    // upper limit instead of wrapping.
    const struct {
        const char* value;
        int position, pause;
    } cases[] = {
        {"2147483647", 1000000, 86400},
        {"-2147483648", -1000000, -86400},
        {"99999999999999", 1000000, 86400},
        {"-100000", -100000, -86400},
        {"700", 700, 700},
    };
    for (const auto& c : cases) {
        std::string v = c.value;
        Read("!menu x " + v + "\n!menu y " + v + "\n!clock x " + v + "\n!clock y " + v + "\n!splash pause " +
             v + "\n!titlepic pause " + v + "\n");
        EXPECT_EQ(g_config.menuX, c.position) << v;
        EXPECT_EQ(g_config.menuY, c.position) << v;
        EXPECT_EQ(g_config.clockX, c.position) << v;
        EXPECT_EQ(g_config.clockY, c.position) << v;
        EXPECT_EQ(g_config.splashPause, c.pause) << v;
        EXPECT_EQ(g_config.titlePause, c.pause) << v;
    }
}

TEST_P(Config, TopicsKeepFileOrder) {
    Read("topic b Second\n!menu x 1\nTOPIC a First\nb art1.aua Article one~12\nTopic c Third\n");
    std::vector<std::string> topics;
    // Only the section word decides: the line starting with "b" has a topic's key as its section
    // and is no topic itself. The order is that of the file, not alphabetical.
    for (int i = 0; i < g_config.count; ++i)
        if (NameEqualNoCase(g_config.lines[i].section, "topic")) topics.push_back(g_config.lines[i].key);
    EXPECT_EQ(topics, (std::vector<std::string>{"b", "a", "c"}));
}

TEST_P(Config, LimitsCutAndWarnInsteadOfOverflowing) {
    // Two overlong lines and 600 short ones make 602, which is 90 more than the table holds.
    std::string text = "!long " + std::string(100, 'k') + " " + std::string(100, 'v') + "\n" +
                       std::string(80, 's') + " key value\n";
    for (int i = 0; i < 600; ++i) text += "line" + std::to_string(i) + " k v\n";
    // Has to start before the read, as the warnings are printed during it.
    testing::internal::CaptureStderr();
    ASSERT_EQ(Read(text), 1);
    std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_config.count, kConfigMaxLines);
    EXPECT_EQ(std::string(g_config.lines[0].key), std::string(63, 'k'));
    EXPECT_EQ(std::string(g_config.lines[0].value), std::string(63, 'v'));
    EXPECT_EQ(std::string(g_config.lines[1].section), std::string(63, 's'));
    // The 17 characters cut from the section are dropped, not taken for the key.
    EXPECT_STREQ(g_config.lines[1].key, "key");
    // The two long lines fill slots 0 and 1, so the last slot, 511, holds line509.
    EXPECT_STREQ(g_config.lines[511].section, "line509");
    EXPECT_NE(warnings.find("cut"), std::string::npos);
    EXPECT_NE(warnings.find("more than 512 lines"), std::string::npos);
}

TEST_P(Config, EmptyFileGivesNoLinesAndDefaults) {
    // A file of blanks is a successful read, unlike a missing file, which gives 0.
    ASSERT_EQ(Read(" \n\n"), 1);
    EXPECT_EQ(g_config.count, 0);
    EXPECT_EQ(g_config.trackCount, 0);
    EXPECT_EQ(g_config.menuX, 320);
}

TEST_P(Config, Utf8WithItsMarkIsReadAsWindows1252AndUtf16IsNamed) {
    ASSERT_EQ(Read("\xEF\xBB\xBF!music file1 a.mod\n!music title1 Caf\xC3\xA9\n"), 1);
    EXPECT_EQ(Value("!music", "file1"), "a.mod");  // the first line is not lost to the mark
    // The two UTF-8 bytes C3 A9 become the single byte E9.
    EXPECT_EQ(Value("!music", "title1"), "Caf\xE9");
    EXPECT_EQ(g_config.trackCount, 1);

    // The length is given because the text contains zero bytes: 2 for the mark and 5 letters of 2
    // bytes each make 12.
    Read(std::string("\xFF\xFEt\0o\0p\0i\0c\0", 12));
    std::string problem;
    // Read passes no place for the problem text, so the file it left is read once more with one.
    EXPECT_EQ(ReadConfig(&problem), 0);
    EXPECT_EQ(problem,
              "vork.cfg is saved as UTF-16, which the reader does not read: save it as UTF-8 or as ANSI "
              "(Windows-1252)");
}

INSTANTIATE_TEST_SUITE_P(BothKinds, Config, ::testing::Values(Source::Loose, Source::Container));

// Stands outside the fixture because it needs neither form of the file: the folder stays empty and
// the data file name leads nowhere.
TEST(ConfigMissing, ReadConfigFailsWithoutTheFile) {
    fs::path previous = fs::current_path();
    fs::path dir = vtest::MakeScratchFolder("vork-config");
    fs::current_path(dir);
    SetDataFile("no-such-file.dat");
    EXPECT_EQ(ReadConfig(), 0);
    fs::current_path(previous);
    fs::remove_all(dir);
}

}  // namespace

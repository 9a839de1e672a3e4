// The pack, list and extract subcommands, run through their registered entry points.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "../support/portable.h"
#include "command.h"
#include "data/archive.h"
#include "data/cr_container.h"
#include "data/vfile.h"
#include "data_fixtures.h"
#include "platform/files.h"
#include "vorktool_run.h"

namespace fs = std::filesystem;

// vorktool's main is not linked here; the subcommands register with this registry.
namespace {
// Runs vorktool's subcommands inside the test process and checks their exit codes, both output
// streams and the files they leave. Subcommands enter this list through RegisterCommand, and
// RunTool finds them by name and catches what they print. The list is a function-local static,
// built on first use, so registrations made during static initialization in other source files
// find it ready. Tests that read a container back through the program's reader call SetDataFile
// before VLoadFile, since the chosen data file is shared state and not an argument.
std::vector<VorkToolCommand>& Registry() {
    static std::vector<VorkToolCommand> commands;
    return commands;
}
}  // namespace

// Stores a copy without looking for duplicate names; RunTool would take the first match. The
// constant result lets a call serve as the initializer of a static variable, so that registering
// can happen before main.
bool RegisterCommand(const VorkToolCommand& command) {
    Registry().push_back(command);
    return true;
}
const std::vector<VorkToolCommand>& RegisteredCommands() {
    return Registry();
}

// Runs the first command whose name matches exactly and replaces the contents of out and err with
// what it printed; a null pointer drops that stream. gtest allows one capture per stream at a
// time, so a caller must not be capturing stdout or stderr itself. For an unknown name the test is
// marked failed, and out and err keep their old contents.
int RunTool(const std::string& name, const std::vector<std::string>& args, std::string* out,
            std::string* err) {
    for (const auto& c : Registry()) {
        if (name != c.name) continue;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int rc = c.run(args);
        // Fetching the text also ends the capture, so both streams are fetched even when out or
        // err is null. A capture left open would abort the next CaptureStdout or CaptureStderr.
        std::string o = testing::internal::GetCapturedStdout();
        std::string e = testing::internal::GetCapturedStderr();
        if (out) *out = o;
        if (err) *err = e;
        return rc;
    }
    ADD_FAILURE() << "no command " << name;
    return -1;
}

namespace {

TEST_F(VorkTool, PackedFilesOpenByteIdenticalThroughTheReader) {
    std::mt19937 rng(3);
    std::vector<std::pair<std::string, Bytes>> files;
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "<p>Line " + std::to_string(i % 37) + " of the article text.</p>\r\n";
    files.push_back({"articles/news.aua", ToBytes(text)});
    Bytes picture(54 + 64 * 64 * 3, 0);
    picture[0] = 'B';
    picture[1] = 'M';
    // Three neighbouring bytes share a value, in steps of 4 up to 63 * 4 = 252, and the pattern
    // repeats every 192 bytes; at i = 54 the value is 18 * 4 = 72.
    for (size_t i = 54; i < picture.size(); ++i) picture[i] = static_cast<unsigned char>((i / 3) % 64 * 4);
    files.push_back({"Pics/Title.BMP", picture});
    Bytes noise(30000);
    for (auto& b : noise) b = static_cast<unsigned char>(rng());
    files.push_back({"music/noise.bin", noise});
    files.push_back({"empty.txt", {}});
    // One MiB in blocks of 4096 bytes: the first half of each rises slowly, by one every 97 bytes
    // and wrapping at 256, and the second half is random. The compressor thus meets both kinds of
    // data within one entry.
    Bytes big(1 << 20);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<unsigned char>((i % 4096 < 2048) ? i / 97 : rng());
    files.push_back({"big.dat", big});
    files.push_back({"vork.cfg", ToBytes("!menu x 100\ntopic news News\n")});
    for (const auto& f : files) WriteDiskFile(fs::path("issue") / f.first, f.second);

    std::string out, err;
    ASSERT_EQ(RunTool("pack", {"vork.dat", "issue"}, &out, &err), 0) << err;
    EXPECT_NE(out.find("packed 6 files"), std::string::npos) << out;

    SetDataFile("vork.dat");
    ASSERT_TRUE(DataFileFound());
    // With the source folder gone, the reads below have to be served from the container.
    fs::remove_all("issue");
    for (const auto& f : files) {
        std::string name = f.first;
        for (auto& c : name)
            if (c == '/') c = '\\';
        Bytes contents;
        ASSERT_EQ(VLoadFile(name.c_str(), &contents), 1) << name;
        EXPECT_EQ(contents, f.second) << name;
    }
    int compressed = 0, stored = 0;
    // The text, the picture and big.dat are expected to shrink. The small vork.cfg may go either
    // way, which is why both checks are lower bounds: 3 + 2 leaves one of the six entries open.
    for (int i = 0; i < CrEntryCount(); ++i)
        (CrGetEntry(i)->method == CR_METHOD_LZRW3 ? compressed : stored)++;
    EXPECT_GE(compressed, 3);
    EXPECT_GE(stored, 2);  // the noise and the empty file do not shrink

    ASSERT_EQ(RunTool("list", {"vork.dat"}, &out), 0);
    EXPECT_NE(out.find("articles\\news.aua"), std::string::npos);
    EXPECT_NE(out.find("lzrw3"), std::string::npos);

    ASSERT_EQ(RunTool("extract", {"vork.dat", "--all", "copy"}, &out, &err), 0) << err;
    for (const auto& f : files) EXPECT_EQ(ReadDiskFile(fs::path("copy") / f.first), f.second) << f.first;
    // The entry packed from Pics/Title.BMP is found despite the different case and the slash in
    // place of the backslash.
    ASSERT_EQ(RunTool("extract", {"vork.dat", "PICS/title.bmp", "-o", "one.bmp"}, &out, &err), 0) << err;
    EXPECT_EQ(ReadDiskFile("one.bmp"), picture);
    ASSERT_EQ(RunTool("extract", {"vork.dat", "empty.txt"}), 0);
    EXPECT_TRUE(fs::exists("empty.txt"));
    EXPECT_EQ(RunTool("extract", {"vork.dat", "empty.txt"}, &out, &err), 1);  // would overwrite
}

TEST_F(VorkTool, ExtractedNamesNeverLeaveTheFolder) {
    WriteContainer("evil.dat", {{"..\\escape.txt", ToBytes("x")},
                                {"/abs.txt", ToBytes("x")},
                                {"c:\\drive.txt", ToBytes("x")},
                                {"ok\\..\\..\\up.txt", ToBytes("x")},
                                {"good\\.\\fine.txt", ToBytes("fine")}});
    std::string out, err;
    EXPECT_EQ(RunTool("extract", {"evil.dat", "--all", "target/inner"}, &out, &err), 1);
    EXPECT_EQ(ReadDiskFile("target/inner/good/fine.txt"), ToBytes("fine"));
    EXPECT_FALSE(fs::exists("target/escape.txt"));
    EXPECT_FALSE(fs::exists("target/up.txt"));
    EXPECT_FALSE(fs::exists("up.txt"));
    EXPECT_FALSE(fs::exists("/abs.txt"));
    EXPECT_NE(err.find("refused '..\\escape.txt'"), std::string::npos) << err;

    WriteRar("evil.rar", {{"../up.txt", ToBytes("x"), 3}, {"in/rar.txt", ToBytes("rar"), 3}});
    EXPECT_EQ(RunTool("extract", {"evil.rar", "--all", "fromrar"}, &out, &err), 1);
    EXPECT_EQ(ReadDiskFile("fromrar/in/rar.txt"), ToBytes("rar"));
    EXPECT_FALSE(fs::exists("up.txt"));
}

TEST_F(VorkTool, ExtractAllNeverWritesThroughALinkBelowTheFolder) {
    WriteContainer("c.dat", {{"sub\\evil", ToBytes("evil")},
                             {"top.txt", ToBytes("top")},
                             {"linked.txt", ToBytes("linked")},
                             {"a\\b\\deep.txt", ToBytes("deep")}});
    fs::create_directories("out");
    fs::create_directories("outside");
    WriteDiskFile("outside/aim", "untouched");
    // Link targets are relative to the folder that holds the link, so ../outside/aim seen from out
    // is outside/aim. This first link also shows whether the system can make links; where it
    // cannot, the rest is skipped.
    if (!vtest::MakeSymlink("../outside/aim", "out/linked.txt"))
        GTEST_SKIP() << "this system makes no symbolic links";
    fs::create_directory_symlink("../outside", "out/sub");
    // A link named like the temporary of an entry.
    fs::create_symlink("../outside/aim", "out/top.txt.tmp." + std::to_string(getpid()));
    std::string out, err;
    EXPECT_EQ(RunTool("extract", {"c.dat", "--all", "out"}, &out, &err), 1);
    EXPECT_FALSE(fs::exists("outside/evil"));
    // Covers two links at once: linked.txt and the one under the temporary name of top.txt both
    // point at this file. The next check shows that top.txt is written all the same.
    EXPECT_EQ(ReadDiskFile("outside/aim"), ToBytes("untouched"));
    EXPECT_EQ(ReadDiskFile("out/top.txt"), ToBytes("top"));
    EXPECT_EQ(ReadDiskFile("out/a/b/deep.txt"), ToBytes("deep"));
    EXPECT_TRUE(fs::is_symlink("out/linked.txt"));
    EXPECT_NE(err.find("cannot write 'out/sub/evil': 'sub' is a symbolic link or not a folder"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("cannot write 'out/linked.txt': is a symbolic link"), std::string::npos) << err;
    // The two are top.txt and a\b\deep.txt; sub\evil and linked.txt are refused, which makes the
    // exit code 1.
    EXPECT_NE(out.find("extracted 2 of 4 entries"), std::string::npos) << out;
}

TEST_F(VorkTool, ErrorsAndHelp) {
    WriteDiskFile("plain.txt", "not a data file");
    WriteDiskFile("folder/a.txt", "a");
    WriteContainer("c.dat", {{"a.txt", ToBytes("a")}});
    // The exit code is 0 for help, 2 for a command line that is incomplete or has an unknown
    // option, and 1 when the command line is well formed but the work fails.
    struct {
        const char* command;
        std::vector<std::string> args;
        int rc;
    } cases[] = {
        {"pack", {"--help"}, 0},
        {"list", {"-h"}, 0},
        {"extract", {"--help"}, 0},
        {"pack", {}, 2},
        {"pack", {"out.dat"}, 2},
        {"pack", {"out.dat", "folder", "--fast"}, 2},
        {"pack", {"out.dat", "missing-folder"}, 1},
        {"list", {}, 2},
        {"list", {"missing.dat"}, 1},
        {"list", {"plain.txt"}, 1},
        {"extract", {"c.dat"}, 2},
        {"extract", {"c.dat", "a.txt", "-o"}, 2},
        {"extract", {"c.dat", "--all"}, 2},
        {"extract", {"plain.txt", "a.txt"}, 1},
        {"extract", {"c.dat", "nothing.txt"}, 1},
    };
    for (const auto& c : cases) {
        std::string out, err;
        EXPECT_EQ(RunTool(c.command, c.args, &out, &err), c.rc)
            << c.command << " " << testing::PrintToString(c.args);
        const std::string& text = c.rc == 0 ? out : err;
        EXPECT_NE(text.find(c.rc == 0 ? "usage: vorktool" : "vorktool " + std::string(c.command) + ":"),
                  std::string::npos);
    }
    std::string err;
    // A name of 70 characters exceeds the limit of 63; pack then fails as a whole and leaves no
    // container behind.
    WriteDiskFile(fs::path("long") / std::string(70, 'n'), "x");
    EXPECT_EQ(RunTool("pack", {"long.dat", "long"}, nullptr, &err), 1);
    EXPECT_NE(err.find("longer than 63"), std::string::npos);
    EXPECT_FALSE(fs::exists("long.dat"));
    // Into a folder that is not there: says so instead of a bare "cannot write".
    WriteDiskFile("issue/a.txt", "a");
    EXPECT_EQ(RunTool("pack", {"nowhere/data/vork.dat", "issue"}, nullptr, &err), 1);
    EXPECT_NE(err.find("the folder 'nowhere/data' does not exist"), std::string::npos) << err;
}

// The second run finds the first run's vork.dat inside the folder it packs; the count of 1 shows
// that it was not taken in as an entry.
TEST_F(VorkTool, PackingIntoTheFolderSkipsTheContainer) {
    WriteDiskFile("issue/a.txt", "a");
    ASSERT_EQ(RunTool("pack", {"issue/vork.dat", "issue"}), 0);
    ASSERT_EQ(RunTool("pack", {"issue/vork.dat", "issue"}), 0);
    ASSERT_EQ(CrProbe("issue/vork.dat"), 1);
    EXPECT_EQ(CrEntryCount(), 1);
    CrCloseContainer();
}

// list, extract and the reader refuse the same data files in the same words.
TEST_F(VorkTool, DataFilesTheReaderRefusesAreRefusedInItsWords) {
    const std::string rar = std::string(VORK_TEST_DATA_DIR) + "/rar/";
    const std::string forms = "; Vork reads RAR 1.5-2.x archives and CR containers made with 'vorktool pack'";
    WriteDiskFile("empty.dat", "");
    struct {
        std::string file;
        std::string why;
        const char* listed;  // an entry that list still shows, or null
    } cases[] = {
        {rar + "rar5-solid.rar", "is a RAR 5 archive" + forms, "stest1.txt"},
        {rar + "rar3-solid.rar", "is a RAR 3 archive (unpack version 29)" + forms, "stest2.txt"},
        {rar + "rar3-comment-hpsw.rar",
         "is a RAR archive with encrypted headers (even its names need the password)" + forms, nullptr},
        {rar + "rar3-vols.part3.rar",
         "is one part of a multi-volume archive: multi-volume archives are not supported",
         "vols/smallfile.txt"},
        {rar + "rar202-comment-psw.rar",
         "is an archive whose entries are encrypted, and no archive password was given", "FILE1.TXT"},
        {"empty.dat", "is empty", nullptr},
    };
    SetArchivePassword("");
    for (const auto& c : cases) {
        std::string out, err;
        EXPECT_EQ(RunTool("list", {c.file}, &out, &err), 1) << c.file;
        // Compares the whole of stderr, so an additional line would fail too. Between list and
        // extract only the subcommand's name may differ.
        EXPECT_EQ(err, "vorktool list: '" + c.file + "' " + c.why + "\n");
        if (c.listed) {
            EXPECT_NE(out.find(c.listed), std::string::npos) << out;
        }
        EXPECT_EQ(RunTool("extract", {c.file, "--all", "out"}, &out, &err), 1) << c.file;
        EXPECT_EQ(err, "vorktool extract: '" + c.file + "' " + c.why + "\n");
    }
    EXPECT_FALSE(fs::exists("out"));
}

TEST_F(VorkTool, PackStoresUtf8NamesAsTheIssueNamesThem) {
    // The literals are split because a hex escape takes in the hex digits that follow it: without
    // the break, \xBC would swallow the c of "cher".
    WriteDiskFile(PathFromUtf8("issue/B\xC3\xBC"
                               "cher/Gr\xC3\xBC\xC3\x9F"
                               "e.bmp"),
                  "greetings");
    WriteDiskFile(PathFromUtf8("issue/\xD0\x9C\xD0\xB8\xD1\x80.txt"), "peace");  // Cyrillic
    std::string out, err;
    // A name that does not fit Windows-1252 brings a warning only: the exit code stays 0 and the
    // file is packed.
    ASSERT_EQ(RunTool("pack", {"vork.dat", "issue"}, &out, &err), 0) << err;
    EXPECT_NE(err.find("'\xD0\x9C\xD0\xB8\xD1\x80.txt' has a character outside Windows-1252"),
              std::string::npos)
        << err;
    fs::remove_all("issue");
    SetDataFile("vork.dat");
    ASSERT_TRUE(DataFileFound());
    Bytes contents;
    // FC and DF are ü and ß in Windows-1252, so packing converted the name from UTF-8. The
    // lower-case b also matches the upper-case B of the folder.
    ASSERT_EQ(VLoadFile("b\xFC"
                        "cher\\Gr\xFC\xDF"
                        "e.bmp",
                        &contents),
              1);
    EXPECT_EQ(contents, ToBytes("greetings"));
    // The Cyrillic name is found under its unchanged UTF-8 bytes.
    ASSERT_EQ(VLoadFile("\xD0\x9C\xD0\xB8\xD1\x80.txt", &contents), 1);
    EXPECT_EQ(contents, ToBytes("peace"));
    ResetDataFile();
}

TEST_F(VorkTool, NamesOutsideAsciiListAndExtractInUtf8) {
    // Byte 0x81 is ü in code page 437. Its UTF-8 form C3 BC is what list prints, what extract
    // names the file and what the command line accepts.
    WriteRar("oem.rar", {{"B\x81"
                          "cher.aua",
                          ToBytes("oem")}});
    std::string out, err;
    EXPECT_EQ(RunTool("list", {"oem.rar"}, &out, &err), 0) << err;
    EXPECT_NE(out.find("B\xC3\xBC"
                       "cher.aua"),
              std::string::npos)
        << out;
    EXPECT_EQ(RunTool("extract", {"oem.rar", "--all", "out"}, &out, &err), 0) << err;
    EXPECT_EQ(ReadDiskFile(fs::path("out") / "B\xC3\xBC"
                                             "cher.aua"),
              ToBytes("oem"));
    EXPECT_EQ(RunTool("extract",
                      {"oem.rar",
                       "B\xC3\xBC"
                       "cher.aua",
                       "-o", "one.aua"},
                      &out, &err),
              0)
        << err;
    EXPECT_EQ(ReadDiskFile("one.aua"), ToBytes("oem"));
    ResetDataFile();
}

}  // namespace

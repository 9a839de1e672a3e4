/*
 * Checks which folder is taken as the issue to read and what is said when its data file cannot be
 * used. The tests run inside a scratch folder, so relative names such as vork.dat resolve there.
 * LocateDataFile changes state that outlives a call: the current folder, the data file found and
 * the mark that a fatal error was shown. The archive password is shared in the same way, so tests
 * set or clear these before relying on them.
 */
#include "app/issue_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/app_state.h"
#include "data/archive.h"
#include "data_fixtures.h"
#include "issue_search_fixture.h"
#include "platform/data_dirs.h"

namespace fs = std::filesystem;

namespace {

TEST(IssueFolderTest, AFileNamesItsFolder) {
    ScopedWorkDir work;
    fs::create_directories(work.path() / "issue");
    WriteDiskFile(work.path() / "issue" / "vork.cfg", std::string("!topics\n"));
    const std::string issue = (work.path() / "issue").string();
    EXPECT_EQ(IssueFolderOfPath(issue), issue);
    EXPECT_EQ(IssueFolderOfPath(issue + "/vork.cfg"), issue);
    EXPECT_EQ(IssueFolderOfPath("issue/vork.cfg"), "issue");
    WriteDiskFile(work.path() / "vork.cfg", std::string("!topics\n"));
    // A bare file name has no folder part, so the current folder is given as "." and not as an
    // empty path.
    EXPECT_EQ(IssueFolderOfPath("vork.cfg"), ".");
    // What does not exist stays as given, so that its message names it.
    EXPECT_EQ(IssueFolderOfPath("missing/vork.cfg"), "missing/vork.cfg");
}

TEST_F(IssueSearchTest, TheCurrentFolderWins) {
    MakeIssue(work.path(), "vork.dat");
    // A second issue that the search could also find, so that the test fails if installed issues
    // are looked at first.
    MakeIssue(home / "vork/issues/other");
    EXPECT_EQ(LocateDataFile(1), 1);
    EXPECT_TRUE(fs::equivalent(fs::current_path(), work.path()));
}

TEST_F(IssueSearchTest, ADataFileThatCannotBeReadSaysWhatItIs) {
    MakeIssue(home / "vork/issues/installed");
    const std::string here = CurrentFolder();
    const std::string forms = "; Vork reads RAR 1.5-2.x archives and CR containers made with 'vorktool pack'";
    // The RAR 5 signature ends in a zero byte, so its string is built with an explicit length of
    // 8; without it the text would stop one byte short.
    struct {
        std::string contents;  // "" makes a folder
        std::string why;
    } cases[] = {
        {"\x01", "is neither a CR container nor a RAR archive" + forms},
        {std::string("Rar!\x1A\x07\x01\x00", 8) + "rest", "is a RAR 5 archive" + forms},
        {"", "is a folder, not a file"},
    };
    for (const auto& c : cases) {
        // The last case may have left a file or a folder under this name, and remove_all clears
        // either, or nothing at all on the first pass.
        fs::remove_all("vork.dat");
        if (c.contents.empty())
            fs::create_directories("vork.dat");
        else
            WriteDiskFile("vork.dat", c.contents);
        // The mark outlives a case, and each case expects its own message in full.
        g_app.fatalErrorShown = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(LocateDataFile(1), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Vork error: EXCEPTION: 'Datafile (vork.dat) found in " + here +
                      " but it cannot be read:\n'vork.dat' " + c.why + ".'\n");
        EXPECT_EQ(CurrentFolder(), here);
    }
}

// Finding the file and checking its password are separate steps: the first accepts an encrypted
// archive with no password, the second reports it. The check can be repeated on the same found
// file once the password changes.
TEST_F(IssueSearchTest, AMissingOrWrongPasswordIsToldOnceItIsKnown) {
    fs::copy_file(std::string(VORK_TEST_DATA_DIR) + "/rar/rar202-comment-psw.rar", "vork.dat");
    SetArchivePassword("");
    EXPECT_EQ(LocateDataFile(0), 1);  // the stored settings may still give the password
    g_app.fatalErrorShown = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(CheckDataFilePassword(), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "'vork.dat' is an archive whose entries are encrypted, and no archive password was given."),
              std::string::npos);
    SetArchivePassword("password");
    EXPECT_EQ(CheckDataFilePassword(), 1);
    // The password is held for the whole process, so it must not be left for later tests.
    SetArchivePassword("");
}

}  // namespace

// Installed issues in the XDG data folders, which exist only off Windows (there the issue
// beside the program is the installed one).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/issue_search.h"
#include "core/app_state.h"
#include "issue_search_fixture.h"
#include "platform/data_dirs.h"

namespace {

TEST_F(IssueSearchTest, UserIssuesComeFirstThenTheSystemsThenTheDemo) {
    for (const char* name : {"b-issue", "a-issue"}) fs::create_directories(home / "vork/issues" / name);
    fs::create_directories(sys2 / "vork/issues/z-issue");
    fs::create_directories(sys1 / "vork/demo-issue");
    WriteDiskFile(home / "vork/issues/not-a-folder", std::string("x"));
    InstalledIssues found = FindInstalledIssues();

    std::vector<std::string> expected = {
        (home / "vork/issues/a-issue").string(),
        (home / "vork/issues/b-issue").string(),
        (sys2 / "vork/issues/z-issue").string(),
        (sys1 / "vork/demo-issue").string(),
    };
    // Beside the test program there is no installed demo; only the folders above exist.
    EXPECT_EQ(found.folders, expected);
    ASSERT_GE(found.places.size(), 3u);
    EXPECT_EQ(found.places[0], (home / "vork/issues/").string());
    EXPECT_EQ(found.places[1], (sys1 / "vork/issues/").string());
    EXPECT_EQ(found.places[2], (sys2 / "vork/issues/").string());
    EXPECT_EQ(found.places.back(), (sys2 / "vork/demo-issue").string());
}

TEST_F(IssueSearchTest, WithoutAnIssueHereTheFirstInstalledOneWithADataFileIsEntered) {
    fs::create_directories(home / "vork/issues/a-empty");  // no data file: passed over
    MakeIssue(sys1 / "vork/issues/b-issue", "vork.dat");
    MakeIssue(sys1 / "vork/demo-issue");
    fs::path before = fs::current_path();
    EXPECT_EQ(LocateDataFile(1), 1);
    EXPECT_TRUE(fs::equivalent(fs::current_path(), sys1 / "vork/issues/b-issue"));

    fs::current_path(before);
    fs::remove_all(sys1 / "vork/issues");
    EXPECT_EQ(LocateDataFile(1), 1);
    EXPECT_TRUE(fs::equivalent(fs::current_path(), sys1 / "vork/demo-issue"));
    fs::current_path(before);
}

TEST_F(IssueSearchTest, NoIssueAnywhereNamesTheFolderAndThePlaces) {
    MakeIssue(home / "vork/issues/installed");
    const std::string here = CurrentFolder();
    // A folder named on the command line is the only place looked in.
    testing::internal::CaptureStderr();
    EXPECT_EQ(LocateDataFile(0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Vork error: EXCEPTION: 'Datafile (vork.dat) not found!\nPlease reinstall Vork.\n"
              "Looked for data/vork.dat and vork.dat in " +
                  here + ".'\n");
    EXPECT_EQ(CurrentFolder(), here);

    fs::remove_all(home / "vork/issues/installed");
    g_app.fatalErrorShown = 0;  // a second run's message
    testing::internal::CaptureStderr();
    EXPECT_EQ(LocateDataFile(1), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("in " + here + ".'\n"), std::string::npos) << err;
    EXPECT_NE(err.find("no installed issue either; looked in:\n  " + (home / "vork/issues/").string() + "\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("  " + (sys2 / "vork/demo-issue").string() + "\n"), std::string::npos) << err;
    EXPECT_EQ(CurrentFolder(), here);
}

// A data file that is there but cannot be read is this folder's issue, broken: start-up
// says what it is instead of calling it missing, and looks nowhere else.

}  // namespace

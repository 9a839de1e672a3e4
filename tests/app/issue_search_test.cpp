/*
 * Tests how an issue's folder is found and how start-up settles on a data file. The fixture points
 * the XDG variables at folders inside a temporary work folder, and MakeIssue puts small containers
 * where a test wants an issue. LocateDataFile is then judged by its result, by the current folder
 * it leaves behind and by the text on stderr. Its argument decides whether installed issues are
 * searched too: 1 allows it, 0 keeps to the current folder.
 */
#include "app/issue_search.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "../support/portable.h"
#include "core/app_state.h"
#include "data/archive.h"
#include "data_fixtures.h"
#include "platform/data_dirs.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the life of the object.
class ScopedVariable {
  public:
    // Only the pointer to the name is kept, so the name must outlive the object; the callers here
    // pass literals.
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv, which may invalidate the pointer from getenv.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    // Empty means the variable was not set, which the destructor restores with unsetenv rather
    // than with an empty value.
    std::optional<std::string> old_;
};

// Creates the folders down to the data file and writes a container with a single entry. The
// default puts it in a data subfolder; passing "vork.dat" puts it directly in the issue folder, so
// tests can cover both layouts.
void MakeIssue(const fs::path& folder, const char* dataName = "data/vork.dat") {
    fs::create_directories((folder / dataName).parent_path());
    WriteContainer(folder / dataName, {{"vork.cfg", ToBytes("!topics\n"), 0}});
}

// The order of the members matters: the paths are built from work, and the variables from the
// paths. Destruction runs the other way, so the environment is restored before the work folder
// object goes, and TearDown resets the data file before either.
class IssueSearchTest : public ::testing::Test {
  protected:
    void TearDown() override { ResetDataFile(); }
    ScopedWorkDir work;
    fs::path home = work.path() / "home";
    fs::path sys1 = work.path() / "sys1";
    fs::path sys2 = work.path() / "sys2";
    ScopedVariable dataHome{"XDG_DATA_HOME", home.string()};
    // A relative entry is not a data folder.
    ScopedVariable dataDirs{"XDG_DATA_DIRS", sys1.string() + ":relative/share:" + sys2.string()};
};

// A folder stands for itself and a file for the folder that holds it, with relative paths staying
// relative. A bare file name gives "." and not an empty path.
TEST(IssueFolderTest, AFileNamesItsFolder) {
    ScopedWorkDir work;
    fs::create_directories(work.path() / "issue");
    WriteDiskFile(work.path() / "issue" / "vork.cfg", std::string("!topics\n"));
    const std::string issue = (work.path() / "issue").string();
    EXPECT_EQ(IssueFolderOfPath(issue), issue);
    EXPECT_EQ(IssueFolderOfPath(issue + "/vork.cfg"), issue);
    EXPECT_EQ(IssueFolderOfPath("issue/vork.cfg"), "issue");
    WriteDiskFile(work.path() / "vork.cfg", std::string("!topics\n"));
    EXPECT_EQ(IssueFolderOfPath("vork.cfg"), ".");
    // What does not exist stays as given, so that its message names it.
    EXPECT_EQ(IssueFolderOfPath("missing/vork.cfg"), "missing/vork.cfg");
}

TEST_F(IssueSearchTest, UserIssuesComeFirstThenTheSystemsThenTheDemo) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no XDG data folders; there the issue beside the program is found";
#endif
    // Created in reverse order, so that the expected a-issue before b-issue shows sorting by name.
    for (const char* name : {"b-issue", "a-issue"}) fs::create_directories(home / "vork/issues" / name);
    // The issue lies in the later system folder and the demo in the earlier one: the expected
    // order shows that every issues folder is gone through before any demo.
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
    // Stops the test before the indexing below could run past the end.
    ASSERT_GE(found.places.size(), 3u);
    EXPECT_EQ(found.places[0], (home / "vork/issues/").string());
    EXPECT_EQ(found.places[1], (sys1 / "vork/issues/").string());
    // Had the relative entry been kept, it would stand here between sys1 and sys2.
    EXPECT_EQ(found.places[2], (sys2 / "vork/issues/").string());
    EXPECT_EQ(found.places.back(), (sys2 / "vork/demo-issue").string());
}

// An installed issue is present and the search for it is allowed, yet the data file in the current
// folder is taken and the folder does not change.
TEST_F(IssueSearchTest, TheCurrentFolderWins) {
    MakeIssue(work.path(), "vork.dat");
    MakeIssue(home / "vork/issues/other");
    EXPECT_EQ(LocateDataFile(1), 1);
    EXPECT_TRUE(fs::equivalent(fs::current_path(), work.path()));
}

// Success changes the current folder to the issue found. The first round has both an issue and a
// demo in sys1 and must take the issue; the second has only the demo left, with its data file in
// the data subfolder.
TEST_F(IssueSearchTest, WithoutAnIssueHereTheFirstInstalledOneWithADataFileIsEntered) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no XDG data folders; there the issue beside the program is found";
#endif
    fs::create_directories(home / "vork/issues/a-empty");  // no data file: passed over
    MakeIssue(sys1 / "vork/issues/b-issue", "vork.dat");
    MakeIssue(sys1 / "vork/demo-issue");
    fs::path before = fs::current_path();
    EXPECT_EQ(LocateDataFile(1), 1);
    EXPECT_TRUE(fs::equivalent(fs::current_path(), sys1 / "vork/issues/b-issue"));

    // Going back first is needed: otherwise the second search would start inside the issue folder
    // that the next line removes.
    fs::current_path(before);
    fs::remove_all(sys1 / "vork/issues");
    EXPECT_EQ(LocateDataFile(1), 1);
    EXPECT_TRUE(fs::equivalent(fs::current_path(), sys1 / "vork/demo-issue"));
    fs::current_path(before);
}

TEST_F(IssueSearchTest, NoIssueAnywhereNamesTheFolderAndThePlaces) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no XDG data folders; there the issue beside the program is found";
#endif
    // This issue could be found, so the failure below shows that argument 0 keeps LocateDataFile
    // from looking at it.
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
    // Only parts of the message are compared here: the current folder, the user's issues folder
    // and the demo place of sys2. Other places may be listed between them.
    EXPECT_NE(err.find("in " + here + ".'\n"), std::string::npos) << err;
    EXPECT_NE(err.find("no installed issue either; looked in:\n  " + (home / "vork/issues/").string() + "\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("  " + (sys2 / "vork/demo-issue").string() + "\n"), std::string::npos) << err;
    EXPECT_EQ(CurrentFolder(), here);
}

// A data file that is there but cannot be read is this folder's issue, broken: start-up
// says what it is instead of calling it missing, and looks nowhere else.
TEST_F(IssueSearchTest, ADataFileThatCannotBeReadSaysWhatItIs) {
    // An intact installed issue is at hand, so falling back to it would show up as a result of 1
    // and a changed folder.
    MakeIssue(home / "vork/issues/installed");
    const std::string here = CurrentFolder();
    const std::string forms = "; Vork reads RAR 1.5-2.x archives and CR containers made with 'vorktool pack'";
    // Each case pairs the contents of vork.dat with the reason expected in the message. The RAR 5
    // case gives its length of 8 explicitly, because the literal holds a zero byte that would
    // otherwise end the string early.
    struct {
        std::string contents;  // "" makes a folder
        std::string why;
    } cases[] = {
        {"\x01", "is neither a CR container nor a RAR archive" + forms},
        {std::string("Rar!\x1A\x07\x01\x00", 8) + "rest", "is a RAR 5 archive" + forms},
        {"", "is a folder, not a file"},
    };
    for (const auto& c : cases) {
        // The case before may have left a file or a folder under this name; remove_all clears
        // either, and does nothing in the first round.
        fs::remove_all("vork.dat");
        if (c.contents.empty())
            fs::create_directories("vork.dat");
        else
            WriteDiskFile("vork.dat", c.contents);
        g_app.fatalErrorShown = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(LocateDataFile(1), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Vork error: EXCEPTION: 'Datafile (vork.dat) found in " + here +
                      " but it cannot be read:\n'vork.dat' " + c.why + ".'\n");
        EXPECT_EQ(CurrentFolder(), here);
    }
}

// Finding the archive and checking its password are separate steps: LocateDataFile accepts the
// encrypted file with 1, and only CheckDataFilePassword reports the missing password. The same
// check passes once the right one is set, without locating the file again.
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
    // The password is not part of the fixture, so it is put back by hand to keep it from reaching
    // later tests.
    SetArchivePassword("");
}

}  // namespace

/*
 * Checks which issues the library lists and in what order, and how the file of recent issues is
 * written, capped and read back. The fixture points XDG_CONFIG_HOME into the test's work folder,
 * so the library and the tests' direct file access meet in the same file there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/issue_library.h"
#include "data_fixtures.h"
#include "issue_search_fixture.h"

namespace fs = std::filesystem;

namespace {

class IssueLibraryTest : public IssueSearchTest {
  protected:
    fs::path config = work.path() / "config";
    // Must stay below config: members are initialised in the order of declaration, and this one
    // reads it.
    ScopedVariable configHome{"XDG_CONFIG_HOME", config.string()};

    // weakly_canonical also accepts paths that do not exist, and it resolves links, so a
    // comparison does not depend on how the work folder is spelled.
    std::string Canonical(const fs::path& path) { return fs::weakly_canonical(path).string(); }
    // The library's entries that are this test's own (the machine may have a demo installed).
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        const std::string mine = Canonical(work.path());
        for (const LibraryIssue& issue : IssueLibrary())
            if (issue.path.rfind(mine, 0) == 0) names.push_back(issue.name);
        return names;
    }
    std::string Stored() {
        std::ifstream in(config / "vork" / kRecentIssuesFile);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// The three issues lie under different roots, with the last name under home, so the expected order
// comes from the names and not from the folders.
TEST_F(IssueLibraryTest, NeverReadIssuesComeByNameAndFoldersWithoutAnIssueAreLeftOut) {
    MakeIssue(home / "vork/issues/zebra");
    MakeIssue(sys1 / "vork/issues/Apple", "vork.dat");
    MakeIssue(sys2 / "vork/issues/mango");
    fs::create_directories(home / "vork/issues/empty");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Apple", "mango", "zebra"}));
}

TEST_F(IssueLibraryTest, TheIssuesReadLastComeFirstEachOnce) {
    MakeIssue(home / "vork/issues/a");
    MakeIssue(home / "vork/issues/b");
    MakeIssue(home / "vork/issues/c");
    MakeIssue(work.path() / "elsewhere" / "d");  // opened by its path, not installed
    ASSERT_EQ(RememberIssueRead((home / "vork/issues/b").string()), 1);
    ASSERT_EQ(RememberIssueRead((work.path() / "elsewhere/d").string()), 1);
    // The same folder by another spelling is the same issue.
    ASSERT_EQ(RememberIssueRead((home / "vork/issues/../issues/b/").string()), 1);
    // b was read first and again last, so it leads and appears once. d follows although it lies
    // outside the issue folders; a and c were never read and come after by name.
    EXPECT_EQ(Names(), (std::vector<std::string>{"b", "d", "a", "c"}));
    EXPECT_EQ(Stored(),
              Canonical(home / "vork/issues/b") + "\n" + Canonical(work.path() / "elsewhere/d") + "\n");
    // A remembered issue that is gone drops out; a zip is listed by its name.
    fs::remove_all(home / "vork/issues/b");
    // Two bytes are enough here: the test needs the file to be listed, not unpacked.
    WriteDiskFile(work.path() / "Mag.ZIP", std::string("PK"));
    ASSERT_EQ(RememberIssueRead((work.path() / "Mag.ZIP").string()), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mag", "d", "a", "c"}));
}

TEST_F(IssueLibraryTest, OnlyTheLastTwentyAreKeptAndBadLinesAreSkipped) {
    // Three more than the limit, numbered from 0: with a limit of 20, issue22 is the newest,
    // issue3 the oldest kept, and issues 0 to 2 drop out.
    for (int i = 0; i < kRememberedIssues + 3; ++i) {
        const fs::path issue = work.path() / ("issue" + std::to_string(i));
        MakeIssue(issue);
        ASSERT_EQ(RememberIssueRead(issue.string()), 1);
    }
    std::vector<std::string> recent = RecentIssues();
    ASSERT_EQ(recent.size(), static_cast<size_t>(kRememberedIssues));
    EXPECT_EQ(recent.front(), Canonical(work.path() / ("issue" + std::to_string(kRememberedIssues + 2))));
    EXPECT_EQ(recent.back(), Canonical(work.path() / "issue3"));

    // Written by hand: blank, relative and missing entries, a repeat and CR line ends.
    const std::string one = Canonical(work.path() / "issue1"), two = Canonical(work.path() / "issue2");
    // This replaces the stored list. Issues 1 and 2 had dropped out of it, but their folders still
    // exist, so both count again. The temporary stream closes at the end of the statement, before
    // the list is read.
    std::ofstream(config / "vork" / kRecentIssuesFile) << "\n"
                                                       << "issue1\n"
                                                       << one << "\r\n"
                                                       << (work.path() / "gone").string() << "\n"
                                                       << two << "\n"
                                                       << one << "\n";
    EXPECT_EQ(RecentIssues(), (std::vector<std::string>{one, two}));
}

TEST_F(IssueLibraryTest, APathWithALineBreakIsNotStored) {
    const fs::path odd = work.path() / "two\nlines";
    MakeIssue(odd);
    std::string why;
    // The list holds one path per line, so this path would read back as two entries.
    EXPECT_EQ(RememberIssueRead(odd.string(), &why), 0);
    EXPECT_NE(why.find("line break"), std::string::npos);
    EXPECT_TRUE(RecentIssues().empty());
}

}  // namespace

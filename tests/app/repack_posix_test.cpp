// The Space reload of the viewer reads a data file packed anew while the reader runs.
// POSIX only: Windows refuses to replace a file that a program holds open, and the reader
// keeps its data file open.
#include <gtest/gtest.h>

#include <string>

#include "app/startup.h"
#include "new_issue_fixture.h"
#include "platform/settings_store.h"
#include "screens/viewer.h"
#include "test_support.h"

namespace {

TEST_F(NewIssueTest, SpaceReloadsAnArticleFromADataFilePackedAgain) {
    ASSERT_EQ(0, Tool("new \"" + dir_.string() + "\"")) << out_;
    ASSERT_EQ(1, WriteSettingsFile({{"Show setup", "0"}, {"bpp", "32"}, {"windowed", "1"}, {"sound", "0"}}));
    int before = -1, after = -1, repacked = -1;
    std::string packSaid;
    {
        vtest::FrameDriver driver(50, 2000);
        driver.At(200, [] { vtest::PressKey(13); });
        driver.At(240, [&] {
            before = g_viewer.pageCount;
            WriteText(dir_ / "src" / "hello.aua", "one<newpage>two<newpage>three");
            repacked = Tool("pack \"" + (dir_ / "data" / "vork.dat").string() + "\" \"" +
                            (dir_ / "src").string() + "\"");
            packSaid = out_;
            vtest::PressKey(32);
        });
        driver.At(270, [&] {
            after = g_viewer.pageCount;
            vtest::PressKey('X');
        });
        char arg0[] = "vork", arg1[] = "--issue";
        std::string issue = dir_.string();
        char* argv[] = {arg0, arg1, issue.data(), nullptr};
        EXPECT_EQ(0, VorkMain(3, argv));
    }
    EXPECT_EQ(0, repacked) << packSaid;
    EXPECT_EQ(2, before);
    EXPECT_EQ(3, after);
}

}  // namespace

// The argv that the process list reads is the one main got: concealing reaches it, not
// only the UTF-8 copy.
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "platform/system.h"

namespace {

TEST(ProgramArgumentsPosix, ConcealingOverwritesTheArgvMainGot) {
    char a0[] = "vork", a1[] = "--password", a2[] = "s3cret", a3[] = "--password=pw", a4[] = "--issue",
         a5[] = "dir";
    char* argv[] = {a0, a1, a2, a3, a4, a5, nullptr};
    {
        ProgramArguments args(6, argv);
        ASSERT_EQ(args.argc(), 6);
        HidePasswordArguments(args.argc(), args.argv());
        EXPECT_STREQ(args.argv()[2], "xxxxxx");
        EXPECT_STREQ(a2, "xxxxxx");
        EXPECT_STREQ(a3, "--password=xx");
        EXPECT_STREQ(a4, "--issue");
        EXPECT_STREQ(a5, "dir");
        // Past the end of a word, or of the words, nothing changes.
        ConcealProgramArgument(4, 7);
        ConcealProgramArgument(6, 0);
        ConcealProgramArgument(-1, 0);
        EXPECT_STREQ(a4, "--issue");
    }
    // Without a ProgramArguments there is no command line to reach.
    ConcealProgramArgument(5, 0);
    EXPECT_STREQ(a5, "dir");
}

}  // namespace

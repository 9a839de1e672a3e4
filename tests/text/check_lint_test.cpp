// vorktool check on what the reader would show wrong: each mistake in a small issue made here.
#include <gtest/gtest.h>

#include <string>

#include "check_tool_fixture.h"
#include "text_fixture.h"

namespace {

using CheckLintTest = CheckToolTest;

TEST_F(CheckLintTest, CommentLinesOfVorkCfgAreNoWarningButStrayLinesAre) {
    texttest::WriteFile(dir_ / "vork.cfg",
                        "# the table of contents\ntopic news News\n#: one article\nnews a.aua First\n"
                        "stray line here\n");
    texttest::WriteFile(dir_ / "a.aua", "words");
    Check();
    EXPECT_EQ(out_.find("'#"), std::string::npos) << out_;
    EXPECT_NE(out_.find("vork.cfg:5: warning: line of 'stray', which is neither a setting nor a topic"),
              std::string::npos)
        << out_;
}

}  // namespace

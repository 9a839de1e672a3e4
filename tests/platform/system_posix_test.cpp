// Off Windows there is no Windows directory: fonts come from the fixed table and fontconfig.
#include <gtest/gtest.h>

#include "platform/system.h"

namespace {

TEST(SystemPosix, NoWindowsDirectory) {
    EXPECT_STREQ(WindowsDirectory(), "");
}

}  // namespace

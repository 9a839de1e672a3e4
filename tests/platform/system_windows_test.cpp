// The Windows directory that the font lookup searches: the system's own, kept from the
// first call.
#include <gtest/gtest.h>

#include <string>

#include "platform/data_dirs.h"
#include "platform/system.h"

namespace {

TEST(SystemWindows, WindowsDirectoryIsTheSystemsFolder) {
    const char* first = WindowsDirectory();
    ASSERT_NE(first[0], '\0');
    EXPECT_EQ(IsFolder(first), 1) << first;
    EXPECT_EQ(WindowsDirectory(), first);
}

}  // namespace

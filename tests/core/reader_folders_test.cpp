/*
 * Checks how the path of an issue becomes the name of its save folder, and how that name is joined
 * to a chosen parent folder or to a default one.
 */
#include "core/reader_folders.h"

#include <gtest/gtest.h>

#include "core/app_state.h"

namespace {

// A trailing slash is passed over and a backslash separates as "/" does. A path that leaves no
// usable name, such as "/" or "/x/..", gives "issue".
TEST(ReaderFolders, IssueNamesAreSafeFolderNames) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/home/r/mags/Hugi 24", "Hugi 24"},
        {"/home/r/demo-issue/", "demo-issue"},
        {"/x/.hidden", "_hidden"},
        {"/x/a:b*c", "a_b_c"},
        {"/", "issue"},
        {"/x/..", "issue"},
        {"C:\\mags\\pain_1", "pain_1"},
        {"/x/\xe9t\xe9", "_t_"},  // not UTF-8: a byte alone is no letter
        // UTF-8 letters stay, one "_" for each character that does not.
        {"/x/\xc3\xbc \xc3\xa9", "\xc3\xbc \xc3\xa9"},
        {"/x/\xd0\x96\xd1\x83\xd1\x80\xd0\xbd\xd0\xb0\xd0\xbb",
         "\xd0\x96\xd1\x83\xd1\x80\xd0\xbd\xd0\xb0\xd0\xbb"},
        {"/x/a\xc3\x97"
         "b",
         "a_b"},
        {"/x/evil\xe2\x80\xaetxt", "evil_txt"},  // a right-to-left override
    };
    for (const auto& c : cases) EXPECT_EQ(IssueFolderName(c.path), c.name) << c.path;
}

TEST(ReaderFolders, ChosenFolderOrDocumentsGetTheIssueFolder) {
    EXPECT_EQ(SaveFolderFor("/tmp/saves/", "/home/r/mags/pain"), "/tmp/saves/pain");
    // With no parent given, the start of the path depends on the machine, so only its tail is
    // checked.
    const std::string fallback = SaveFolderFor("", "/home/r/mags/pain");
    ASSERT_FALSE(fallback.empty());
    EXPECT_NE(fallback.find("/Vork/pain"), std::string::npos) << fallback;
    g_app.saveFolder = "/chosen/pain";
    EXPECT_EQ(CurrentSaveFolder(), "/chosen/pain");
    // g_app outlives this test, so the folder set here must not stay behind for others.
    g_app.saveFolder.clear();
}

}  // namespace

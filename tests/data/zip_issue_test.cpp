/*
 * Builds small zips with libzip, unpacks them through UnpackZippedIssue and checks which folder is
 * taken as the issue, which entries are left out, how names are decoded, when a zip is unpacked
 * anew and how a refusal is worded. The fixture gives the tests a scratch root, where MakeZip
 * writes the zips beside the cache folder that receives the unpacked trees. Tests look at ok
 * first: issueFolder is used after a success, error after a refusal.
 */
#include "data/zip_issue.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

struct Entry {
    std::string name;
    std::string data;
    bool link = false;   // a Unix symbolic link whose target is data
    bool cp437 = false;  // the name's bytes as a zip without the UTF-8 flag stores them
};

class ZipIssueTest : public ::testing::Test {
  protected:
    // Clears what an interrupted earlier run may have left under the same name, since an old cache
    // would change the results.
    void SetUp() override {
        root_ = fs::temp_directory_path() / vtest::ScratchFolderName("vork-zip");
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Writes the entries in the given order and returns the path of the zip. An existing zip of
    // that name is replaced, which the test for a changed zip relies on.
    std::string MakeZip(const std::string& name, const std::vector<Entry>& entries) {
        const std::string path = (root_ / name).string();
        int error = 0;
        zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(zip, nullptr);
        for (const Entry& e : entries) {
            // The final 0 leaves the buffer with the caller: libzip neither copies nor frees it
            // and reads it as late as zip_close. The entries must therefore stay alive and
            // unchanged until then.
            zip_source_t* source = zip_source_buffer(zip, e.data.data(), e.data.size(), 0);
            const zip_int64_t index =
                zip_file_add(zip, e.name.c_str(), source, e.cp437 ? ZIP_FL_ENC_RAW : ZIP_FL_ENC_UTF_8);
            EXPECT_GE(index, 0) << e.name;
            if (e.link) {
                // For Unix entries the file mode sits in the upper 16 bits of the attributes:
                // 0120000 marks a symbolic link and 0777 is its permissions.
                zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                                 (0120777u) << 16);
            }
        }
        // libzip writes the archive at this point, so the file is not complete before the close
        // succeeds.
        EXPECT_EQ(zip_close(zip), 0);
        return path;
    }

    std::string Cache() const { return (root_ / "cache").string(); }

    fs::path root_;
};

TEST_F(ZipIssueTest, FindsTheIssueAtTheTopOrInItsFolder) {
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        std::string issueBelow;  // the issue's folder inside the unpacked tree
    };
    const Case cases[] = {
        {"files at the top", {{"vork.cfg", "menu"}, {"data/vork.dat", "CRDATA00"}}, ""},
        {"one folder, as a zip of the folder",
         {{"Mag 1/VORK.CFG", "menu"}, {"Mag 1/Data/Vork.dat", "x"}},
         "Mag 1"},
        {"only a data file", {{"issue/data/vork.dat", "x"}}, "issue"},
        {"made on macOS",
         {{"mag/vork.cfg", "menu"},
          {"__MACOSX/mag/._vork.cfg", "fork"},
          {"mag/._vork.cfg", "fork"},
          {"mag/.DS_Store", "x"}},
         "mag"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string zip = MakeZip("case" + std::to_string(n++) + ".zip", c.entries);
        ZipUnpackResult r = UnpackZippedIssue(zip, Cache());
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error;
        const fs::path issue = r.issueFolder;
        // An issue at the top has the unpacked tree itself as its folder. The test does not know
        // that folder's name, so it checks that the parent is "cache"; otherwise the folder's own
        // name must match, such as "Mag 1".
        EXPECT_EQ(c.issueBelow.empty() ? issue.parent_path().filename().string() : issue.filename().string(),
                  c.issueBelow.empty() ? std::string("cache") : c.issueBelow)
            << c.what;
        EXPECT_FALSE(fs::exists(issue.parent_path() / "__MACOSX")) << c.what;
        EXPECT_FALSE(fs::exists(issue / "._vork.cfg")) << c.what;
    }
}

TEST_F(ZipIssueTest, NothingIsWrittenOutsideItsFolderAndLinksAreLeftOut) {
    const std::string zip = MakeZip("hostile.zip", {{"vork.cfg", "menu"},
                                                    {"../escaped.txt", "x"},
                                                    {"/abs.txt", "x"},
                                                    {"a/../../up.txt", "x"},
                                                    {"sub\\..\\..\\back.txt", "x"},
                                                    {"passwd", "/etc/passwd", true},
                                                    {"bad\x01name.txt", "x", false, true}});
    ZipUnpackResult r = UnpackZippedIssue(zip, Cache());
    // Unusable entries are dropped one by one and do not make the whole zip fail.
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(fs::exists(root_ / "escaped.txt"));
    EXPECT_FALSE(fs::exists(root_ / "up.txt"));
    EXPECT_FALSE(fs::exists(root_ / "back.txt"));
    EXPECT_FALSE(fs::exists(root_ / "cache" / "escaped.txt"));
    const fs::path issue = r.issueFolder;
    // symlink_status looks at the link itself. A plain exists would follow it and answer for
    // /etc/passwd instead.
    EXPECT_FALSE(fs::exists(fs::symlink_status(issue / "passwd")));
    EXPECT_TRUE(fs::exists(issue / "vork.cfg"));
    // Besides the marker, only the plain file and the one whose CP437 name has a glyph for
    // byte 1 (a smiley, not a control character) are there.
    std::vector<std::string> names;
    // Walks the whole cache and not just the issue folder, so that a stray file elsewhere in it
    // shows up as well.
    for (const auto& e : fs::recursive_directory_iterator(root_ / "cache")) {
        if (e.is_regular_file()) names.push_back(e.path().filename().string());
    }
    // Directory iteration has no fixed order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".unpacked", "bad\xE2\x98\xBAname.txt", "vork.cfg"}));
}

TEST_F(ZipIssueTest, NamesWithoutTheUtf8FlagAreCp437) {
    // 0x81 is u-umlaut in CP437.
    const std::string zip = MakeZip("old.zip", {{"vork.cfg", "menu"}, {"M\x81ller.txt", "x", false, true}});
    ZipUnpackResult r = UnpackZippedIssue(zip, Cache());
    ASSERT_TRUE(r.ok) << r.error;
    // PathFromUtf8 is needed because a plain narrow string is not read as UTF-8 on every platform.
    EXPECT_TRUE(fs::exists(PathFromUtf8(r.issueFolder) / PathFromUtf8("M\xC3\xBCller.txt")));
}

TEST_F(ZipIssueTest, UnpacksOnceAndAgainWhenTheZipChanges) {
    const std::string zip = MakeZip("mag.zip", {{"vork.cfg", "first"}});
    ZipUnpackResult first = UnpackZippedIssue(zip, Cache());
    ASSERT_TRUE(first.ok) << first.error;
    // A reader's own change below the unpacked folder shows that it is not unpacked again.
    std::ofstream(fs::path(first.issueFolder) / "note.txt") << "kept";
    ZipUnpackResult again = UnpackZippedIssue(zip, Cache());
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.issueFolder, first.issueFolder);
    EXPECT_TRUE(fs::exists(fs::path(again.issueFolder) / "note.txt"));

    // Replaces the zip under the same path. The new text has 14 bytes where the old one had 5, so
    // the two zips differ in more than their time of writing.
    MakeZip("mag.zip", {{"vork.cfg", "second, longer"}});
    ZipUnpackResult changed = UnpackZippedIssue(zip, Cache());
    ASSERT_TRUE(changed.ok);
    std::ifstream in(fs::path(changed.issueFolder) / "vork.cfg");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "second, longer");
}

TEST_F(ZipIssueTest, RefusalsSayWhy) {
    const std::string noIssue = MakeZip("pictures.zip", {{"a.jpg", "x"}});
    ZipUnpackResult r = UnpackZippedIssue(noIssue, Cache());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("holds no issue"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("pictures.zip"), std::string::npos) << r.error;

    const fs::path notZip = root_ / "fake.zip";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // zip is opened.
    std::ofstream(notZip) << "not a zip at all";
    r = UnpackZippedIssue(notZip.string(), Cache());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("is not a zip that can be read"), std::string::npos) << r.error;
}

}  // namespace

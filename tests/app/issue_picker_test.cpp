/*
 * Drives the picker's logic without opening a window: pictures are shrunk, thumbnails are read
 * from issues on disk, and key codes, wheel steps, mouse positions and dropped paths go straight
 * to its handlers. The handlers share one IssuePicker, and the tests read the outcome from its
 * selection, first visible row, result, choice and notice. The result stays PICKER_OPEN until
 * something is read or the picker is cancelled, and chosen is looked at only after a read. Tests
 * that need files make them in the fixture's scratch folder.
 */
#include "app/issue_picker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/vfile.h"
#include "data_fixtures.h"
#include "inject.h"
#include "issue_picker_fixture.h"
#include "issue_search_fixture.h"
#include "platform/aux_window.h"
#include "platform/data_dirs.h"
#include "text/font.h"

namespace fs = std::filesystem;

namespace {

using namespace picker_fixture;

// The tighter side sets the scale: 800x200 is divided by 5 to fit the width, giving 160x40, and
// 120x480 by 4 to fit the height, giving 30x120. A picture that already fits, such as 100x50, is
// not enlarged.
TEST(ShrinkPictureTest, FitsTheBoxKeepsTheShapeAndAverages) {
    struct {
        int width, height, wantWidth, wantHeight;
    } cases[] = {{640, 480, 160, 120}, {800, 200, 160, 40}, {100, 50, 100, 50}, {120, 480, 30, 120}};
    for (const auto& c : cases) {
        ImageData picture{c.width, c.height,
                          std::vector<uint32_t>(static_cast<size_t>(c.width) * c.height, 0)};
        ImageData small = ShrinkPicture(picture, kThumbnailWidth, kThumbnailHeight);
        EXPECT_EQ(small.width, c.wantWidth) << c.width << "x" << c.height;
        EXPECT_EQ(small.height, c.wantHeight) << c.width << "x" << c.height;
        EXPECT_EQ(small.pixels.size(), static_cast<size_t>(small.width) * small.height);
    }
    // Columns alternately white and black become grey; a red left half stays red.
    ImageData stripes{640, 480, std::vector<uint32_t>(640 * 480)};
    // At 640 to 160 each small pixel covers a 4x4 block. In the right half that is eight white and
    // eight black pixels, so a channel averages 8 * 255 / 16 = 127.5, cut to 127 or 0x7F. Pixel
    // 159 is the last one of the first row and pixel 0 lies wholly in the red.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            stripes.pixels[y * 640 + x] = x < 320 ? 0xFF0000 : (x % 2 ? 0xFFFFFF : 0);
    ImageData small = ShrinkPicture(stripes, kThumbnailWidth, kThumbnailHeight);
    EXPECT_EQ(small.pixels[0], 0xFF0000u);
    EXPECT_EQ(small.pixels[159], 0x7F7F7Fu);
    // A picture of no size must come back empty instead of failing.
    EXPECT_TRUE(ShrinkPicture(ImageData{}, 160, 120).pixels.empty());
}

class IssuePickerTest : public IssueSearchTest {
  protected:
    // Must stay above configHome, which is built from it.
    fs::path config = work.path() / "config";
    ScopedVariable configHome{"XDG_CONFIG_HOME", config.string()};
};

// The current folder and the found data file belong to the whole process, so a thumbnail must
// leave both as they were, whether or not it finds a picture.
TEST_F(IssuePickerTest, TheThumbnailIsTheIssuesTitlePictureAndNothingOfItStays) {
    MakeIssueWithTitle(home / "vork/issues/titled");
    MakeIssue(home / "vork/issues/plain");
    const std::string here = CurrentFolder();
    ImageData thumbnail = IssueThumbnail((home / "vork/issues/titled").string());
    ASSERT_EQ(thumbnail.width, kThumbnailWidth);
    ASSERT_EQ(thumbnail.height, kThumbnailHeight);
    // Half of 160 * 120 is 9600, the first pixel of row 60, well away from the top and bottom
    // edges.
    EXPECT_EQ(thumbnail.pixels[thumbnail.pixels.size() / 2], kTitleColour);
    EXPECT_EQ(CurrentFolder(), here);
    EXPECT_EQ(DataFileFound(), 0);
    // An issue without a title picture and a folder that does not exist both give a width of 0,
    // not an error.
    EXPECT_EQ(IssueThumbnail((home / "vork/issues/plain").string()).width, 0);
    EXPECT_EQ(IssueThumbnail((work.path() / "missing").string()).width, 0);
    EXPECT_EQ(CurrentFolder(), here);
}

// The seven entries lie as 0-2, 3-5 and 6. Down from 4 would land on 7, past the end, so it stops
// at 6; that is row 2, and with two rows in view the first visible row becomes 1. Up from 6 to 3
// leaves the scroll at 1, since row 1 is still in view.
TEST(IssuePickerKeysTest, KeysMoveTheSelectionInTheGridAndScrollIt) {
    // Seven issues: rows of three, two rows in view.
    struct {
        int from;
        int key;
        int want;
        int firstRow;
    } cases[] = {
        {0, 39, 1, 0}, {0, 37, 0, 0}, {1, 40, 4, 0}, {4, 40, 6, 1},  // down to the last, alone below
        {6, 38, 3, 1}, {3, 38, 0, 0}, {0, 38, 0, 0}, {0, 35, 6, 1},  // End
        {6, 36, 0, 0}, {0, 34, 6, 1}, {6, 33, 0, 0}, {2, 39, 3, 0},  // Home, Page Down/Up, wrap right
    };
    for (const auto& c : cases) {
        IssuePicker p = PickerOf(7);
        p.selected = c.from;
        // Scrolls just far enough to have the starting entry in the bottom row: entry 6 is in row
        // 2, so 2 - 2 + 1 = 1, while entry 4 in row 1 needs no scrolling.
        p.firstRow = c.from / kPickerColumns >= kPickerRows ? c.from / kPickerColumns - kPickerRows + 1 : 0;
        IssuePickerKey(p, c.key);
        EXPECT_EQ(p.selected, c.want) << "key " << c.key << " from " << c.from;
        EXPECT_EQ(p.firstRow, c.firstRow) << "key " << c.key << " from " << c.from;
        EXPECT_EQ(p.result, PICKER_OPEN);
    }
    IssuePicker p = PickerOf(7);
    // A wheel step is a whole row of three: two steps go from 0 to 6, one step back goes to 3.
    IssuePickerWheel(p, 2);
    EXPECT_EQ(p.selected, 6);
    IssuePickerWheel(p, -1);
    EXPECT_EQ(p.selected, 3);
    IssuePickerKey(p, 13);
    EXPECT_EQ(p.result, PICKER_READ);
    EXPECT_EQ(p.chosen, "/issues/3");
    IssuePicker q = PickerOf(2);
    IssuePickerKey(q, 27);
    EXPECT_EQ(q.result, PICKER_CANCELLED);
}

TEST(IssuePickerMouseTest, HoverSelectsAndAClickOnTheSameTileReads) {
    IssuePicker p = PickerOf(4);
    int x = 0, y = 0, x2 = 0, y2 = 0;
    // A failed ASSERT inside TileCentre leaves only that helper, not this test, which is why the
    // coordinates start at 0.
    TileCentre(p, 2, &x, &y);
    TileCentre(p, 3, &x2, &y2);
    IssuePickerMouseMove(p, x, y);
    EXPECT_EQ(p.selected, 2);
    IssuePickerMouseMove(p, 2, 2);  // off every tile: the selection stays
    EXPECT_EQ(p.selected, 2);
    EXPECT_EQ(IssuePickerEntryAt(p, 2, 2), -1);
    // A read needs press and release on the same tile, so the picker has to remember where the
    // button went down.
    IssuePickerMouseDown(p, x, y);
    IssuePickerMouseUp(p, x2, y2);  // released elsewhere: nothing is read
    EXPECT_EQ(p.result, PICKER_OPEN);
    IssuePickerMouseDown(p, x2, y2);
    IssuePickerMouseUp(p, x2, y2);
    EXPECT_EQ(p.result, PICKER_READ);
    EXPECT_EQ(p.chosen, "/issues/3");
}

// A refusal sets the notice but leaves the picker open, so the same picker can still take the next
// drop.
TEST_F(IssuePickerTest, ADroppedIssueIsReadAndAnythingElseIsRefused) {
    IssuePicker p = PickerOf(2);
    WriteDiskFile(work.path() / "notes.txt", std::string("hello"));
    IssuePickerDrop(p, (work.path() / "notes.txt").string());
    EXPECT_EQ(p.result, PICKER_OPEN);
    EXPECT_EQ(p.notice, "Not an issue: " + (work.path() / "notes.txt").string());
    MakeIssue(work.path() / "dropped");
    IssuePickerDrop(p, (work.path() / "dropped").string());
    EXPECT_EQ(p.result, PICKER_READ);
    EXPECT_EQ(p.chosen, (work.path() / "dropped").string());
}

}  // namespace

// The picker drawn and its window run, where the test fonts and the dummy window are.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/issue_picker.h"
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

// The variable is set from config, and config from the base's scratch folder, so the declaration
// order must stay: members are built top to bottom. On the way out they go in reverse, so
// XDG_CONFIG_HOME has its old value back before the scratch folder goes.
class IssuePickerWindowTest : public IssueSearchTest {
  protected:
    fs::path config = work.path() / "config";
    ScopedVariable configHome{"XDG_CONFIG_HOME", config.string()};
};

// Draws into a plain pixel buffer with no window, then samples single pixels at places worked out
// from IssuePickerTile.
TEST_F(IssuePickerWindowTest, DrawingShowsTheThumbnailsThePlaceholderAndTheSelection) {
    MakeIssueWithTitle(home / "vork/issues/a-titled");
    MakeIssue(home / "vork/issues/b-plain");
    IssuePicker p;
    InitIssuePicker(p, {{"a-titled", (home / "vork/issues/a-titled").string()},
                        {"b-plain", (home / "vork/issues/b-plain").string()}});
    ASSERT_EQ(InitTextEngine(), 1);
    std::vector<uint32_t> pixels;
    DrawIssuePicker(p, pixels);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kPickerWidth * kPickerHeight));
    int left, top, w, h, left2, top2;
    ASSERT_EQ(IssuePickerTile(p, 0, &left, &top, &w, &h), 1);
    ASSERT_EQ(IssuePickerTile(p, 1, &left2, &top2, &w, &h), 1);
    // The title picture is 320x240 and shrinks to exactly the thumbnail's size, so it fills its
    // box and a point four pixels in from the corner already has its colour. The width comes from
    // the second tile and serves for both.
    const int thumbX = (w - kThumbnailWidth) / 2 + 4, thumbY = 10 + 4;  // inside the thumbnail box
    EXPECT_EQ(pixels[(top + thumbY) * kPickerWidth + left + thumbX], kTitleColour);
    EXPECT_NE(pixels[(top2 + thumbY) * kPickerWidth + left2 + thumbX], kTitleColour);
    // The selected tile is framed; the other is not.
    EXPECT_NE(pixels[top * kPickerWidth + left], pixels[top2 * kPickerWidth + left2]);
    // The line that says how to add an issue is written at the bottom.
    const uint32_t ground = pixels[(kPickerHeight - 1) * kPickerWidth];
    // Counts pixels in the bottom rows that differ from the bottom left pixel, which is taken as
    // the bare ground.
    int written = 0;
    for (int y = 455; y < kPickerHeight; ++y)
        for (int x = 0; x < kPickerWidth; ++x) written += pixels[y * kPickerWidth + x] != ground;
    EXPECT_GT(written, 200);
    DoneTextEngine();
}

// The real window on SDL's dummy driver, driven by queued input.
void RightThenEnter(AuxWindow* w) {
    // Entry 0 is selected at the start, so Right moves to entry 1 and Enter then reads it: hence
    // "/issues/1".
    AuxWindowInjectEvent(w, {AUX_KEY, 0, 0, 39, {}});
    AuxWindowInjectEvent(w, {AUX_KEY, 0, 0, 13, {}});
}
void Close(AuxWindow* w) {
    AuxWindowInjectEvent(w, {AUX_CLOSE, 0, 0, 0, {}});
}
// DropAnIssue is handed nothing but the window, so the path reaches it through this variable,
// which must be set before the window runs.
std::string g_dropped;
void DropAnIssue(AuxWindow* w) {
    // The wheel turns first, so the drop has to win over whatever entry is selected by then.
    AuxWindowInjectEvent(w, {AUX_WHEEL, 0, 0, 1, {}});
    AuxWindowInjectEvent(w, {AUX_DROP, 0, 0, 0, g_dropped});
}

TEST_F(IssuePickerWindowTest, TheWindowReadsWhatIsPickedOrDroppedAndClosingCancels) {
    ASSERT_EQ(InitTextEngine(), 1);
    IssuePicker p = PickerOf(3);
    ASSERT_EQ(RunIssuePickerWindow(p, RightThenEnter), PICKER_READ) << "no window on the dummy driver";
    EXPECT_EQ(p.chosen, "/issues/1");
    // A run leaves its result and choice in the picker, so each run starts with a new one.
    p = PickerOf(3);
    EXPECT_EQ(RunIssuePickerWindow(p, Close), PICKER_CANCELLED);
    MakeIssue(work.path() / "dropped");
    g_dropped = (work.path() / "dropped").string();
    p = PickerOf(3);
    EXPECT_EQ(RunIssuePickerWindow(p, DropAnIssue), PICKER_READ);
    EXPECT_EQ(p.chosen, g_dropped);
    DoneTextEngine();
}

}  // namespace

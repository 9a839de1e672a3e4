/*
 * Tests the setup dialog in three ways: its state through direct mouse and key calls, its real
 * window through queued events, and its picture by counting black pixels. Positions are worked out
 * from kSetupControls, so clicks and pixel counts follow the layout table. Choices go from the
 * settings file through LoadSettings into g_app, and InitSetupDialog sets the marks from there, so
 * the load has to come first. Clicks change g_app at once, while d.result stays 0 until Start or
 * Cancel is chosen.
 */
#include "app/setup_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/portable.h"
#include "app/settings.h"
#include "core/app_state.h"
#include "inject.h"
#include "platform/aux_window.h"
#include "test_support.h"
#include "text/font.h"

namespace fs = std::filesystem;

namespace {

// Centre of a control in dialog pixels.
void CentreOf(int id, int* x, int* y) {
    for (const SetupControl& c : kSetupControls) {
        if (c.id != id) continue;
        *x = DluToPixelX(c.x) + DluToPixelX(c.width) / 2;
        *y = DluToPixelY(c.y) + DluToPixelY(c.height) / 2;
        return;
    }
    // FAIL can stand only in a function that returns void, so the point is handed back through
    // pointers. It leaves this helper alone: the test is marked as failed but the caller runs on.
    FAIL() << "no control " << id;
}

// Presses and releases at one point, since a control acts only when both happen over it. The click
// finds its control by position, so a greyed one can be tried as well.
void Click(SetupDialog& d, int id) {
    int x = 0, y = 0;
    CentreOf(id, &x, &y);
    SetupDialogMouseDown(d, x, y);
    SetupDialogMouseUp(d, x, y);
}

class SetupDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = vtest::MakeScratchFolder("vork-dialog");
        fs::create_directories(root_ / "vork");
        setenv("XDG_CONFIG_HOME", root_.string().c_str(), 1);
        setenv("APPDATA", root_.string().c_str(), 1);
        g_app.soundSetting = 1;
        // Both start at 1 so that a test can see RunSetupDialog turn them off.
        g_app.soundWanted = g_app.soundRunning = 1;
    }
    void TearDown() override { fs::remove_all(root_); }
    // Replaces the whole file; keys left out take their defaults at the next LoadSettings. Storing
    // "windowed=1" alone, for example, still gives a depth of 32.
    void Store(const std::string& text) { std::ofstream(root_ / "vork" / "settings") << text; }
    fs::path root_;
};

TEST_F(SetupDialogTest, FirstStartMarksTheDefaults) {
    LoadSettings();
    SetupDialog d;
    InitSetupDialog(d);
    EXPECT_TRUE(SetupControlChecked(d, IDC_FULLSCREEN));
    EXPECT_FALSE(SetupControlChecked(d, IDC_WINDOWED));
    EXPECT_TRUE(SetupControlChecked(d, IDC_32BIT));
    EXPECT_FALSE(SetupControlChecked(d, IDC_24BIT));
    EXPECT_FALSE(SetupControlChecked(d, IDC_16BIT));
    EXPECT_TRUE(SetupControlChecked(d, IDC_SOUND));
    EXPECT_TRUE(SetupControlChecked(d, IDC_SHOWSETUP));
    EXPECT_TRUE(SetupControlEnabled(d, IDC_16BIT));
}

TEST_F(SetupDialogTest, WindowedGreysTheColoursAndFullScreenEnablesThem) {
    LoadSettings();
    SetupDialog d;
    InitSetupDialog(d);
    Click(d, IDC_WINDOWED);
    EXPECT_EQ(g_app.windowed, 1);
    EXPECT_TRUE(SetupControlChecked(d, IDC_WINDOWED));
    EXPECT_FALSE(SetupControlChecked(d, IDC_FULLSCREEN));
    // The colours are greyed but keep their mark, so the chosen depth of 32 is still there when
    // full screen comes back.
    for (int id : {IDC_16BIT, IDC_24BIT, IDC_32BIT}) EXPECT_FALSE(SetupControlEnabled(d, id));
    Click(d, IDC_16BIT);  // greyed: the click does nothing
    EXPECT_EQ(g_app.colorDepth, 32);
    EXPECT_TRUE(SetupControlChecked(d, IDC_32BIT));

    Click(d, IDC_FULLSCREEN);
    EXPECT_EQ(g_app.windowed, 0);
    for (int id : {IDC_16BIT, IDC_24BIT, IDC_32BIT}) EXPECT_TRUE(SetupControlEnabled(d, id));
    // The same click that did nothing while greyed now moves the mark from 32 to 16: one colour
    // button is marked at a time.
    Click(d, IDC_16BIT);
    EXPECT_EQ(g_app.colorDepth, 16);
    EXPECT_TRUE(SetupControlChecked(d, IDC_16BIT));
    EXPECT_FALSE(SetupControlChecked(d, IDC_32BIT));
}

TEST_F(SetupDialogTest, StoredWindowedStartsWithColoursGreyed) {
    Store("windowed=1\n");
    LoadSettings();
    SetupDialog d;
    InitSetupDialog(d);
    EXPECT_TRUE(SetupControlChecked(d, IDC_WINDOWED));
    // No click was made here, so the greying has to be worked out when the dialog is set up, not
    // just when the mode changes.
    EXPECT_FALSE(SetupControlEnabled(d, IDC_24BIT));
}

TEST_F(SetupDialogTest, UnknownDepthMarksNoColourAndPassesOn) {
    Store("bpp=8\n");
    LoadSettings();
    SetupDialog d;
    InitSetupDialog(d);
    // 8 matches none of the three buttons. The dialog neither marks the nearest one nor puts the
    // default into g_app.
    for (int id : {IDC_16BIT, IDC_24BIT, IDC_32BIT}) EXPECT_FALSE(SetupControlChecked(d, id));
    EXPECT_EQ(g_app.colorDepth, 8);
}

TEST_F(SetupDialogTest, LabelsToggleAndKeysPressButtons) {
    LoadSettings();
    SetupDialog d;
    InitSetupDialog(d);
    // The far end of the label, not the box, toggles the check box.
    const SetupControl* sound = nullptr;
    for (const SetupControl& c : kSetupControls)
        if (c.id == IDC_SOUND) sound = &c;
    ASSERT_NE(sound, nullptr);
    // Two pixels in from the right edge and five down from the top lies still inside the control's
    // rectangle, all of which takes the click.
    int x = DluToPixelX(sound->x + sound->width) - 2, y = DluToPixelY(sound->y) + 5;
    SetupDialogMouseDown(d, x, y);
    SetupDialogMouseUp(d, x, y);
    EXPECT_EQ(g_app.soundSetting, 0);
    EXPECT_FALSE(SetupControlChecked(d, IDC_SOUND));

    // Pressing on one control and letting go over another runs neither.
    int sx, sy, cx, cy;
    CentreOf(IDC_START, &sx, &sy);
    CentreOf(IDC_CANCEL, &cx, &cy);
    SetupDialogMouseDown(d, sx, sy);
    SetupDialogMouseUp(d, cx, cy);
    // 0 means that no button has ended the dialog yet.
    EXPECT_EQ(d.result, 0);

    // Escape (27) acts as Cancel and gives 2, Enter (13) acts as Start and gives 1. The result is
    // set back to 0 in between so that the second check sees the work of Enter alone.
    SetupDialogKey(d, 27);
    EXPECT_EQ(d.result, 2);
    d.result = 0;
    SetupDialogKey(d, 13);
    EXPECT_EQ(d.result, 1);
}

TEST_F(SetupDialogTest, HiddenSetupWithoutArgumentsSkipsTheDialog) {
    Store("Show setup=0\nsound=0\n");
    // No LoadSettings comes before this: RunSetupDialog reads the file itself. The 1 means that
    // the program goes on, as after Start, and the stored sound=0 also reaches the two run-time
    // sound fields.
    EXPECT_EQ(RunSetupDialog(0), 1);
    EXPECT_EQ(g_app.showSetup, 0);
    EXPECT_EQ(g_app.soundWanted, 0);
    EXPECT_EQ(g_app.soundRunning, 0);
}

TEST_F(SetupDialogTest, CommandLineWithoutDisplayGoesOnWithStoredSettings) {
    Store("Show setup=0\nbpp=24\n");
    testing::internal::CaptureStderr();
    // The argument 1 asks for the dialog although the file hides it, so showSetup ends as 1 and
    // not as the stored 0. When no window can be opened the run goes on with the stored depth of
    // 24 and a message on standard error.
    EXPECT_EQ(RunSetupDialog(1), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("needs a display"), std::string::npos);
    EXPECT_EQ(g_app.showSetup, 1);
    EXPECT_EQ(g_app.colorDepth, 24);
    EXPECT_EQ(g_app.soundWanted, 1);
}

// The real window on SDL's dummy driver, driven by queued input.
void ClickWindowedThenStart(AuxWindow* w) {
    // The events are handled in the order they are queued: the first pair picks the mode, the
    // second presses Start and ends the window's loop. Each press needs its release over the same
    // control.
    int x, y;
    CentreOf(IDC_WINDOWED, &x, &y);
    AuxWindowInjectEvent(w, {AUX_MOUSE_DOWN, x, y, 0, {}});
    AuxWindowInjectEvent(w, {AUX_MOUSE_UP, x, y, 0, {}});
    CentreOf(IDC_START, &x, &y);
    AuxWindowInjectEvent(w, {AUX_MOUSE_DOWN, x, y, 0, {}});
    AuxWindowInjectEvent(w, {AUX_MOUSE_UP, x, y, 0, {}});
}

void CloseWindow(AuxWindow* w) {
    AuxWindowInjectEvent(w, {AUX_CLOSE, 0, 0, 0, {}});
}
void PressEnter(AuxWindow* w) {
    AuxWindowInjectEvent(w, {AUX_KEY, 0, 0, 13, {}});
}

TEST_F(SetupDialogTest, WindowRunsUntilStartCancelOrClose) {
    LoadSettings();
    SetupDialog d;
    // d has not been set up here; RunSetupDialogWindow does that, then calls the given function
    // with the open window so that it can queue input.
    ASSERT_EQ(RunSetupDialogWindow(d, ClickWindowedThenStart), 1) << "no window on the dummy driver";
    EXPECT_EQ(g_app.windowed, 1);
    EXPECT_FALSE(SetupControlEnabled(d, IDC_32BIT));

    LoadSettings();
    // The same d still holds the 1 of the run before. Getting 2 shows that an old result does not
    // end a new run, and that closing the window counts as Cancel.
    EXPECT_EQ(RunSetupDialogWindow(d, CloseWindow), 2);
    EXPECT_EQ(RunSetupDialogWindow(d, PressEnter), 1);
}

// Black pixels inside a control's rectangle: marks and enabled text are black.
int BlackPixelsIn(const std::vector<uint32_t>& pixels, int id) {
    // Returns -1 for an id that is not in the table, which fails checks for 0 as well as checks
    // for more than 0.
    for (const SetupControl& c : kSetupControls) {
        if (c.id != id) continue;
        int n = 0;
        // Rows lie one after another, so the pixel at x, y has the index y * width + x. The right
        // and lower edges are not counted.
        for (int y = DluToPixelY(c.y); y < DluToPixelY(c.y + c.height); ++y)
            for (int x = DluToPixelX(c.x); x < DluToPixelX(c.x + c.width); ++x)
                n += pixels[y * kSetupDialogWidth + x] == 0;
        return n;
    }
    return -1;
}

TEST_F(SetupDialogTest, DrawingShowsMarksAndGreyedText) {
    LoadSettings();
    SetupDialog d;
    InitSetupDialog(d);
    std::vector<uint32_t> before, after;
    // The labels are drawn with the fonts, so the text engine has to be running before the first
    // drawing.
    ASSERT_EQ(InitTextEngine(), 1);
    DrawSetupDialog(d, before);
    // Has to stop the test on a wrong size, since the counting below indexes the pixels without a
    // check of its own.
    ASSERT_EQ(before.size(), static_cast<size_t>(kSetupDialogWidth * kSetupDialogHeight));
    EXPECT_GT(BlackPixelsIn(before, IDC_24BIT), 0);  // enabled label in black
    Click(d, IDC_WINDOWED);
    DrawSetupDialog(d, after);
    EXPECT_EQ(BlackPixelsIn(after, IDC_24BIT), 0);  // greyed: no black at all
    EXPECT_GT(BlackPixelsIn(after, IDC_WINDOWED), BlackPixelsIn(before, IDC_WINDOWED));  // the dot
    DoneTextEngine();
}

// Black pixels in the gap between a group box and the push buttons, under the box.
int BlackPixelsUnderGroup(const std::vector<uint32_t>& pixels, const char* group) {
    // Looks a group up by kind and caption and counts in the strip from its lower edge down to 60
    // dialog units. The note "for this run" is drawn there, so 0 means no note. An unknown caption
    // gives -1.
    for (const SetupControl& c : kSetupControls) {
        if (c.kind != SETUP_GROUP_BOX || std::string(c.text) != group) continue;
        int n = 0;
        for (int y = DluToPixelY(c.y + c.height); y < DluToPixelY(60); ++y)
            for (int x = DluToPixelX(c.x); x < DluToPixelX(c.x + c.width); ++x)
                n += pixels[y * kSetupDialogWidth + x] == 0;
        return n;
    }
    return -1;
}

TEST_F(SetupDialogTest, CommandLineChoicesAreShownForThisRunAndTheStoredOnesKept) {
    Store("Show setup=1\nbpp=32\nwindowed=0\nsound=1\n");
    LoadSettings();
    SetupDialog d;
    // The three values are window mode, depth and sound for this run, here the opposite of what is
    // stored: in a window, 16 bits, no sound. The marks follow them, while g_app keeps the stored
    // values.
    InitSetupDialog(d, RunChoices{1, 16, 0});
    EXPECT_TRUE(SetupControlChecked(d, IDC_WINDOWED));
    EXPECT_TRUE(SetupControlChecked(d, IDC_16BIT));
    EXPECT_FALSE(SetupControlChecked(d, IDC_32BIT));
    EXPECT_FALSE(SetupControlChecked(d, IDC_SOUND));
    for (int id : {IDC_FULLSCREEN, IDC_WINDOWED, IDC_16BIT, IDC_24BIT, IDC_32BIT, IDC_SOUND})
        EXPECT_FALSE(SetupControlEnabled(d, id)) << id;
    EXPECT_TRUE(SetupControlEnabled(d, IDC_SHOWSETUP));
    ASSERT_EQ(InitTextEngine(), 1);
    std::vector<uint32_t> pixels;
    DrawSetupDialog(d, pixels);
    for (const char* group : {"Display mode", "Colors", "Sound"})
        EXPECT_GT(BlackPixelsUnderGroup(pixels, group), 0) << group << ": no \"for this run\"";
    DoneTextEngine();
    // Start stores the reader's own choices, not those of the command line.
    Click(d, IDC_SHOWSETUP);
    SetupDialogKey(d, 13);
    ASSERT_EQ(d.result, 1);
    ASSERT_EQ(SaveSettings(), 1);
    LoadSettings();
    EXPECT_EQ(g_app.windowed, 0);
    EXPECT_EQ(g_app.colorDepth, 32);
    EXPECT_EQ(g_app.soundSetting, 1);
    EXPECT_EQ(g_app.showSetup, 0);
}

TEST_F(SetupDialogTest, OnlyTheGivenGroupIsLocked) {
    LoadSettings();
    SetupDialog d;
    // -1 means that the command line said nothing about that group, so it stays open to clicks.
    InitSetupDialog(d, RunChoices{-1, 24, -1});
    EXPECT_TRUE(SetupControlChecked(d, IDC_24BIT));
    EXPECT_TRUE(SetupControlEnabled(d, IDC_WINDOWED));
    EXPECT_TRUE(SetupControlEnabled(d, IDC_SOUND));
    // Full screen after In a window does not free the depth given for this run.
    Click(d, IDC_WINDOWED);
    // Going back to full screen normally enables the colours, so the lock has to be checked again
    // at that moment. g_app still holds the default 32, though 24 is the depth marked.
    Click(d, IDC_FULLSCREEN);
    EXPECT_FALSE(SetupControlEnabled(d, IDC_32BIT));
    EXPECT_EQ(g_app.colorDepth, 32);
    EXPECT_EQ(g_app.windowed, 0);
    ASSERT_EQ(InitTextEngine(), 1);
    std::vector<uint32_t> pixels;
    DrawSetupDialog(d, pixels);
    // Must be exactly 0: the strip below a group without a given choice stays free of text.
    EXPECT_EQ(BlackPixelsUnderGroup(pixels, "Display mode"), 0);
    EXPECT_GT(BlackPixelsUnderGroup(pixels, "Colors"), 0);
    DoneTextEngine();
}

}  // namespace

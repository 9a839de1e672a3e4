// The small "Vork Config" dialog that asks for display mode, colours and sound.
#pragma once

#include <cstdint>
#include <vector>

enum SetupControlKind { SETUP_PUSH_BUTTON, SETUP_GROUP_BOX, SETUP_RADIO, SETUP_CHECK_BOX };

enum {
    IDC_START = 1,
    IDC_CANCEL = 2,
    IDC_FULLSCREEN = 1000,
    IDC_WINDOWED = 1001,
    IDC_16BIT = 1003,
    IDC_32BIT = 1004,
    IDC_24BIT = 1005,
    IDC_SHOWSETUP = 1010,
    IDC_SOUND = 1012,
};

struct SetupControl {
    int id;  // 0 for the group boxes
    SetupControlKind kind;
    const char* text;
    int x, y, width, height;  // dialog units
};

// The dialog's layout in dialog units, as the resource gives it.
constexpr int kSetupDialogUnitsWide = 227;
constexpr int kSetupDialogUnitsHigh = 79;
extern const SetupControl kSetupControls[12];

// Dialog units to pixels: 1.5 across, 1.625 down.
constexpr int DluToPixelX(int units) {
    return units * 3 / 2;
}
constexpr int DluToPixelY(int units) {
    return units * 13 / 8;
}
constexpr int kSetupDialogWidth = DluToPixelX(kSetupDialogUnitsWide);
constexpr int kSetupDialogHeight = DluToPixelY(kSetupDialogUnitsHigh);

// What the command line decides for this run (as CommandLine: -1 or 0 = not given). The
// dialog shows these choices, locked and marked "for this run"; it stores the reader's own.
struct RunChoices {
    int windowed = -1;
    int colorDepth = 0;
    int sound = -1;
};

struct SetupDialog {
    RunChoices run;
    int result = 0;         // 0 while open, 1 after Start, 2 after Cancel
    bool checked[13] = {};  // by control index in kSetupControls
    bool enabled[13] = {};
    int pressed = -1;          // control index held down by the mouse, -1 none
    bool forThisRun[13] = {};  // by group box index: the command line decides that group
};

// Step 4 of the dialog: marks the buttons from g_app and greys the colour buttons
// when "In a window" is marked; then shows the run's own choices over the stored ones.
void InitSetupDialog(SetupDialog& dialog, const RunChoices& run = RunChoices{});
// The command of one control, as the dialog procedure handles it.
void SetupDialogCommand(SetupDialog& dialog, int id);
// Index in kSetupControls of the control (including its label) at a pixel, -1 for none.
int SetupControlAt(int x, int y);
// Pointer and keys: a press and release on the same enabled control runs its command;
// Enter presses Start, Escape presses Cancel, a close request presses Cancel.
void SetupDialogMouseDown(SetupDialog& dialog, int x, int y);
void SetupDialogMouseUp(SetupDialog& dialog, int x, int y);
void SetupDialogKey(SetupDialog& dialog, int virtualKey);
bool SetupControlChecked(const SetupDialog& dialog, int id);
bool SetupControlEnabled(const SetupDialog& dialog, int id);

// Draws the dialog into kSetupDialogWidth x kSetupDialogHeight pixels.
void DrawSetupDialog(const SetupDialog& dialog, std::vector<uint32_t>& pixels);

struct AuxWindow;
// Shows the dialog in its own window until Start, Cancel or a close request; returns
// the dialog result (1 Start, 2 Cancel), 0 when no window could be opened. `onShown`
// runs once the window is up (tests inject their input there).
int RunSetupDialogWindow(SetupDialog& dialog, void (*onShown)(AuxWindow*),
                         const RunChoices& run = RunChoices{});

// Loads the stored settings, shows the dialog when asked for (or when the command line
// is not empty), stores the choices and sets the sound flags. 0 = the reader cancelled.
// The run's choices are only shown; the caller applies them afterwards.
int RunSetupDialog(int commandLineNotEmpty, const RunChoices& run = RunChoices{});

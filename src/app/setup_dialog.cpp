/*
 * Runs the small config dialog, from the stored settings to the reader's Start or Cancel.
 * RunSetupDialog loads the settings, decides whether the dialog appears, and stores the choices
 * after Start. RunSetupDialogWindow feeds mouse and key events to the handlers and redraws until
 * the result is no longer 0. A command writes its choice straight into g_app, while SetupDialog
 * holds the marks, the greying and the pressed control. Choices from the command line change the
 * dialog's look but not g_app.
 */
#include "app/setup_dialog.h"

#include <cstdio>

#include "app/settings.h"
#include "core/app_state.h"
#include "platform/aux_window.h"
#include "text/font.h"

// A position in this table is also the index into checked, enabled and forThisRun, so the order
// matters. A group box must stand right before its first control: ShowRunChoices finds the box by
// subtracting one, and drawing in table order keeps the box beneath its buttons.
const SetupControl kSetupControls[12] = {
    {IDC_START, SETUP_PUSH_BUTTON, "Start", 172, 60, 50, 14},
    {IDC_CANCEL, SETUP_PUSH_BUTTON, "Cancel", 115, 60, 50, 14},
    {0, SETUP_GROUP_BOX, "Display mode", 5, 5, 66, 46},
    {IDC_FULLSCREEN, SETUP_RADIO, "Full screen", 10, 16, 50, 10},
    {IDC_WINDOWED, SETUP_RADIO, "In a window", 10, 27, 54, 10},
    {0, SETUP_GROUP_BOX, "Colors", 76, 5, 65, 46},
    {IDC_32BIT, SETUP_RADIO, "32 bit", 81, 16, 33, 10},
    {IDC_24BIT, SETUP_RADIO, "24 bit", 81, 27, 33, 10},
    {IDC_16BIT, SETUP_RADIO, "16 bit", 81, 38, 33, 10},
    {0, SETUP_GROUP_BOX, "Sound", 146, 5, 76, 46},
    {IDC_SOUND, SETUP_CHECK_BOX, "Enable Sound", 151, 16, 61, 10},
    {IDC_SHOWSETUP, SETUP_CHECK_BOX, "Show config at startup", 5, 64, 87, 10},
};

namespace {

constexpr int kControlCount = sizeof(kSetupControls) / sizeof(kSetupControls[0]);

// Gives -1 for an unknown id. The group boxes share id 0, so they can't be told apart this way.
int IndexOf(int id) {
    for (int i = 0; i < kControlCount; ++i)
        if (kSetupControls[i].id == id) return i;
    return -1;
}

// Changes the mark alone: no command runs and g_app stays as it is.
void Check(SetupDialog& d, int id, bool on) {
    int i = IndexOf(id);
    if (i >= 0) d.checked[i] = on;
}

void Enable(SetupDialog& d, int id, bool on) {
    int i = IndexOf(id);
    if (i >= 0) d.enabled[i] = on;
}

// An automatic radio button marks itself and clears the others of its group.
void MarkRadio(SetupDialog& d, int id) {
    static const int displayGroup[] = {IDC_FULLSCREEN, IDC_WINDOWED};
    static const int colourGroup[] = {IDC_32BIT, IDC_24BIT, IDC_16BIT};
    // Both loops test the id itself, so a button of one group leaves the marks of the other group
    // untouched.
    for (int other : displayGroup)
        if (id == IDC_FULLSCREEN || id == IDC_WINDOWED) Check(d, other, other == id);
    for (int other : colourGroup)
        if (id == IDC_32BIT || id == IDC_24BIT || id == IDC_16BIT) Check(d, other, other == id);
}

void EnableColours(SetupDialog& d, bool on) {
    on = on && !d.run.colorDepth;  // a depth given for this run stays as it is
    Enable(d, IDC_16BIT, on);
    Enable(d, IDC_24BIT, on);
    Enable(d, IDC_32BIT, on);
}

// Activating a control the way a click does: automatic buttons change their own mark
// first, then the dialog procedure sees the command.
void Activate(SetupDialog& d, int index) {
    const SetupControl& c = kSetupControls[index];
    if (c.kind == SETUP_RADIO) MarkRadio(d, c.id);
    // The mark flips here and the value in g_app flips in SetupDialogCommand. They agree because
    // InitSetupDialog sets the mark from that same value.
    if (c.kind == SETUP_CHECK_BOX) d.checked[index] = !d.checked[index];
    SetupDialogCommand(d, c.id);
}

// Shows the command line's choice of a group, greyed so that it is not taken for the
// reader's own. Each group box stands right before its first control in the table.
void ShowRunChoices(SetupDialog& d) {
    const RunChoices& run = d.run;
    // 0 is a real choice here (full screen), so -1 has to stand for "not given"; for the depth, 0
    // can do that.
    if (run.windowed >= 0) {
        MarkRadio(d, run.windowed ? IDC_WINDOWED : IDC_FULLSCREEN);
        Enable(d, IDC_FULLSCREEN, false);
        Enable(d, IDC_WINDOWED, false);
        EnableColours(d, !run.windowed);
        // Full screen is entry 3 of the table, so this marks entry 2, the "Display mode" box.
        d.forThisRun[IndexOf(IDC_FULLSCREEN) - 1] = true;
    }
    if (run.colorDepth) {
        // A depth other than 16 or 24 is shown as 32 bit.
        MarkRadio(d, run.colorDepth == 16 ? IDC_16BIT : run.colorDepth == 24 ? IDC_24BIT : IDC_32BIT);
        EnableColours(d, false);
        d.forThisRun[IndexOf(IDC_32BIT) - 1] = true;
    }
    if (run.sound >= 0) {
        Check(d, IDC_SOUND, run.sound != 0);
        Enable(d, IDC_SOUND, false);
        d.forThisRun[IndexOf(IDC_SOUND) - 1] = true;
    }
}

}  // namespace

void InitSetupDialog(SetupDialog& d, const RunChoices& run) {
    d = SetupDialog{};
    d.run = run;
    for (int i = 0; i < kControlCount; ++i) d.enabled[i] = true;
    // A stored depth other than 16, 24 or 32 leaves the three colour buttons unmarked.
    if (g_app.colorDepth == 16) Check(d, IDC_16BIT, true);
    if (g_app.colorDepth == 32) Check(d, IDC_32BIT, true);
    if (g_app.colorDepth == 24) Check(d, IDC_24BIT, true);
    int mode = g_app.windowed ? IDC_WINDOWED : IDC_FULLSCREEN;
    Check(d, mode, true);
    // Run for its greying of the colour buttons, so it needs d.run and the enabled flags set
    // above. It also turns a stored windowed value such as 5 into 1.
    SetupDialogCommand(d, mode);
    Check(d, IDC_SHOWSETUP, g_app.showSetup != 0);
    Check(d, IDC_SOUND, g_app.soundSetting != 0);
    // Comes last so that the run's choices cover the stored marks. It writes to the dialog alone,
    // which keeps them out of what SaveSettings stores.
    ShowRunChoices(d);
}

// Changes g_app and the result but not the marks, which are Activate's part. Cancel does not put
// earlier choices back; RunSetupDialog then returns 0 without storing them.
void SetupDialogCommand(SetupDialog& d, int id) {
    switch (id) {
        case IDC_START:
            d.result = 1;
            break;
        case IDC_CANCEL:
            d.result = 2;
            break;
        case IDC_FULLSCREEN:
            g_app.windowed = 0;
            EnableColours(d, true);
            break;
        case IDC_WINDOWED:
            g_app.windowed = 1;
            EnableColours(d, false);
            break;
        case IDC_16BIT:
            g_app.colorDepth = 16;
            break;
        case IDC_32BIT:
            g_app.colorDepth = 32;
            break;
        case IDC_24BIT:
            g_app.colorDepth = 24;
            break;
        case IDC_SHOWSETUP:
            g_app.showSetup = g_app.showSetup ? 0 : 1;
            break;
        case IDC_SOUND:
            g_app.soundSetting = g_app.soundSetting ? 0 : 1;
            break;
        default:
            break;
    }
}

int SetupControlAt(int x, int y) {
    for (int i = 0; i < kControlCount; ++i) {
        const SetupControl& c = kSetupControls[i];
        // A group box encloses its buttons and comes before them in the table, so it would
        // otherwise take their clicks.
        if (c.kind == SETUP_GROUP_BOX) continue;
        int left = DluToPixelX(c.x), top = DluToPixelY(c.y);
        // The far edge is converted from the sum, not from the width alone. For "Enable Sound"
        // that gives (151 + 61) * 3 / 2 = 318, where 226 + 91 would lose a pixel to rounding.
        int right = DluToPixelX(c.x + c.width), bottom = DluToPixelY(c.y + c.height);
        if (x >= left && x < right && y >= top && y < bottom) return i;
    }
    return -1;
}

void SetupDialogMouseDown(SetupDialog& d, int x, int y) {
    int i = SetupControlAt(x, y);
    d.pressed = (i >= 0 && d.enabled[i]) ? i : -1;
}

void SetupDialogMouseUp(SetupDialog& d, int x, int y) {
    int i = SetupControlAt(x, y);
    int was = d.pressed;
    // Cleared before the test, so a release elsewhere drops the press and the button is drawn
    // raised again.
    d.pressed = -1;
    if (was >= 0 && i == was && d.enabled[i]) Activate(d, i);
}

void SetupDialogKey(SetupDialog& d, int key) {
    if (key == 13) SetupDialogCommand(d, IDC_START);
    if (key == 27) SetupDialogCommand(d, IDC_CANCEL);
}

bool SetupControlChecked(const SetupDialog& d, int id) {
    int i = IndexOf(id);
    return i >= 0 && d.checked[i];
}

bool SetupControlEnabled(const SetupDialog& d, int id) {
    int i = IndexOf(id);
    return i >= 0 && d.enabled[i];
}

int RunSetupDialogWindow(SetupDialog& dialog, void (*onShown)(AuxWindow*), const RunChoices& run) {
    InitSetupDialog(dialog, run);
    AuxWindow* window = AuxWindowCreate("Vork Config", kSetupDialogWidth, kSetupDialogHeight, 0);
    if (!window) return 0;
    // The labels come from our text engine, which loading starts again later.
    if (!InitTextEngine()) {
        // The caller takes this 0 like a window that did not open: it goes on, and stores nothing.
        AuxWindowDestroy(window);
        return 0;
    }
    std::vector<uint32_t> pixels;
    DrawSetupDialog(dialog, pixels);
    AuxWindowShow(window, pixels.data());
    if (onShown) onShown(window);
    while (dialog.result == 0) {
        AuxEvent e;
        if (!AuxWindowNextEvent(window, &e, 100)) continue;
        switch (e.type) {
            case AUX_MOUSE_DOWN:
                SetupDialogMouseDown(dialog, e.x, e.y);
                break;
            case AUX_MOUSE_UP:
                SetupDialogMouseUp(dialog, e.x, e.y);
                break;
            case AUX_KEY:
                SetupDialogKey(dialog, e.key);
                break;
            case AUX_CLOSE:
                SetupDialogCommand(dialog, IDC_CANCEL);
                break;
            default:
                // Goes back to the loop's test, skipping the redraw below, since nothing in the
                // dialog has changed.
                continue;
        }
        DrawSetupDialog(dialog, pixels);
        AuxWindowShow(window, pixels.data());
    }
    AuxWindowDestroy(window);
    DoneTextEngine();
    return dialog.result;
}

int RunSetupDialog(int commandLineNotEmpty, const RunChoices& run) {
    // Has to come first, because the stored showSetup decides below whether the dialog appears.
    LoadSettings();
    bool show = true;
    if (commandLineNotEmpty)
        g_app.showSetup = 1;
    else if (g_app.showSetup == 0)
        show = false;

    // The message appears just when the dialog was asked for; a dialog due from the stored setting
    // is skipped silently.
    if (show && !DisplayAvailable()) {
        if (commandLineNotEmpty)
            std::fprintf(stderr,
                         "vork: the setup dialog needs a display; going on with the stored settings\n");
        show = false;
    }
    if (show) {
        SetupDialog dialog;
        int result = RunSetupDialogWindow(dialog, nullptr, run);
        if (result == 2) return 0;
        if (result == 1) SaveSettings();
    }
    // Reached with or without the dialog. VorkMain applies the command line's overrides after
    // this, so they work on the flags set here.
    g_app.soundWanted = g_app.soundRunning = g_app.soundSetting != 0 ? 1 : 0;
    return 1;
}

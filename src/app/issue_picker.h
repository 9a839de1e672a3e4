// The library window: with several issues and none named, the reader shows each issue's
// title picture and name, the last read first, and reads the one picked. Drawn in the
// reader's own colours with its own text engine in a small window of its own.
#pragma once

#include <string>
#include <vector>

#include "app/issue_library.h"
#include "data/image.h"

struct AuxWindow;

constexpr int kPickerWidth = 640;
constexpr int kPickerHeight = 480;
constexpr int kPickerColumns = 3;
constexpr int kPickerRows = 2;  // rows in view; more scroll
constexpr int kThumbnailWidth = 160;
constexpr int kThumbnailHeight = 120;

enum { PICKER_NOT_SHOWN = 0, PICKER_READ, PICKER_CANCELLED };
constexpr int PICKER_OPEN = PICKER_NOT_SHOWN;

struct PickerEntry {
    LibraryIssue issue;
    ImageData thumbnail;  // empty when the issue has no title picture that can be read
};

struct IssuePicker {
    std::vector<PickerEntry> entries;
    int selected = 0;
    int firstRow = 0;  // the top row in view
    int pressed = -1;  // the entry the button went down on
    int result = PICKER_OPEN;
    std::string chosen;  // with PICKER_READ: the issue to read (a folder or a zip)
    std::string notice;  // a line for the user (a drop that is not an issue)
};

// The issue's title picture shrunk to fit kThumbnailWidth x kThumbnailHeight, read from
// the issue's own data file; the file layer, the config and the current folder are put
// back as they were. Empty when there is none.
ImageData IssueThumbnail(const std::string& issuePath);
// A picture shrunk (never enlarged) to fit width x height, its proportions kept; each
// pixel the average of those it covers.
ImageData ShrinkPicture(const ImageData& picture, int width, int height);

// The picker over these issues, their thumbnails loaded, the first selected.
void InitIssuePicker(IssuePicker& picker, const std::vector<LibraryIssue>& issues);
// The entry under a window pixel; -1 for none.
int IssuePickerEntryAt(const IssuePicker& picker, int x, int y);
// Where an entry's tile lies in the window while it is in view; 0 when it is not.
int IssuePickerTile(const IssuePicker& picker, int index, int* x, int* y, int* width, int* height);
// Virtual keys: the arrows, Page Up/Down, Home, End move; Enter reads; Escape cancels.
void IssuePickerKey(IssuePicker& picker, int key);
// Notches toward the user move the selection down a row each.
void IssuePickerWheel(IssuePicker& picker, int notches);
void IssuePickerMouseMove(IssuePicker& picker, int x, int y);
void IssuePickerMouseDown(IssuePicker& picker, int x, int y);
void IssuePickerMouseUp(IssuePicker& picker, int x, int y);
// A folder or zip dropped onto the window is read; anything else is refused in a notice.
void IssuePickerDrop(IssuePicker& picker, const std::string& path);

// The window in the reader's colours; pixels becomes kPickerWidth x kPickerHeight.
// Needs the text engine.
void DrawIssuePicker(const IssuePicker& picker, std::vector<uint32_t>& pixels);
// Shows the picker until an issue is picked or it is closed: PICKER_READ or
// PICKER_CANCELLED; PICKER_NOT_SHOWN when no window could be made. onShown (for tests)
// runs once the window is up.
int RunIssuePickerWindow(IssuePicker& picker, void (*onShown)(AuxWindow*) = nullptr);

// At start-up with no issue named: when the current folder and the program's own hold no
// issue, a display is there and the library holds two issues or more, the picker is shown.
// PICKER_READ with the issue in *path, PICKER_CANCELLED, or PICKER_NOT_SHOWN (start-up
// goes on as before).
int PickIssueAtStart(std::string* path);

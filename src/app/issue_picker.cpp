/*
 * Shows the issues as a scrolling grid of tiles and lets the reader pick one by key, wheel, mouse
 * or drop. The input handlers change nothing but the IssuePicker; RunIssuePickerWindow passes them
 * the window's events, redraws after a visible change and ends once result is no longer
 * PICKER_OPEN. PickIssueAtStart decides whether a choice is needed at all, and keeps the text
 * engine running while the window is open.
 */
#include "app/issue_picker.h"

#include <algorithm>

#include "app/issue_search.h"
#include "data/code_pages.h"
#include "platform/aux_window.h"
#include "platform/data_dirs.h"
#include "platform/system.h"
#include "text/font.h"

namespace {

constexpr int kKeyEnter = 13, kKeyEscape = 27;
constexpr int kKeyPageUp = 33, kKeyPageDown = 34, kKeyEnd = 35, kKeyHome = 36;
constexpr int kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;

// The grid: tiles of a thumbnail with the name below, centred across the window.
constexpr int kTileWidth = 200, kTileHeight = 164;
constexpr int kTileGapX = 10, kTileGapY = 12;
// Half of the width left over by the tiles and the gaps between them, which number one fewer than
// the columns.
constexpr int kGridLeft = (kPickerWidth - kPickerColumns * kTileWidth - (kPickerColumns - 1) * kTileGapX) / 2;
constexpr int kGridTop = 60;

// Rounds up, so a part-filled last row counts: with 3 columns, 7 entries give (7 + 2) / 3 = 3
// rows.
int RowCount(const IssuePicker& p) {
    return (static_cast<int>(p.entries.size()) + kPickerColumns - 1) / kPickerColumns;
}

// The selection in view: the rows scroll so that it is.
void Select(IssuePicker& p, int index) {
    const int count = static_cast<int>(p.entries.size());
    // Needed before the clamp, whose upper bound would be -1 for an empty list.
    if (count == 0) return;
    p.selected = std::clamp(index, 0, count - 1);
    const int row = p.selected / kPickerColumns;
    // Scrolls no further than needed. With 2 rows in view from row 0, selecting row 3 sets
    // firstRow to 3 - 2 + 1 = 2.
    if (row < p.firstRow) p.firstRow = row;
    if (row >= p.firstRow + kPickerRows) p.firstRow = row - kPickerRows + 1;
    // When all rows fit, the difference is zero or negative; max then holds the view at row 0.
    p.firstRow = std::clamp(p.firstRow, 0, std::max(0, RowCount(p) - kPickerRows));
}

void Read(IssuePicker& p, int index) {
    // Enter in an empty list ends here without a choice.
    if (index < 0 || index >= static_cast<int>(p.entries.size())) return;
    p.chosen = p.entries[index].issue.path;
    p.result = PICKER_READ;
}

}  // namespace

void InitIssuePicker(IssuePicker& picker, const std::vector<LibraryIssue>& issues) {
    picker = IssuePicker{};
    // Thumbnails are fetched once here and kept with their entries.
    for (const LibraryIssue& issue : issues) picker.entries.push_back({issue, IssueThumbnail(issue.path)});
}

// Gives the tile's place in the window, or 0 with the outputs untouched when the entry does not
// exist or is scrolled out of view.
int IssuePickerTile(const IssuePicker& p, int index, int* x, int* y, int* width, int* height) {
    const int row = index / kPickerColumns - p.firstRow, column = index % kPickerColumns;
    // The index needs its own test: division rounds toward zero, so -1 would land in row 0.
    if (index < 0 || index >= static_cast<int>(p.entries.size()) || row < 0 || row >= kPickerRows) return 0;
    *x = kGridLeft + column * (kTileWidth + kTileGapX);
    *y = kGridTop + row * (kTileHeight + kTileGapY);
    *width = kTileWidth;
    *height = kTileHeight;
    return 1;
}

// Tests the rectangles from IssuePickerTile, so hits follow the same layout and scrolling. The
// gaps between tiles give -1.
int IssuePickerEntryAt(const IssuePicker& p, int x, int y) {
    for (int row = 0; row < kPickerRows; ++row) {
        for (int column = 0; column < kPickerColumns; ++column) {
            const int index = (p.firstRow + row) * kPickerColumns + column;
            int left, top, width, height;
            if (!IssuePickerTile(p, index, &left, &top, &width, &height)) continue;
            if (x >= left && x < left + width && y >= top && y < top + height) return index;
        }
    }
    return -1;
}

void IssuePickerKey(IssuePicker& p, int key) {
    const int page = kPickerColumns * kPickerRows;
    switch (key) {
        case kKeyLeft:
            // Left and right run on across row ends; Select stops them at the first and last
            // issue.
            Select(p, p.selected - 1);
            break;
        case kKeyRight:
            Select(p, p.selected + 1);
            break;
        case kKeyUp:
            // Without this test, up in the first row would give a negative index, and Select would
            // jump to the first issue instead of staying put.
            if (p.selected >= kPickerColumns) Select(p, p.selected - kPickerColumns);
            break;
        case kKeyDown:
            // From the row above the last, down goes to the last issue when none lies below.
            if (p.selected / kPickerColumns + 1 < RowCount(p)) Select(p, p.selected + kPickerColumns);
            break;
        case kKeyPageUp:
            Select(p, p.selected - page);
            break;
        case kKeyPageDown:
            Select(p, p.selected + page);
            break;
        case kKeyHome:
            Select(p, 0);
            break;
        case kKeyEnd:
            Select(p, static_cast<int>(p.entries.size()) - 1);
            break;
        case kKeyEnter:
            Read(p, p.selected);
            break;
        case kKeyEscape:
            p.result = PICKER_CANCELLED;
            break;
        default:
            break;
    }
}

// Moves by whole rows and keeps the column. Beyond the top it stops in the first row, beyond the
// bottom at the last issue. With 3 columns and 7 entries, one notch down from entry 5 asks for 2 *
// 3 + 2 = 8, which Select clamps to 6.
void IssuePickerWheel(IssuePicker& p, int notches) {
    const int row = p.selected / kPickerColumns + notches;
    if (row < 0 || row >= RowCount(p)) {
        Select(p, row < 0 ? p.selected % kPickerColumns : static_cast<int>(p.entries.size()) - 1);
        return;
    }
    Select(p, row * kPickerColumns + p.selected % kPickerColumns);
}

void IssuePickerMouseMove(IssuePicker& p, int x, int y) {
    const int index = IssuePickerEntryAt(p, x, y);
    // Set without Select, since a tile under the pointer is already in view and nothing has to
    // scroll.
    if (index >= 0) p.selected = index;
}

void IssuePickerMouseDown(IssuePicker& p, int x, int y) {
    p.pressed = IssuePickerEntryAt(p, x, y);
    if (p.pressed >= 0) p.selected = p.pressed;
}

// A click counts when press and release hit the same entry. The press is forgotten either way, so
// a release elsewhere cancels it.
void IssuePickerMouseUp(IssuePicker& p, int x, int y) {
    const int was = p.pressed;
    p.pressed = -1;
    if (was >= 0 && IssuePickerEntryAt(p, x, y) == was) Read(p, was);
}

// The dropped path need not be in the grid. A refused one leaves result alone, so the window stays
// open and shows the notice.
void IssuePickerDrop(IssuePicker& p, const std::string& path) {
    if (NamesAnIssue(path)) {
        p.chosen = path;
        p.result = PICKER_READ;
        return;
    }
    p.notice = "Not an issue: " + path;
}

int RunIssuePickerWindow(IssuePicker& picker, void (*onShown)(AuxWindow*)) {
    AuxWindow* window = AuxWindowCreate("Vork", kPickerWidth, kPickerHeight, 0);
    if (!window) return PICKER_NOT_SHOWN;
    std::vector<uint32_t> pixels;
    // The first picture is drawn before the loop, which draws only after a change.
    DrawIssuePicker(picker, pixels);
    AuxWindowShow(window, pixels.data());
    if (onShown) onShown(window);
    while (picker.result == PICKER_OPEN) {
        AuxEvent e;
        if (!AuxWindowNextEvent(window, &e, 100)) continue;
        // Taken before the event is handled, for the comparison that decides on a redraw.
        const int selected = picker.selected, firstRow = picker.firstRow;
        const std::string notice = picker.notice;
        switch (e.type) {
            case AUX_KEY:
                IssuePickerKey(picker, e.key);
                break;
            case AUX_WHEEL:
                IssuePickerWheel(picker, e.key);
                break;
            case AUX_MOUSE_MOVE:
                IssuePickerMouseMove(picker, e.x, e.y);
                break;
            case AUX_MOUSE_DOWN:
                IssuePickerMouseDown(picker, e.x, e.y);
                break;
            case AUX_MOUSE_UP:
                IssuePickerMouseUp(picker, e.x, e.y);
                break;
            case AUX_DROP:
                IssuePickerDrop(picker, e.path);
                break;
            case AUX_CLOSE:
                picker.result = PICKER_CANCELLED;
                break;
            default:
                break;
        }
        // Redrawn only when something shown changed: hovering within a tile costs nothing.
        if (picker.result != PICKER_OPEN ||
            (selected == picker.selected && firstRow == picker.firstRow && notice == picker.notice))
            continue;
        DrawIssuePicker(picker, pixels);
        AuxWindowShow(window, pixels.data());
    }
    AuxWindowDestroy(window);
    return picker.result;
}

// Leaves path untouched unless the result is PICKER_READ.
int PickIssueAtStart(std::string* path) {
    if (PageChoosesTheIssue() || NamesAnIssue(CurrentFolder()) || !IssueBesideTheProgram().empty())
        return PICKER_NOT_SHOWN;
    // Searched for only after the tests above, so a start with its issue already settled skips the
    // work.
    const std::vector<LibraryIssue> library = IssueLibrary();
    // With fewer than two issues there is nothing to choose between.
    if (library.size() < 2 || !DisplayAvailable()) return PICKER_NOT_SHOWN;
    // Without the fonts the names cannot be set; the reader then says what is missing.
    if (!InitTextEngine()) return PICKER_NOT_SHOWN;
    IssuePicker picker;
    InitIssuePicker(picker, library);
    const int result = RunIssuePickerWindow(picker);
    // Comes after the window has closed, because drawing the names needs the engine.
    DoneTextEngine();
    if (result == PICKER_READ) *path = picker.chosen;
    return result;
}

// Change notifications: one handle per folder, asked without waiting.
#include <windows.h>

#include "platform/folder_watch.h"
#include "platform/wide_text.h"

struct FolderWatch {
    std::vector<HANDLE> handles;
};

void FolderWatchCloser::operator()(FolderWatch* watch) const {
    if (!watch) return;
    for (HANDLE h : watch->handles) FindCloseChangeNotification(h);
    delete watch;
}

FolderWatchPtr StartFolderWatch(const std::vector<std::string>& folders) {
    FolderWatchPtr watch(new FolderWatch);
    const DWORD filter =
        FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;
    for (const std::string& folder : folders) {
        HANDLE h = FindFirstChangeNotificationW(WideFromUtf8(folder.c_str()).c_str(), FALSE, filter);
        if (h != INVALID_HANDLE_VALUE) watch->handles.push_back(h);
    }
    if (watch->handles.empty()) return nullptr;
    return watch;
}

int FolderWatchChanged(FolderWatch* watch) {
    if (!watch) return 0;
    int changed = 0;
    for (HANDLE h : watch->handles) {
        // A signalled handle is re-armed at once; several saves in a row come as one.
        while (WaitForSingleObject(h, 0) == WAIT_OBJECT_0) {
            changed = 1;
            if (!FindNextChangeNotification(h)) break;
        }
    }
    return changed;
}

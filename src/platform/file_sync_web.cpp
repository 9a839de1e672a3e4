// In the browser the files live in memory, and the page stores the settings' file system in
// the browser after each save (the settings file's PageSettingsSaved). Emscripten's fsync
// would do so itself, but as a wait that suspends the caller: the page's own switches store
// the settings between the reader's turns, where nothing may wait.
#include "platform/platform_seam.h"

int SyncToDisk(int) {
    return 0;
}

// Installed data on Windows: only the program's own folder, no shared data folders.
#include "platform/data_dirs.h"

std::vector<std::string> DataFolders() {
    return {};
}

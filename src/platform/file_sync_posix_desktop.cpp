// Written files reach the disk before they are renamed into place.
#include <unistd.h>

#include "platform/platform_seam.h"

int SyncToDisk(int fd) {
    return fsync(fd);
}

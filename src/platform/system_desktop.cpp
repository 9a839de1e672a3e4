// The program's turns on the desktop: the system runs beside us, nothing to hand back.
#include "platform/system.h"

void HostYield() {}

int EndProgram(int status) {
    return status;
}

int PageChoosesTheIssue() {
    return 0;
}

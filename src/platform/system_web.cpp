// The program's turns in the browser: the page paints and delivers input only while our
// code waits (asyncify), and only an exit tells it the program's status.
#include <emscripten.h>

#include "platform/system.h"

void HostYield() {
    emscripten_sleep(0);
}

int EndProgram(int status) {
    // Once main has yielded, its return goes nowhere: only an exit tells the page. The
    // forced one ends the runtime even while a pending callback would keep it alive.
    emscripten_force_exit(status);
    return status;
}

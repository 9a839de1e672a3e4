// The program's turns in the browser: the page paints and delivers input only while our
// code waits (asyncify), and only an exit tells it the program's status.
#include <emscripten.h>

#include "platform/system.h"
#include "platform/web_page_contract.h"

// Every presented frame comes here: the next one is composed when the browser is about to
// paint, so the reader draws as many frames as the page shows and none in between.
void HostYield() {
    PageWaitForPaint();
}

int EndProgram(int status) {
    // Once main has yielded, its return goes nowhere: only an exit tells the page. The
    // forced one ends the runtime even while a pending callback would keep it alive.
    emscripten_force_exit(status);
    return status;
}

int PageChoosesTheIssue() {
    return 1;
}

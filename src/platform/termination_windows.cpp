// Windows has no termination signals: a console's Ctrl+C and the system's shutdown reach
// SDL as events of its own. Nothing to install.
#include "platform/termination.h"

void EndOnTerminationSignals() {}

int TerminationPending() {
    return 0;
}

int TakeTerminationRequest() {
    return 0;
}

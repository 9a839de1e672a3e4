// The browser has no termination signals: the page ends the reader. Nothing to install.
#include "platform/termination.h"

void EndOnTerminationSignals() {}

int TerminationPending() {
    return 0;
}

int TakeTerminationRequest() {
    return 0;
}

// Ending the program on SIGTERM and SIGINT at any point. The event loop gets the request
// as a closed window, so a reader that runs on ends as when its window is closed; one that
// cannot (a message box waiting for its answer, a load that takes long, a fault that
// hangs) is ended by the signal's own default action a few seconds later, and a second
// signal ends it at once. Windows and the browser have no such signals: nothing there.
#pragma once

// Installs the handlers; call once, before SDL starts (it would install its own).
void EndOnTerminationSignals();
// 1 when such a signal came and TakeTerminationRequest has not yet reported it.
int TerminationPending();
// 1 the first time it is called after the signal came, else 0.
int TakeTerminationRequest();

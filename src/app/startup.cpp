#include "app/startup.h"

#include "app/app_state.h"

AppState g_app;

int VorkMain(int, char**) { return 0; }

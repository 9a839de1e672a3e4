#include "app/startup.h"

int VorkMain(int, char**) { return 0; }

// A fixture of the include-layer check: core reaching up to screens, and down to data.
#include "data/vfile.h"
#include "screens/menu.h"

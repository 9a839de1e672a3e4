// A fixture of the include-layer check: the platform may use the system's headers.
#include <SDL.h>
#include <unistd.h>

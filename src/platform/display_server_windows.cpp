// Windows always has its window system.
#include "platform/platform_seam.h"

int DisplayServerNamed() {
    return 1;
}

int DisplayServerAnswers(std::string*) {
    return 1;
}

// The shipped programs' answers at the test seams (test_seams.h): the system as it is.
#include "platform/test_seams.h"

const char* VideoStepRefusal(VideoStep) {
    return nullptr;
}

int DesktopFormatReplaced(PixelFormatInfo*) {
    return 0;
}

unsigned char* SurfaceRowsReplaced(int, int, int*) {
    return nullptr;
}

void SurfaceUnlocked(const unsigned char*, int, int) {}

void SurfacePresented() {}

int OpenUrlTaken(const char*, int*) {
    return 0;
}

size_t WriteFaultAllows(size_t wanted, int*) {
    return wanted;
}

void WriteFaultSpent(size_t) {}

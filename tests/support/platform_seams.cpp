// The test programs' answers at the platform's seams (src/platform/test_seams.h). Linked as an
// object into every test program, so these take the place of the shipped programs' plain
// answers (src/platform/test_seams.cpp), which the linker then never takes from the library.
#include "platform_seams.h"

#include <cstddef>

namespace {

// Everything set or recorded at the seams lives in this one value, so a field added here is reset
// with the rest as long as its default means "leave the system alone".
struct Seams {
    int failStep = VIDEO_STEP_NONE;
    int fakeDesktop = 0;
    PixelFormatInfo desktop;
    int rowPitch = 0;
    std::vector<unsigned char> rows;
    int capture = 0;
    std::vector<unsigned char> captured;
    int capturedPitch = 0;
    // Counts from the last ResetPlatformSeams, which puts it back to 0.
    int presented = 0;
    long long writeBytesLeft = -1;  // negative: disarmed
    int writeKill = 0;
    OpenUrlHandler openUrl = nullptr;
};

// Built at the first call, so it is ready even for a caller that runs during static
// initialisation.
Seams& State() {
    static Seams seams;
    return seams;
}

}  // namespace

void ResetPlatformSeams() {
    State() = Seams{};
}

void FailVideoStep(int step) {
    State().failStep = step;
}

// The layout is copied, so the caller's may go away. Null only clears the flag; the old copy stays
// but is not handed out.
void SetDesktopFormat(const PixelFormatInfo* format) {
    State().fakeDesktop = format != nullptr;
    if (format) State().desktop = *format;
}

// Every negative count becomes -1. Zero is armed: the next write of one byte or more meets the
// fault.
void SetWriteFault(long long bytesBeforeFault, int kill) {
    State().writeBytesLeft = bytesBeforeFault < 0 ? -1 : bytesBeforeFault;
    State().writeKill = kill;
}

// Dropping the rows makes the next lock allocate and fill them afresh, even at an unchanged size.
void SetSurfaceRowPitch(int pitch) {
    State().rowPitch = pitch;
    State().rows.clear();
}

// Switching off drops the capture as well, so read the bytes first.
void CaptureSurfaceBytes(int on) {
    State().capture = on;
    State().captured.clear();
    State().capturedPitch = 0;
}

// Refers to the live buffer, which the next captured unlock overwrites.
const std::vector<unsigned char>& CapturedSurfaceBytes(int* pitch) {
    *pitch = State().capturedPitch;
    return State().captured;
}

int PresentedFrameCount() {
    return State().presented;
}

void SetOpenUrlHandler(OpenUrlHandler handler) {
    State().openUrl = handler;
}

const char* VideoStepRefusal(VideoStep step) {
    if (State().failStep != step) return nullptr;
    switch (step) {
        case VIDEO_STEP_START:
            return "video start refused by the test";
        case VIDEO_STEP_WINDOW:
            return "window refused by the test";
        case VIDEO_STEP_RENDERER:
            return "renderer refused by the test";
        default:
            return "frame buffer refused by the test";
    }
}

int DesktopFormatReplaced(PixelFormatInfo* format) {
    if (!State().fakeDesktop) return 0;
    *format = State().desktop;
    return 1;
}

unsigned char* SurfaceRowsReplaced(int packedRow, int height, int* pitch) {
    Seams& s = State();
    if (s.rowPitch <= packedRow || height <= 0) return nullptr;
    // A fill that no converter writes, so that bytes left between the rows show.
    const size_t size = static_cast<size_t>(s.rowPitch) * height;
    // Filled only when the size changes; otherwise the last frame's bytes remain. With 2560-byte
    // packed rows, a pitch of 2600 and 480 rows, the buffer takes 1,248,000 bytes.
    if (s.rows.size() != size) s.rows.assign(size, 0xAA);
    *pitch = s.rowPitch;
    return s.rows.data();
}

void SurfaceUnlocked(const unsigned char* pixels, int pitch, int height) {
    Seams& s = State();
    if (!s.capture) return;
    s.captured.assign(pixels, pixels + static_cast<size_t>(pitch) * height);
    s.capturedPitch = pitch;
}

void SurfacePresented() {
    ++State().presented;
}

int OpenUrlTaken(const char* target, int* accepted) {
    if (!State().openUrl) return 0;
    *accepted = State().openUrl(target);
    return 1;
}

// With 10 bytes left, a write of 4 passes whole and leaves kill untouched; once those are spent, a
// write of 8 gets 6 and kill is set. A write of exactly what is left still passes.
size_t WriteFaultAllows(size_t wanted, int* kill) {
    Seams& s = State();
    if (s.writeBytesLeft < 0 || wanted <= static_cast<unsigned long long>(s.writeBytesLeft)) return wanted;
    *kill = s.writeKill;
    return static_cast<size_t>(s.writeBytesLeft);
}

// At 0 the fault stays armed. Passing more than WriteFaultAllows granted would take the count
// below zero and disarm it.
void WriteFaultSpent(size_t written) {
    Seams& s = State();
    if (s.writeBytesLeft >= 0) s.writeBytesLeft -= static_cast<long long>(written);
}

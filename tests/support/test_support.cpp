/*
 * Drives the program without a real display by putting a settable clock, injected events and a
 * hook on the message pump under the test's control. StartHeadless resets everything, picks the
 * dummy drivers and installs the clock before starting video; input helpers then queue events that
 * a later pump delivers. While a FrameDriver lives, each pump steps it, moving the clock and
 * running the test's actions. The clock value and the current driver are file-wide state, which
 * ResetAll puts back between tests.
 */
#include "test_support.h"

#include <cstdlib>

#include "app/program_state.h"
#include "app/startup.h"
#include "core/app_state.h"
#include "core/input.h"
#include "display/main_window.h"
#include "display/pixels.h"
#include "environment.h"
#include "inject.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/video_state.h"
#include "platform/window.h"
#include "platform_seams.h"
#include "portable.h"

namespace vtest {

namespace {

uint64_t g_now = 0;
uint64_t TestClock() {
    return g_now;
}
// The pump hook is a plain function without an object, so it finds its driver here; one driver can
// be active at a time.
FrameDriver* g_driver = nullptr;

constexpr uint64_t kClockStart = 1000000;

}  // namespace

void ResetAll() {
    RestoreStartEnvironment();
    ResetProgramState();
    SetPumpHook(nullptr);
    // A FrameDriver still alive at this point gets no more steps.
    g_driver = nullptr;
    g_now = kClockStart;
    ResetPlatformSeams();
}

void StartHeadless() {
    ResetAll();
    ConnectSubsystems();
    // SDL reads the driver names when it starts, so they must be set before VideoStart, and after
    // ResetAll, which restores the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SetClockFunction(TestClock);
    // On failure this leaves only StartHeadless, skipping the lines below; the caller carries on
    // unless it checks for the failure.
    ASSERT_TRUE(VideoStart());
    FlushEvents();
    ShowCursorShape(CURSOR_ARROW);
}

void StopHeadless() {
    ResetAll();
}

void UseTestClock() {
    SetClockFunction(TestClock);
}
void SetClock(uint64_t ms) {
    g_now = ms;
}
void AdvanceClock(uint64_t ms) {
    g_now += ms;
}
uint64_t ClockNow() {
    return g_now;
}

int OpenTestDisplay(int depth, int windowed) {
    return OpenDisplay(g_app.screenWidth, g_app.screenHeight, depth, windowed, "Vork");
}

void PressKey(unsigned vk) {
    EXPECT_TRUE(InjectVirtualKey(vk)) << "no key gives " << vk;
}
int PressKeyNamed(const char* sdlName) {
    return InjectKeyName(sdlName);
}

void MoveMouse(int x, int y, bool leftHeld, bool rightHeld) {
    InjectMouseMove(x, y, (leftHeld ? BUTTON_LEFT_BIT : 0u) | (rightHeld ? BUTTON_RIGHT_BIT : 0u));
}
void TurnWheel(int notchesTowardUser) {
    InjectWheel(notchesTowardUser);
}
void PressLeft(int x, int y) {
    InjectMouseButton(0, 1, x, y);
}
void ReleaseLeft(int x, int y) {
    InjectMouseButton(0, 0, x, y);
}
void ClickLeft(int x, int y) {
    PressLeft(x, y);
    ReleaseLeft(x, y);
}
void ClickRight(int x, int y) {
    InjectMouseButton(1, 1, x, y);
    InjectMouseButton(1, 0, x, y);
}
void CloseWindow() {
    InjectWindowEvent(INJECT_CLOSE);
}
void MinimizeWindow() {
    InjectWindowEvent(INJECT_MINIMIZE);
}
void RestoreWindow() {
    InjectWindowEvent(INJECT_RESTORE);
}
void ExposeWindow() {
    InjectWindowEvent(INJECT_EXPOSE);
}
void ResizeClient(int width, int height) {
    ResizeWindow(width, height);
}
void Pump() {
    PumpMessages();
}

// A second driver takes the pump over from the first, and destroying either one unhooks both.
FrameDriver::FrameDriver(int msPerFrame, int maxFrames) : msPerFrame_(msPerFrame), maxFrames_(maxFrames) {
    g_driver = this;
    SetPumpHook(&FrameDriver::Hook);
}

FrameDriver::~FrameDriver() {
    SetPumpHook(nullptr);
    g_driver = nullptr;
}

// Step looks for an exact frame number, so an action for a frame already reached does not run.
// Actions of the same frame run in the order they were added.
void FrameDriver::At(int frame, std::function<void()> action) {
    actions_.emplace_back(frame, std::move(action));
}
void FrameDriver::EveryFrame(std::function<void()> action) {
    every_ = std::move(action);
}

void FrameDriver::Hook() {
    if (g_driver) g_driver->Step();
}

void FrameDriver::Step() {
    ++frames_;
    // The clock moves before the actions, which therefore see this frame's time: at 20 ms a frame,
    // frame 3 runs 60 ms after the driver began, if nothing else moved the clock.
    AdvanceClock(static_cast<uint64_t>(msPerFrame_));
    for (auto& [frame, action] : actions_) {
        if (frame == frames_ && action) action();
    }
    if (every_) every_();
    // Equality reports the overrun once, while the loop may need further frames to wind down. A
    // limit of 0 or less is never met, as the count is already 1 here.
    if (frames_ == maxFrames_) {
        ADD_FAILURE() << "loop still running after " << maxFrames_ << " frames; closing the window";
        CloseWindow();
        // With no window to close, the loop is told to quit directly.
        if (!WindowExists()) PostQuitEvent();
    }
}

// On false, width and height are untouched, but pixels may already have been resized and zeroed.
bool ReadShownFrame(std::vector<uint32_t>& pixels, int& width, int& height) {
    SDL_Renderer* renderer = Video().renderer;
    int w = 0, h = 0;
    if (!renderer || SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    pixels.assign(static_cast<size_t>(w) * h, 0);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), w * 4) != 0)
        return false;
    width = w;
    height = h;
    // The format's top byte carries no colour, so it is cleared to let tests compare whole values.
    for (uint32_t& p : pixels) p &= 0x00FFFFFF;
    return true;
}

void CaptureConvertedBytes(bool on) {
    CaptureSurfaceBytes(on ? 1 : 0);
}

// Returns a copy, which later presents leave alone.
std::vector<unsigned char> ConvertedBytes(int* pitch) {
    return CapturedSurfaceBytes(pitch);
}

int ShownFrameCount() {
    return PresentedFrameCount();
}

void SetSurfacePitch(int pitch) {
    SetSurfaceRowPitch(pitch);
}

namespace {

// The running test's suite and name; "main" outside a test (a fixture writer's own program).
std::string RunningTestLabel() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test ? std::string(test->test_suite_name()) + "." + test->name() : "main";
}

}  // namespace

std::string ScratchFolderName(const std::string& prefix) {
    return ScratchName(prefix, RunningTestLabel());
}

std::filesystem::path MakeScratchFolder(const std::string& prefix) {
    return MakeScratchFolder(prefix, RunningTestLabel());
}

}  // namespace vtest

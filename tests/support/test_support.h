// Helpers for driving the program headless: SDL's dummy drivers, a clock the test sets,
// injected keys and mouse, loops run frame by frame, and the frames read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scratch.h"

namespace vtest {

// The program's state as at start (ResetProgramState), the environment variables as the
// test program found them, and the helpers' own: the test clock back at its start, no
// frame driver, no platform seam set. The test programs' main runs
// it before every test, whatever its fixture, so no test sees what another left.
void ResetAll();

// Fresh program state on the dummy video and audio drivers, with the test clock installed.
void StartHeadless();
// Closes what is open and puts the real clock back.
void StopHeadless();

class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override { StartHeadless(); }
    void TearDown() override { StopHeadless(); }
};

// The test clock, in milliseconds.
// Puts the test clock back after a test used the real one.
void UseTestClock();
void SetClock(uint64_t ms);
void AdvanceClock(uint64_t ms);
uint64_t ClockNow();

// Opens the main window and display at the logical screen size (640 x 480 by default).
int OpenTestDisplay(int depth = 32, int windowed = 1);

// Input, delivered at the next PumpMessages. Positions are client coordinates of the window.
void PressKey(unsigned vk);
int PressKeyNamed(const char* sdlName);
void MoveMouse(int x, int y, bool leftHeld = false, bool rightHeld = false);
// Wheel notches, positive toward the user.
void TurnWheel(int notchesTowardUser);
void PressLeft(int x, int y);
void ReleaseLeft(int x, int y);
void ClickLeft(int x, int y);
void ClickRight(int x, int y);
void CloseWindow();
void MinimizeWindow();
void RestoreWindow();
void ExposeWindow();
void ResizeClient(int width, int height);
// Pumps once: the injected events reach the input state.
void Pump();

// Runs loops frame by frame: every PumpMessages is one frame. Each frame first advances
// the test clock by msPerFrame, then runs the actions scheduled for it. After maxFrames
// the window is closed, so a loop that never ends on its own still returns.
class FrameDriver {
  public:
    explicit FrameDriver(int msPerFrame = 20, int maxFrames = 100000);
    ~FrameDriver();
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    // Frame numbers count from 1 (the first PumpMessages).
    void At(int frame, std::function<void()> action);
    // Runs at every frame, after the scheduled actions.
    void EveryFrame(std::function<void()> action);
    int Frames() const { return frames_; }

  private:
    static void Hook();
    void Step();

    int msPerFrame_;
    int maxFrames_;
    int frames_ = 0;
    std::vector<std::pair<int, std::function<void()>>> actions_;
    std::function<void()> every_;
};

// The picture last shown in the window, 0x00RRGGBB, at the window's client size.
bool ReadShownFrame(std::vector<uint32_t>& pixels, int& width, int& height);
// Keeps a copy of the display bytes written by every present from now on.
void CaptureConvertedBytes(bool on);
// The bytes of the last present as the display got them, rows pitch bytes apart.
std::vector<unsigned char> ConvertedBytes(int* pitch);
int ShownFrameCount();
// Gives the display surface a row pitch wider than its packed rows (0 = the display's own).
void SetSurfacePitch(int pitch);

// Runs save in a child process that kills itself once it has written bytes more bytes
// through the platform's file writer. The child's process id when it died so, else -1.
// A forked child on POSIX; on Windows, which cannot fork, the test program again, running
// only the current test, whose steps up to this call must therefore repeat exactly in a
// scratch folder named by ScratchFolderName.
int KilledDuringWrite(long long bytes, const std::function<void()>& save);

// The name of the running test's scratch folder: prefix, the test program's process id and
// the test's suite and name (ScratchName). The child of KilledDuringWrite gets its parent's.
std::string ScratchFolderName(const std::string& prefix);
// The running test's scratch folder under the system's temporary folder, made empty.
std::filesystem::path MakeScratchFolder(const std::string& prefix);

}  // namespace vtest

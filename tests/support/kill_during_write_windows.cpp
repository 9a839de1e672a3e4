// The killed write on Windows, which has no fork: the test program runs again with only the
// current test, told by the environment to arm the fault when it reaches this call, and the
// writer ends that process with code 137 in the middle of the write.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/atomic_file.h"
#include "platform/wide_text.h"
#include "platform_seams.h"
#include "portable.h"
#include "test_support.h"

namespace vtest {

namespace {

constexpr char kKillAtVariable[] = "VORK_TEST_KILL_AT";
constexpr DWORD kKilledCode = 137;  // as the writer's fault hook ends the process

}  // namespace

int KilledDuringWrite(long long bytes, const std::function<void()>& save) {
    if (const char* armed = std::getenv(kKillAtVariable); armed && armed[0]) {
        // The child: everything before this call has been done again.
        SetWriteFault(std::atoll(armed), 1);
        save();
        std::_Exit(0);  // the write ended without reaching the fault
    }
    wchar_t program[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    if (length == 0 || length == MAX_PATH) return -1;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::wstring command = L"\"" + std::wstring(program) + L"\" --gtest_filter=" +
                           WideFromUtf8((std::string(test->test_suite_name()) + "." + test->name()).c_str());
    setenv(kKillAtVariable, std::to_string(bytes).c_str(), 1);
    setenv(kParentPidVariable, std::to_string(GetCurrentProcessId()).c_str(), 1);
    // The child's own test report would only repeat this test's name in the log.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE quiet = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = quiet;
    startup.hStdError = quiet;
    // Meanwhile this process stands elsewhere: Windows cannot remove a folder that is another
    // process's current one, and the child's set-up makes the scratch folder afresh.
    std::error_code failed;
    const std::filesystem::path here = std::filesystem::current_path(failed);
    std::filesystem::current_path(std::filesystem::temp_directory_path(failed), failed);
    PROCESS_INFORMATION child = {};
    BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                  &startup, &child);
    unsetenv(kKillAtVariable);
    unsetenv(kParentPidVariable);
    if (quiet != INVALID_HANDLE_VALUE) CloseHandle(quiet);
    if (!started) {
        std::filesystem::current_path(here, failed);
        return -1;
    }
    CloseHandle(child.hThread);
    DWORD code = 0;
    bool killed = WaitForSingleObject(child.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                  GetExitCodeProcess(child.hProcess, &code) && code == kKilledCode;
    CloseHandle(child.hProcess);
    // Wine signals the end before the process is gone; until then it still holds its files
    // and counts as running.
    for (int i = 0; i < 500; ++i) {
        HANDLE still = OpenProcess(SYNCHRONIZE, FALSE, child.dwProcessId);
        if (!still) break;
        CloseHandle(still);
        Sleep(10);
    }
    std::filesystem::current_path(here, failed);
    return killed ? static_cast<int>(child.dwProcessId) : -1;
}

}  // namespace vtest

// The command line that Windows shows for the process is the buffer behind
// GetCommandLineW: concealing overwrites a word there and leaves the split as it was.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// clang-format off
#include <shellapi.h>
// clang-format on

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system.h"

namespace {

std::vector<std::wstring> Split(const wchar_t* line) {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(line, &count);
    std::vector<std::wstring> out(words, words + count);
    LocalFree(words);
    return out;
}

TEST(ProgramArgumentsWindows, WordsStandWhereTheSystemSplitsThem) {
    const wchar_t* lines[] = {
        L"vork.exe --password secret",
        L"\"C:\\Program Files\\vork.exe\"  --issue \"C:\\my issues\\one\"\t--password=\"a b\"",
        L"vork \"a\\\"b c\" d\\\\\"e f\" g\\h \"x\"\"y z\"",
        L"vork  ",
    };
    for (const wchar_t* line : lines) {
        const std::vector<std::wstring> words = Split(line);
        const auto spans = CommandLineWordSpans(line);
        ASSERT_EQ(spans.size(), words.size()) << testing::PrintToString(std::wstring(line));
        for (size_t i = 1; i < spans.size(); ++i) {
            // Each span alone, after a stand-in program name, is its word again.
            const std::wstring alone = L"p " + std::wstring(line + spans[i].first, line + spans[i].second);
            const std::vector<std::wstring> again = Split(alone.c_str());
            ASSERT_EQ(again.size(), 2u) << i;
            EXPECT_EQ(again[1], words[i]) << i;
        }
    }
}

TEST(ProgramArgumentsWindows, ConcealingOverwritesTheSystemsCommandLine) {
    ProgramArguments args(0, nullptr);
    // The test program and a --gtest_ option with a value: --gtest_filter=... when ctest runs
    // the test alone, --gtest_repeat=... when the whole program runs.
    ASSERT_GE(args.argc(), 2);
    const std::vector<std::wstring> before = Split(GetCommandLineW());
    size_t index = 0, valueAt = 0;
    for (size_t i = 1; i < before.size() && !index; ++i) {
        const size_t equals = before[i].find(L'=');
        if (before[i].rfind(L"--gtest_", 0) == 0 && equals != std::wstring::npos) {
            index = i;
            valueAt = equals + 1;
        }
    }
    ASSERT_NE(index, 0u);
    ConcealProgramArgument(static_cast<int>(index), valueAt);
    const std::vector<std::wstring> after = Split(GetCommandLineW());
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[index],
              before[index].substr(0, valueAt) + std::wstring(before[index].size() - valueAt, L'x'));
    EXPECT_EQ(after[0], before[0]);
    // The program's own copy keeps the words.
    EXPECT_EQ(std::string(args.argv()[index]), std::string(before[index].begin(), before[index].end()));
}

}  // namespace

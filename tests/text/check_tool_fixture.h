// vorktool check run on the test's own folder, its report kept for the test to read.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "portable.h"
#include "text_fixture.h"

class CheckToolTest : public texttest::TextTest {
  protected:
    // vorktool check on the test's folder; its report in out_, its exit code returned.
    int Check() { return Run("check \"" + dir_.string() + "\""); }
    // vorktool with the arguments; standard output and error in out_.
    int Run(const std::string& arguments) {
        int status = vtest::RunProgram(VORKTOOL, arguments, (dir_ / "out.txt").string(), "&1");
        std::ifstream in(dir_ / "out.txt", std::ios::binary);
        out_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
#ifdef _WIN32
        std::erase(out_, '\r');  // the console's line ends
#endif
        return status;
    }
    std::string out_;
};

// An issue made by the real vorktool new in a scratch folder, for tests that then read it
// with the whole program.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "data/cr_container.h"
#include "portable.h"
#include "test_support.h"

namespace fs = std::filesystem;

class NewIssueTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override {
        vtest::HeadlessTest::SetUp();
        saved_ = fs::current_path();
        dir_ = fs::temp_directory_path() / vtest::ScratchFolderName("vork-new-issue");
        fs::remove_all(dir_);
    }
    void TearDown() override {
        fs::current_path(saved_);
        CrCloseContainer();
        fs::remove_all(dir_);
        vtest::HeadlessTest::TearDown();
    }
    // vorktool with the arguments; its output and errors in out_.
    int Tool(const std::string& arguments) {
        const std::string log = dir_.string() + ".log";
        int rc = vtest::RunProgram(VORKTOOL, arguments, log, "&1");
        {
            // Closed before the remove: Windows removes no open file.
            std::ifstream in(log, std::ios::binary);
            out_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::erase(out_, '\r');  // a Windows console's line ends
        std::error_code ec;
        fs::remove(log, ec);
        return rc;
    }
    fs::path saved_, dir_;
    std::string out_;
};

inline void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

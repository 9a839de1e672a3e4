// The scratch folder of the atomic writer's tests and what they read and write there.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform_seams.h"
#include "test_support.h"

namespace fs = std::filesystem;

inline std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void Put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class AtomicFileTest : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = vtest::MakeScratchFolder("vork-atomic"); }
    void TearDown() override {
        SetWriteFault(-1, 0);
        fs::remove_all(dir_);
    }
    // Names in the folder besides the given ones: temporaries that were left behind.
    std::vector<std::string> Others(std::initializer_list<const char*> expected) {
        std::vector<std::string> others;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            if (std::find(expected.begin(), expected.end(), name) == expected.end()) others.push_back(name);
        }
        return others;
    }
    fs::path dir_;
};

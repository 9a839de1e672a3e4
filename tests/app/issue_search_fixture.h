// The issue search's tests: installed issues in XDG data folders made under a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "../support/portable.h"
#include "data_fixtures.h"

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

inline void MakeIssue(const fs::path& folder, const char* dataName = "data/vork.dat") {
    fs::create_directories((folder / dataName).parent_path());
    WriteContainer(folder / dataName, {{"vork.cfg", ToBytes("!topics\n"), 0}});
}

class IssueSearchTest : public ::testing::Test {
  protected:
    void TearDown() override { ResetDataFile(); }
    ScopedWorkDir work;
    fs::path home = work.path() / "home";
    fs::path sys1 = work.path() / "sys1";
    fs::path sys2 = work.path() / "sys2";
    ScopedVariable dataHome{"XDG_DATA_HOME", home.string()};
    // A relative entry is not a data folder.
    ScopedVariable dataDirs{"XDG_DATA_DIRS", sys1.string() + ":relative/share:" + sys2.string()};
};

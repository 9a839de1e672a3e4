// vorktool's subcommands run in the test program, with their output caught.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_fixtures.h"

// Runs the registered subcommand name with args; its exit code, -1 when there is none.
int RunTool(const std::string& name, const std::vector<std::string>& args, std::string* out = nullptr,
            std::string* err = nullptr);

class VorkTool : public ::testing::Test {
  protected:
    ScopedWorkDir dir;
};

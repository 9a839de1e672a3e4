// The test program's environment variables as it started: a test that sets one (a settings
// folder, a password, a driver) keeps it to itself.
#pragma once

#include <string>
#include <vector>

namespace vtest {

// Every variable now, as "NAME=value" (environment_posix.cpp, environment_windows.cpp).
std::vector<std::string> EnvironmentEntries();

// The first call keeps the environment; every later one puts it back as it was then.
void RestoreStartEnvironment();

}  // namespace vtest

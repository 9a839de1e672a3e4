// The test programs' main: GoogleTest's, with every test started from the program's state
// at start-up, so that a test passes the same alone, shuffled or after any other.
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

class FreshProgramState : public ::testing::EmptyTestEventListener {
    // Before the fixture is made, so that its members and SetUp see the fresh state too.
    void OnTestStart(const ::testing::TestInfo&) override { vtest::ResetAll(); }
    // Nothing stays open (window, audio thread, fonts) while the process ends.
    void OnTestProgramEnd(const ::testing::UnitTest&) override { vtest::ResetAll(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProgramState);
    return RUN_ALL_TESTS();
}

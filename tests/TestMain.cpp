// Test main: the offscreen toolkit platform and the platform application,
// as the program has them at start-up, then every test.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/System.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    // A death test re-runs this program from the start, so its child begins
    // with fresh process-wide state, as a real start does.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PlatformStartup(argc, argv);
    Halt(RUN_ALL_TESTS());
}

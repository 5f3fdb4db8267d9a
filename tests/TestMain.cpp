// Test main: the offscreen toolkit platform and the platform application,
// as the program has them at start-up, then every test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/System.h"

// Every parameterised case is named after its parameter by its suite's name
// generator: in a list of results an index says nothing.
TEST(TestNames, ParameterisedCasesNameTheirParameter) {
    const testing::UnitTest& all = *testing::UnitTest::GetInstance();
    for (int i = 0; i < all.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *all.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const testing::TestInfo& test = *suite.GetTestInfo(j);
            if (!test.value_param()) continue;
            std::string name = test.name();
            std::string last = name.substr(name.rfind('/') + 1);
            EXPECT_NE(last.find_first_not_of("0123456789"), std::string::npos)
                << suite.name() << "." << name << " is named by its index";
        }
    }
}

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    // A death test re-runs this program from the start, so its child begins
    // with fresh process-wide state, as a real start does.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PlatformStartup(argc, argv);
    Halt(RUN_ALL_TESTS());
}

/*
 * Checks that the program's icon is found by module and name, holds its sizes and alpha, and can
 * become the application's icon.
 */
#include <gtest/gtest.h>

#include "platform/qt/TestSupport.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/User.h"

TEST(ProgramIcon, LoadsFromTheProgramsOwnModuleWithThreeSizes) {
    HICON icon = LoadIcon(HInstance, "ZELM");
    ASSERT_NE(icon, 0u);
    EXPECT_EQ(platformtest::IconSizes(icon), (std::vector<int>{16, 32, 48}));
    EXPECT_TRUE(platformtest::IconHasAlpha(icon));
}

TEST(ProgramIcon, UnknownNamesAndOtherModulesGiveNoIcon) {
    EXPECT_EQ(LoadIcon(HInstance, "NOPE"), 0u);
    // The name is a valid one here, so only the differing module handle can account for the 0.
    EXPECT_EQ(LoadIcon(HInstance + 1, "ZELM"), 0u);
    EXPECT_EQ(LoadIcon(HInstance, nullptr), 0u);
}

TEST(ProgramIcon, BecomesTheApplicationsIcon) {
    HICON icon = LoadIcon(HInstance, "ZELM");
    Application->SetIcon(icon);
    EXPECT_EQ(Application->Icon(), icon);
    EXPECT_TRUE(platformtest::ApplicationIconIs(icon));
}

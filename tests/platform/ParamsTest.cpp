#include <gtest/gtest.h>

#include "platform/kol/Params.h"

TEST(Params, Placeholder) { EXPECT_EQ(kol::ParamStrOf("a b", 1), "b"); }

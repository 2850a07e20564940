/*
 * Checks that a Result built from a value yields it through *, while one from failure keeps its
 * text in error().description.
 */
#include "ZadizezIved/Result.h"

#include <gtest/gtest.h>

namespace corvane {

TEST(Result, CarriesValueOrErrorText) {
    Result<int> good = 7;
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, 7);

    Result<int> bad = Result<int>::failure("The file is damaged.");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().description, "The file is damaged.");

    Status done = Ok{};
    EXPECT_TRUE(done.ok());
}

} // namespace corvane

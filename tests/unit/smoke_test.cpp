/*
 * Checks that hex_text writes 255 in four digits as 00FF.
 */
#include <gtest/gtest.h>

#include "core/numbers.hpp"

TEST(Smoke, HexText) { EXPECT_EQ(z7::hex_text(255, 4), "00FF"); }

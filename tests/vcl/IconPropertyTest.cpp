/*
 * Checks that size and ARGB pixels become one flat list, transparent pixels as 0.
 */
#include "x11/IconProperty.h"

#include <gtest/gtest.h>

TEST(IconProperty, IsWidthHeightThenThePixelsRowByRow) {
  const TIcon Icon = ParseIcon("3 2\n. none\nr FF0000\ng 008000\n\nr.g\n.gr\n");
  EXPECT_EQ(IconProperty(Icon), (std::vector<unsigned long>{3, 2, 0xFFFF0000, 0, 0xFF008000, 0, 0xFF008000, 0xFFFF0000}));
}

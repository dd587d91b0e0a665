/*
 * Checks how reals become integers: conversions round half to even and wrap to a 16-bit range
 * where the field is 16-bit, integer division rounds both operands before truncating toward zero,
 * and VbInt floors while VbFix truncates.
 */
#include "platform/system/numbers.h"

#include <gtest/gtest.h>

namespace mv {
namespace {

TEST(Numbers, RealsRoundHalfToEven) {
  const struct {
    double in;
    int32_t out;
  } cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},    {3.5, 4},   {-0.5, 0},
               {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}};
  for (const auto& c : cases) EXPECT_EQ(CLng(c.in), c.out) << c.in;
  EXPECT_EQ(CInt(32768.0), -32768) << "a 16-bit field wraps";
}

TEST(Numbers, BackslashRoundsTheOperandsThenTruncates) {
  // 47.5 and 46.5 are both halves, so round-half-to-even takes them to 48 and 46, giving 2 and 1.
  EXPECT_EQ(IntDiv(47.5, 24), 2);  // 48 \ 24
  EXPECT_EQ(IntDiv(46.5, 24), 1);  // 46 \ 24
  EXPECT_EQ(IntDiv(99, 2), 49);
  EXPECT_EQ(IntDiv(-7, 2), -3) << "toward zero";
  EXPECT_EQ(IntDiv(10, 2.5), 5) << "2.5 rounds to 2";
  EXPECT_EQ(IntDiv(10, 0.4), 0) << "a divisor that rounds to 0 gives 0";
}

TEST(Numbers, IntFloorsAndFixTruncates) {
  EXPECT_EQ(VbInt(-1.5), -2);
  EXPECT_EQ(VbFix(-1.5), -1);
  EXPECT_EQ(VbInt(2.99), 2);
}

}  // namespace
}  // namespace mv

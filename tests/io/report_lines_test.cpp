/*
 * Checks the exact text of the report's ranking and time lines, whose fixed-width fields keep each
 * line's length the same whatever the values.
 */
#include "io/report_lines.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace varscreen {
namespace {

TEST(RankingLine, LaysOutRankVariableAndTotal) {
  // 3.1415926 as the nearest double (it lies a little above 3.1415926).
  const double topri = std::bit_cast<double>(std::uint64_t{0x400921FB4D12D84A});
  EXPECT_EQ(ranking_line(1, 7, topri), "    1 VARIABLE     7 TOPRI   3.141593");
  EXPECT_EQ(ranking_line(20, 13, -0.25), "   20 VARIABLE    13 TOPRI  -0.250000");
  EXPECT_EQ(ranking_line(2, 1, -0.0), "    2 VARIABLE     1 TOPRI  -0.000000");
}

// The widths are 5 + 10 + 5 + 7 + 10: two numbers, the words between them and the total.
TEST(RankingLine, IsAlways37Characters) {
  const double totals[] = {0.0,
                           999.9999994,
                           -99.9999994,
                           1.0e300,
                           -1.0e300,
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  for (const double topri : totals) EXPECT_EQ(ranking_line(20, 20, topri).size(), 37u) << topri;
  // 100000 and -10000 each need six characters, one too many, so asterisks fill the field instead
  // of widening the line.
  EXPECT_EQ(ranking_line(100000, -10000, 1.0e300), "***** VARIABLE ***** TOPRI **********");
  EXPECT_EQ(ranking_line(3, 4, -std::numeric_limits<double>::infinity()),
            "    3 VARIABLE     4 TOPRI  -Infinity");
}

TEST(TimeLine, LaysOutTheSeconds) {
  EXPECT_EQ(time_line(0.0), " TIME =     0.00");
  // 0.125 is exact in binary, so this is a true tie and goes to the even digit.
  EXPECT_EQ(time_line(0.125), " TIME =     0.12");
  EXPECT_EQ(time_line(1234.5), " TIME =  1234.50");
  // 123456.00 needs nine characters and the field has eight.
  EXPECT_EQ(time_line(123456.0), " TIME = ********");
  EXPECT_EQ(time_line(std::numeric_limits<double>::infinity()), " TIME = Infinity");
  EXPECT_EQ(time_line(-0.0).size(), 16u);
}

}  // namespace
}  // namespace varscreen

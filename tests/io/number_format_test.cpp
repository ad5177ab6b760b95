#include "io/number_format.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

namespace varscreen {
namespace {

struct FixedRow {
  std::uint64_t bits;  // the value, as its IEEE bit pattern
  int width;
  int decimals;
  const char* expected;
  const char* what;
};

// Inputs given as decimals are the nearest doubles to them; the comments
// say on which side of the decimal the double lies where that decides the
// result, and every other row has a margin of many units in the last place.
constexpr FixedRow kFixedRows[] = {
    // The TOPRI field, width 10 with 6 decimals.
    {0x400921FB4D12D84A, 10, 6, "  3.141593", "3.1415926"},
    {0x3FE0000000000000, 10, 6, "  0.500000", "0.5"},
    {0xBFD0000000000000, 10, 6, " -0.250000", "-0.25"},
    {0x0000000000000000, 10, 6, "  0.000000", "0.0"},
    {0x8000000000000000, 10, 6, " -0.000000", "negative zero keeps its sign"},
    {0xBE7AD7F29ABCAF48, 10, 6, " -0.000000", "-0.0000001 rounds to zero, keeps its sign"},
    {0x0000000000000001, 10, 6, "  0.000000", "smallest subnormal"},
    {0x8000000000000001, 10, 6, " -0.000000", "smallest negative subnormal"},
    {0x3F80000000000000, 10, 6, "  0.007812", "0.0078125 = 2^-7, exact tie, even digit 2 kept"},
    {0x3F98000000000000, 10, 6, "  0.023438", "0.0234375 = 3 * 2^-7, exact tie, odd digit 7 goes up"},
    {0x408F3FFFFFAF7828, 10, 6, "999.999999", "999.9999994 fills the field"},
    {0x408F3FFFFFCA501B, 10, 6, "**********", "999.9999996 rounds to 1000.000000"},
    {0xC058FFFFFD7BC141, 10, 6, "-99.999999", "-99.9999994 fills the field"},
    {0xC058FFFFFE5280D6, 10, 6, "**********", "-99.9999996 rounds to -100.000000"},
    {0x7FF8000000000000, 10, 6, "       NaN", "NaN"},
    {0xFFF8000000000000, 10, 6, "       NaN", "NaN with the sign bit: no sign shown"},
    {0x7FF0000000000000, 10, 6, "  Infinity", "+inf"},
    {0xFFF0000000000000, 10, 6, " -Infinity", "-inf"},

    // The time field, width 8 with 2 decimals.
    {0x0000000000000000, 8, 2, "    0.00", "0.0"},
    {0x3FC0000000000000, 8, 2, "    0.12", "0.125, exact tie, even digit 2 kept"},
    {0x3FD8000000000000, 8, 2, "    0.38", "0.375, exact tie, odd digit 7 goes up"},
    {0x4028B0A3D70A3D71, 8, 2, "   12.35", "12.345: the double lies above 12.345"},
    {0x40F869FFE76C8B44, 8, 2, "99999.99", "99999.994 fills the field"},
    {0x40F869FFEF9DB22D, 8, 2, "********", "99999.996 rounds to 100000.00"},
    {0xC0C387FF3B645A1D, 8, 2, "-9999.99", "-9999.994 fills the field"},
    {0xC0C387FF7CED9168, 8, 2, "********", "-9999.996 rounds to -10000.00"},
    {0xBF70624DD2F1A9FC, 8, 2, "   -0.00", "-0.004 rounds to zero, keeps its sign"},
    {0x7FF8000000000000, 8, 2, "     NaN", "NaN"},
    {0x7FF0000000000000, 8, 2, "Infinity", "+inf"},
    {0xFFF0000000000000, 8, 2, "    -Inf", "-inf: -Infinity needs more than 8"},

    // Special values at the widths where their text changes.
    {0xFFF0000000000000, 9, 2, "-Infinity", "-inf, width 9"},
    {0x7FF0000000000000, 7, 2, "    Inf", "+inf, width 7"},
    {0xFFF0000000000000, 4, 1, "-Inf", "-inf, width 4"},
    {0xFFF0000000000000, 3, 1, "***", "-inf, width 3"},
    {0x7FF0000000000000, 3, 1, "Inf", "+inf, width 3"},
    {0x7FF8000000000000, 3, 1, "NaN", "NaN, width 3"},
    {0x7FF8000000000000, 2, 0, "**", "NaN, width 2"},
    {0x7FF0000000000000, 1, 0, "*", "+inf, width 1"},

    // The leading 0 only where the field has a character to spare.
    {0x3FE0000000000000, 10, 8, "0.50000000", "0.5, room for the 0"},
    {0x3FE0000000000000, 9, 8, ".50000000", "0.5, no room for the 0"},
    {0xBFE0000000000000, 10, 8, "-.50000000", "-0.5, no room for the 0"},
    {0xBFE0000000000000, 9, 8, "*********", "-0.5, no room for sign and point"},
    {0x3FE0000000000000, 8, 8, "********", "0.5, no room for the point"},

    // No decimals: the point stays, ties go to even.
    {0x3FD3333333333333, 3, 0, " 0.", "0.3"},
    {0x3FD3333333333333, 1, 0, ".", "0.3, no room for the 0"},
    {0xBFD3333333333333, 2, 0, "-.", "-0.3"},
    {0x3FE0000000000000, 4, 0, "  0.", "0.5, tie to even 0"},
    {0x3FF8000000000000, 4, 0, "  2.", "1.5, tie to even 2"},
    {0x4004000000000000, 4, 0, "  2.", "2.5, tie to even 2"},
    {0x400C000000000000, 4, 0, "  4.", "3.5, tie to even 4"},
    {0x4059000000000000, 3, 0, "***", "100.0 needs 4"},
    {0xC059000000000000, 5, 0, "-100.", "-100.0 fills 5"},

    // Where the value times 10^d, rounded, stops fitting in 64 bits, and
    // where d passes 19: the digits are the same on both sides.
    {0x3FEFFFFF29406B2A, 10, 6, "  1.000000", "0.9999996 carries into the integer digit"},
    {0x42B0000000000000, 21, 6, "17592186044416.000000", "2^44: times 10^6 below 2^64"},
    {0x42C0000000000000, 21, 6, "35184372088832.000000", "2^45: times 10^6 above 2^64"},
    {0x3FE0000000000000, 21, 19, "0.5000000000000000000", "0.5 to 19 decimals"},
    {0x3FE0000000000000, 22, 20, "0.50000000000000000000", "0.5 to 20 decimals"},
    {0x0000000000000001, 21, 19, "0.0000000000000000000", "smallest subnormal to 19 decimals"},
    // 2^-20 = 0.00000095367431640625 exactly.
    {0x3EB0000000000000, 21, 19, "0.0000009536743164062", "2^-20, exact tie, even digit 2 kept"},
    {0x3EB0000000000000, 20, 18, "0.000000953674316406", "2^-20, ...406|25 below the half"},
    {0x3EB0000000000000, 19, 17, "0.00000095367431641", "2^-20, ...640|625 above the half"},

    // Huge magnitudes in narrow fields.
    {0x7FEFFFFFFFFFFFFF, 10, 6, "**********", "largest double"},
    {0xFFEFFFFFFFFFFFFF, 8, 2, "********", "most negative double"},
};

TEST(FormatFixed, RendersEveryRowOfTheTable) {
  for (const FixedRow& row : kFixedRows) {
    SCOPED_TRACE(row.what);
    const double value = std::bit_cast<double>(row.bits);
    const std::string field = format_fixed(value, row.width, row.decimals);
    EXPECT_EQ(field, row.expected) << "width " << row.width << ", decimals " << row.decimals;
    EXPECT_EQ(field.size(), static_cast<std::size_t>(row.width));
  }
}

// 2^1023 and the largest double, in full: every one of their integer digits
// is exact, worked out in integer arithmetic.
constexpr const char* kTwoTo1023 =
    "89884656743115795386465259539451236680898848947115328636715040578866337902750481566354238661203768010560"
    "056"
    "93993569667882939488440720831124642371531973706218888394671243274263815110980062304705972654147604250288"
    "441"
    "9075341171231440736956555270413618581675255342293149119973622969239858152417678164812112068608";
constexpr const char* kLargestDouble =
    "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955863276687817154"
    "045"
    "89535143824642343213268894641827684675467035375169860499105765512820762454900903893289440758685084551339"
    "423"
    "04583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368";

TEST(FormatFixed, KeepsEveryIntegerDigitOfHugeValues) {
  ASSERT_EQ(std::string(kTwoTo1023).size(), 308u);
  ASSERT_EQ(std::string(kLargestDouble).size(), 309u);

  const double two_to_1023 = std::bit_cast<double>(std::uint64_t{0x7FE0000000000000});
  EXPECT_EQ(format_fixed(two_to_1023, 320, 1), std::string(10, ' ') + kTwoTo1023 + ".0");
  EXPECT_EQ(format_fixed(-two_to_1023, 311, 1), std::string("-") + kTwoTo1023 + ".0");
  EXPECT_EQ(format_fixed(-two_to_1023, 310, 1), std::string(310, '*'));

  const double largest = std::numeric_limits<double>::max();
  EXPECT_EQ(format_fixed(largest, 316, 6), std::string(kLargestDouble) + ".000000");
  EXPECT_EQ(format_fixed(largest, 315, 6), std::string(315, '*'));
  EXPECT_EQ(format_fixed(-largest, 311, 0), std::string("-") + kLargestDouble + ".");
}

TEST(FormatFixed, ManyDecimalsOfAnExactBinaryFraction) {
  // 2^-30 = 9.31322574615478515625e-10 exactly: 30 decimals, the last one 5.
  const double tiny = std::bit_cast<double>(std::uint64_t{0x3E10000000000000});
  EXPECT_EQ(format_fixed(tiny, 34, 30), "  0.000000000931322574615478515625");
  EXPECT_EQ(format_fixed(tiny, 40, 36), "  0.000000000931322574615478515625000000");
  // To 29 decimals the last 5 is an exact tie after the even digit 2.
  EXPECT_EQ(format_fixed(tiny, 31, 29), "0.00000000093132257461547851562");
  // To 28 decimals ...5156|25 is below the half: down.
  EXPECT_EQ(format_fixed(-tiny, 31, 28), "-0.0000000009313225746154785156");
  // To 27 decimals ...515|625 is above the half: up.
  EXPECT_EQ(format_fixed(tiny, 29, 27), "0.000000000931322574615478516");
}

struct IntegerRow {
  std::int64_t value;
  int width;
  const char* expected;
};

constexpr IntegerRow kIntegerRows[] = {
    {1, 5, "    1"},
    {7, 5, "    7"},
    {20, 5, "   20"},
    {0, 5, "    0"},
    {99999, 5, "99999"},
    {100000, 5, "*****"},
    {-1, 5, "   -1"},
    {-9999, 5, "-9999"},
    {-10000, 5, "*****"},
    {-1, 1, "*"},
    {9, 1, "9"},
    {std::numeric_limits<std::int64_t>::min(), 20, "-9223372036854775808"},
    {std::numeric_limits<std::int64_t>::min(), 19, "*******************"},
    {std::numeric_limits<std::int64_t>::max(), 21, "  9223372036854775807"},
};

TEST(FormatInteger, RendersEveryRowOfTheTable) {
  for (const IntegerRow& row : kIntegerRows) {
    EXPECT_EQ(format_integer(row.value, row.width), row.expected)
        << "value " << row.value << ", width " << row.width;
  }
}

}  // namespace
}  // namespace varscreen

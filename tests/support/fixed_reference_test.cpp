// The plain reference rendering of the number fields (shared with the format
// fuzz target): first checked on its own against values worked out by hand
// from exact binary expansions, then compared with the program's rendering
// on many doubles, exact decimal ties among them.

#include "support/fixed_reference.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "io/number_format.hpp"

namespace varscreen::fixed_reference {
namespace {

double from_bits(std::uint64_t bits) {
  return std::bit_cast<double>(bits);
}

struct ExactRow {
  std::uint64_t bits;
  const char* digits;
  int scale;
};

// N and scale with |value| = N / 10^scale, from m * 2^e worked out in exact
// integer arithmetic.
const ExactRow kExactRows[] = {
    {0x0000000000000000, "0", 1074},
    {0x3FF0000000000000, "1", 0},                        // 2^52 * 2^-52 = 2^52 * 5^52 / 10^52
    {0x3FC0000000000000, "125", 3},                      // 0.125 = 2^-3; one mantissa bit set
    {0x4330000000000001, "4503599627370497", 0},         // 2^52 + 1, the first odd integer above 2^52
    {0x44B52D02C7E14AF6, "99999999999999991611392", 0},  // the double nearest 1e23 (a tie, kept even)
    {0x3FB999999999999A, "1000000000000000055511151231257827021181583404541015625", 55},  // 0.1
    {0x7FEFFFFFFFFFFFFF,
     "1797693134862315708145274237317043567980705675258449965989174768031572607800285387605895586327668781715"
     "4"
     "0458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455"
     "1"
     "33942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368",
     0},  // (2^53 - 1) * 2^971
};

TEST(FixedReference, ExpandsDoublesToTheirExactDecimalValue) {
  for (const ExactRow& row : kExactRows) {
    SCOPED_TRACE(row.bits);
    const ExactDecimal exact = exact_decimal(from_bits(row.bits));
    // The rows are written without the trailing zeros the expansion keeps.
    std::string digits = exact.digits;
    int scale = exact.scale;
    while (scale > 0 && digits.size() > 1 && digits.back() == '0') {
      digits.pop_back();
      --scale;
    }
    EXPECT_EQ(digits, row.digits);
    EXPECT_EQ(scale, row.scale);
  }
  // 2^-1074 = 5^1074 / 10^1074; 5^1074 has 751 digits (1074 log10 5 = 750.69)
  // and ends in 265625 (5^1074 mod 10^6, in exact integer arithmetic).
  const ExactDecimal smallest = exact_decimal(from_bits(0x0000000000000001));
  EXPECT_EQ(smallest.scale, 1074);
  EXPECT_EQ(smallest.digits.size(), 751u);
  EXPECT_EQ(smallest.digits.substr(0, 20), "49406564584124654417");
  EXPECT_EQ(smallest.digits.substr(745), "265625");
}

struct FieldRow {
  std::uint64_t bits;
  int width;
  int decimals;
  const char* field;
};

// Each expected field is read off the exact value shown beside it.
const FieldRow kFieldRows[] = {
    {0x3FC0000000000000, 8, 2, "    0.12"},     // 0.125: a tie, 2 is even
    {0x3FD8000000000000, 8, 2, "    0.38"},     // 0.375: a tie, 7 is odd
    {0x3F80000000000000, 10, 6, "  0.007812"},  // 0.0078125: a tie, 2 is even
    {0x0000000000000001, 10, 6, "  0.000000"},  // 2^-1074
    {0x8000000000000001, 10, 6, " -0.000000"},  // -2^-1074 keeps its sign
    {0x8000000000000000, 10, 6, " -0.000000"},  // -0.0
    {0x0000000000000000, 8, 2, "    0.00"},
    {0x3FE0000000000000, 10, 6, "  0.500000"},
    {0xBFD0000000000000, 10, 6, " -0.250000"},
    {0x44B52D02C7E14AF6, 40, 0, "                99999999999999991611392."},  // 1e23
    {0x3FB999999999999A, 22, 20, "0.10000000000000000555"},                   // 0.1000000000000000055511...
    {0x4028B0A3D70A3D71, 8, 2, "   12.35"},                                   // 12.345000000000000639...
    {0x3FC3333333333333, 3, 1, "0.1"},                                        // 0.149999999999999994448...
    {0x3FEE666666666666, 3, 1, "0.9"},                                        // 0.949999999999999955591...
    {0x408F3FFFFFAF7828, 10, 6, "999.999999"},                                // 999.99999939999997877...
    {0x408F3FFFFFCA501B, 10, 6, "**********"},  // 999.99999960000002374... rounds to 1000.000000
    {0xC058FFFFFE5280D6, 10, 6, "**********"},  // -99.999999599999995325... rounds to -100.000000
    {0x40F869FFE76C8B44, 8, 2, "99999.99"},     // 99999.994000000006053...
    {0x40F869FFEF9DB22D, 8, 2, "********"},     // 99999.995999999999185...
    {0x3FEFFFFFCA501ACB, 10, 6, "  1.000000"},  // 0.99999990000000005263...: the carry makes an integer digit
    {0x4023000000000000, 3, 0, "10."},          // 9.5: a tie, 9 is odd
    {0x4058E00000000000, 3, 0, "***"},          // 99.5 rounds to 100
    {0x4004000000000000, 2, 0, "2."},           // 2.5: a tie, 2 is even
    {0x3FF8000000000000, 2, 0, "2."},           // 1.5: a tie, 1 is odd
    {0x3FE0000000000000, 2, 0, "0."},           // 0.5 rounds to 0; room for the leading 0
    {0x3FE0000000000000, 1, 0, "."},            // no room for it
    {0xBFE0000000000000, 2, 0, "-."},           // -0.5: the sign takes the spare column
    {0x432FFFFFFFFFFFFF, 17, 0, "4503599627370496."},  // 2^52 - 0.5: a tie, ...495 is odd
    {0x7FEFFFFFFFFFFFFF, 40, 0, "****************************************"},
    {0x3FF0000000000000, 1, 0, "*"},  // "1." needs two columns
    {0x7FF8000000000000, 10, 6, "       NaN"},
    {0xFFF8000000000000, 8, 2, "     NaN"},  // the sign of a NaN is never shown
    {0x7FF0000000000001, 3, 0, "NaN"},       // a signalling NaN is a NaN too
    {0x7FF0000000000000, 10, 6, "  Infinity"},
    {0x7FF0000000000000, 8, 2, "Infinity"},
    {0x7FF0000000000000, 7, 2, "    Inf"},
    {0x7FF0000000000000, 3, 0, "Inf"},
    {0xFFF0000000000000, 10, 6, " -Infinity"},
    {0xFFF0000000000000, 9, 0, "-Infinity"},
    {0xFFF0000000000000, 8, 2, "    -Inf"},
    {0xFFF0000000000000, 4, 0, "-Inf"},
    {0xFFF0000000000000, 3, 0, "***"},
    {0x7FF8000000000000, 2, 0, "**"},
    {0x7FF0000000000000, 1, 0, "*"},
};

TEST(FixedReference, LaysOutFieldsWorkedOutByHand) {
  for (const FieldRow& row : kFieldRows) {
    SCOPED_TRACE(::testing::Message()
                 << std::hex << row.bits << std::dec << " w=" << row.width << " d=" << row.decimals);
    EXPECT_EQ(fixed_field(from_bits(row.bits), row.width, row.decimals), row.field);
  }
}

TEST(FixedReference, IntegerFieldsWorkedOutByHand) {
  struct Row {
    std::int64_t value;
    int width;
    const char* field;
  };
  const Row rows[] = {
      {0, 5, "    0"},
      {7, 5, "    7"},
      {99999, 5, "99999"},
      {100000, 5, "*****"},
      {-9999, 5, "-9999"},
      {-10000, 5, "*****"},
      {-1, 1, "*"},
      {std::numeric_limits<std::int64_t>::min(), 20, "-9223372036854775808"},
      {std::numeric_limits<std::int64_t>::max(), 19, "9223372036854775807"},
  };
  for (const Row& row : rows) EXPECT_EQ(integer_field(row.value, row.width), row.field) << row.value;
}

// Reports the first disagreement only, so that a fault does not flood the
// log with a hundred thousand lines.
bool same_field(double value, int width, int decimals) {
  const std::string expected = fixed_field(value, width, decimals);
  const std::string actual = format_fixed(value, width, decimals);
  EXPECT_EQ(actual, expected) << "bits " << std::hex << std::bit_cast<std::uint64_t>(value) << std::dec
                              << " width " << width << " decimals " << decimals;
  return actual == expected;
}

TEST(FixedReference, ProgramRenderingAgreesOnTheHandRows) {
  for (const FieldRow& row : kFieldRows) same_field(from_bits(row.bits), row.width, row.decimals);
}

TEST(FixedReference, ProgramRenderingAgreesOnRandomBitPatterns) {
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 100000; ++i) {
    const int width = 1 + static_cast<int>(random() % 40);
    const int decimals = static_cast<int>(random() % static_cast<std::uint64_t>(width + 1));
    if (!same_field(from_bits(random()), width, decimals)) break;
  }
}

// Magnitudes from about 1e-18 to 1e18, where the fields hold digits rather
// than only zeros or asterisks.
TEST(FixedReference, ProgramRenderingAgreesOnValuesThatFitTheFields) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t mantissa = random() & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t exponent = 1023 - 60 + random() % 121;
    const std::uint64_t sign = random() % 2;
    const int width = 1 + static_cast<int>(random() % 40);
    const int decimals = static_cast<int>(random() % static_cast<std::uint64_t>(width + 1));
    if (!same_field(from_bits(sign << 63 | exponent << 52 | mantissa), width, decimals)) break;
  }
}

// k / 2^n with k odd has exactly n decimals, the last a 5: rounded to n - 1
// decimals it is an exact tie, and one bit more or less is not.
TEST(FixedReference, ProgramRenderingAgreesOnExactTies) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 100000; ++i) {
    const int n = 1 + static_cast<int>(random() % 39);
    const int bits = 1 + static_cast<int>(random() % 40);
    const std::uint64_t k = (random() & ((std::uint64_t{1} << bits) - 1)) | 1;
    double value = static_cast<double>(k);   // exact: k < 2^53
    for (int j = 0; j < n; ++j) value /= 2;  // exact: no subnormal is reached
    if (random() % 2 == 1) value = -value;
    const int decimals = n - 1;
    const int width = std::min(40, decimals + 2 + static_cast<int>(random() % 16));
    if (!same_field(value, width, decimals) || !same_field(std::nextafter(value, 0.0), width, decimals) ||
        !same_field(std::nextafter(value, value * 2), width, decimals)) {
      break;
    }
  }
}

TEST(FixedReference, ProgramIntegerFieldAgrees) {
  const std::int64_t edges[] = {0,      1,     -1,     9,         -9,        99999,
                                100000, -9999, -10000, INT64_MAX, INT64_MIN, INT64_MIN + 1};
  for (const std::int64_t value : edges) {
    for (int width = 1; width <= 25; ++width) {
      ASSERT_EQ(format_integer(value, width), integer_field(value, width)) << value << " width " << width;
    }
  }
  std::mt19937_64 random(3);
  for (int i = 0; i < 100000; ++i) {
    // Magnitudes of every length: shift a random word right by 0..63.
    const auto value = static_cast<std::int64_t>(random() >> (random() % 64));
    const std::int64_t signed_value = random() % 2 == 1 ? -value : value;
    const int width = 1 + static_cast<int>(random() % 22);
    ASSERT_EQ(format_integer(signed_value, width), integer_field(signed_value, width))
        << signed_value << " width " << width;
  }
}

}  // namespace
}  // namespace varscreen::fixed_reference

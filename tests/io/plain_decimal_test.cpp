#include "io/plain_decimal.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "io/byte_source.hpp"
#include "io/list_items.hpp"
#include "support/reader_paths.hpp"

namespace varscreen {
namespace {

std::uint64_t bits(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

// Whether the plain-decimal path must take a token whole, must leave it to
// the scanner, or may do either (where only the conversion's range report
// decides, at the edges of the range).
enum class Path { Taken, Declined, Either };

struct TokenCase {
  std::string token;
  Path path;
  std::optional<std::uint64_t> expected;  // the value's bits, worked out by hand
};

// The tokens where a conversion can go wrong: ties, digits beyond a
// double's precision, leading zeros, signs, the ends of the range, and the
// forms that only the scanner may read.
const std::vector<TokenCase>& token_cases() {
  static const std::vector<TokenCase> cases = {
      // 2^53 + 1 and 2^53 + 3 lie halfway between doubles: ties to even.
      {"9007199254740993", Path::Taken, 0x4340000000000000},
      {"9007199254740995", Path::Taken, 0x4340000000000002},
      // Just above the first midpoint, 35 digits in all: rounds up.
      {"9007199254740993.0000000000000000001", Path::Taken, 0x4340000000000001},
      // 10^23 is exactly halfway between two doubles; the even one wins.
      {"1e23", Path::Taken, 0x44B52D02C7E14AF6},
      {"100000000000000000000000", Path::Taken, 0x44B52D02C7E14AF6},
      {"0.1", Path::Taken, 0x3FB999999999999A},
      {"-1.5", Path::Taken, 0xBFF8000000000000},
      {"+1.5", Path::Taken, 0x3FF8000000000000},
      {"000000000000000000000000001.5", Path::Taken, 0x3FF8000000000000},
      {"0.000000000000000000000000000000012", Path::Taken, std::nullopt},
      {"-0", Path::Taken, 0x8000000000000000},
      {"+0", Path::Taken, 0x0000000000000000},
      {"-0.0e5", Path::Taken, 0x8000000000000000},
      {"0e999999999", Path::Taken, 0x0000000000000000},
      {"5.", Path::Taken, 0x4014000000000000},
      {".5", Path::Taken, 0x3FE0000000000000},
      {"-.5", Path::Taken, 0xBFE0000000000000},
      {"5.e3", Path::Taken, 0x40B3880000000000},
      {"5E+03", Path::Taken, 0x40B3880000000000},
      {"0.12345678901234567", Path::Taken, std::nullopt},
      {"-1.2345678901234567e-05", Path::Taken, std::nullopt},
      {"9.8765432109876543e+300", Path::Taken, std::nullopt},
      // The largest double, a value that rounds down to it, and one past
      // the midpoint above it, which is infinite.
      {"1.7976931348623157e308", Path::Taken, 0x7FEFFFFFFFFFFFFF},
      {"1.7976931348623158e308", Path::Taken, 0x7FEFFFFFFFFFFFFF},
      {"1.7976931348623159e308", Path::Declined, 0x7FF0000000000000},
      {"-1e400", Path::Declined, 0xFFF0000000000000},
      // The smallest normal and subnormal doubles; half the smallest
      // subnormal is 2.4703282292062327208...e-324.
      {"2.2250738585072014e-308", Path::Taken, 0x0010000000000000},
      {"4.9406564584124654e-324", Path::Either, 0x0000000000000001},
      {"2.4703282292062328e-324", Path::Either, 0x0000000000000001},
      {"2.4703282292062327e-324", Path::Declined, 0x0000000000000000},
      {"-1e-400", Path::Declined, 0x8000000000000000},
      // Longer than the path takes: the scanner reads them.
      {"1.2345678901234567890123456789012345678901", Path::Declined, std::nullopt},
      {"-000000000000000000000000000000000000001.5", Path::Declined, 0xBFF8000000000000},
      // Forms of the scanner alone, valid or refused.
      {"1.5d3", Path::Declined, 0x4097700000000000},
      {"1.5Q3", Path::Declined, 0x4097700000000000},
      {"1.5+3", Path::Declined, 0x4097700000000000},
      {"3*1.5", Path::Declined, std::nullopt},
      {"inf", Path::Declined, 0x7FF0000000000000},
      {"-nan", Path::Declined, 0xFFF8000000000000},
      {"0x10", Path::Declined, std::nullopt},
      {".", Path::Declined, std::nullopt},
      {"1e", Path::Declined, std::nullopt},
      {"1e+", Path::Declined, std::nullopt},
      {"1.2.3", Path::Declined, std::nullopt},
      {"++1", Path::Declined, std::nullopt},
      {"+-1", Path::Declined, std::nullopt},
      {"-", Path::Declined, std::nullopt},
      {"1x", Path::Declined, std::nullopt},
  };
  return cases;
}

// A token is taken when the number the path finds ends where the token
// does (the caller then sees the separator).
TEST(PlainDecimal, TakesPlainNumbersWithTheScannersBits) {
  for (const TokenCase& c : token_cases()) {
    SCOPED_TRACE("token '" + c.token + "'");
    const std::string text = c.token + " ";
    double value = -7.0;
    const char* const end = read_plain_decimal(text.data(), text.data() + text.size(), value);
    const bool taken = end == text.data() + c.token.size();
    if (c.path != Path::Either) {
      EXPECT_EQ(taken, c.path == Path::Taken);
    }

    const ParsedItem<double> scanned = parse_real_item(c.token, false);
    if (taken) {
      ASSERT_EQ(scanned.status, ItemStatus::Value);
      EXPECT_EQ(scanned.repeat, 1);
      EXPECT_EQ(bits(value), bits(scanned.value));
    }
    if (c.expected) {
      ASSERT_EQ(scanned.status, ItemStatus::Value);
      EXPECT_EQ(bits(scanned.value), *c.expected);
      if (taken) {
        EXPECT_EQ(bits(value), *c.expected);
      }
    }
  }
}

// Nothing past `limit` is looked at: a number cut there ends there, and
// the caller, seeing no separator, leaves the token to the scanner.
TEST(PlainDecimal, StopsAtTheLimit) {
  const std::string text = "12345.678 ";
  for (std::size_t limit = 0; limit <= 9; ++limit) {
    double value = 0.0;
    const char* const end = read_plain_decimal(text.data(), text.data() + limit, value);
    if (end != nullptr) {
      EXPECT_LE(end, text.data() + limit);
    }
  }
}

// The faster paths, in chunks of every small size and in one, against the
// scanner alone.
TEST(PlainDecimal, ReaderGivesTheScannersValuesAtEveryChunkSize) {
  // The valid tokens of the table, after every kind of separator.
  const char* const separators[] = {" ", ",", "\t", "\r\n", " , ", "\n\n", ";", "\r"};
  std::string items;
  int count = 0;
  for (const TokenCase& c : token_cases()) {
    if (parse_real_item(c.token, false).status != ItemStatus::Value) continue;
    items += c.token + separators[count % 8];
    count += c.token.find('*') == std::string::npos ? 1 : 3;
  }
  testing::expect_same_reading(std::to_string(count) + " 1 1\n" + items + "\n");
  // One value per object, and 3 variables per object.
  testing::expect_same_reading(std::to_string((count + 2) / 3) + " 3 1\n" + items + "\n");
}

TEST(PlainDecimal, ReaderGivesTheScannersDiagnostics) {
  const std::vector<std::string> texts = {
      "2 1 1\n1.5 1.5x\n",        // bad character after a plain number
      "2 1 1\n1.5 1e\n",          // exponent letter without digits
      "2 1 1\n1.5 1e",            // ... at the end of the file
      "2 1 1\n1.5 -",             // a sign at the end of the file
      "2 1 1\n1.5 .\n",           // no digits
      "3 1 1\n1.5\n\n2.5 0*1\n",  // a zero repeat count after plain numbers
      "3 1 1\n1.5 2.5\n",         // the file ends before the last item
      "2 1 1\n1.5 1.2.3 4\n",     // a second point
      "1 2 1\n1.5/\n",            // a slash ends the statement early
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    testing::expect_same_reading(text);
  }
}

// Random numbers in the forms the path takes and in the neighbouring ones
// it leaves alone: long and short digit strings, leading zeros, points,
// exponents, signs.
TEST(PlainDecimal, RandomNumbersReadTheSameBothWays) {
  std::mt19937_64 random(20261216);
  auto digits = [&](int count) {
    std::string text;
    for (int k = 0; k < count; ++k) text += static_cast<char>('0' + random() % 10);
    return text;
  };
  const char* const signs[] = {"", "", "-", "+"};
  const char* const letters[] = {"e", "E", "e", "E", "d", ""};
  const char* const exponent_signs[] = {"", "-", "+"};
  std::string items;
  const int count = 20000;
  for (int k = 0; k < count; ++k) {
    std::string token = signs[random() % 4];
    if (random() % 4 == 0) token += std::string(random() % 5, '0');
    token += digits(static_cast<int>(random() % 21));
    if (random() % 3 != 0) {
      token += '.';
      token += digits(static_cast<int>(random() % 23));
    }
    if (token.find_first_of("0123456789") == std::string::npos) token += "7";
    if (random() % 3 == 0) {
      const std::string letter = letters[random() % 6];
      token += letter;
      token += letter.empty() ? (random() % 2 ? "-" : "+") : exponent_signs[random() % 3];
      token += digits(1 + static_cast<int>(random() % 3));
    }
    items += token + (k % 20 == 19 ? "\n" : " ");

    const ParsedItem<double> scanned = parse_real_item(token, false);
    double value = 0.0;
    const std::string text = token + ",";
    if (read_plain_decimal(text.data(), text.data() + text.size(), value) == text.data() + token.size()) {
      ASSERT_EQ(scanned.status, ItemStatus::Value) << token;
      ASSERT_EQ(bits(value), bits(scanned.value)) << token;
    }
  }
  const std::string text = std::to_string(count / 20) + " 20 1\n" + items;
  EXPECT_EQ(testing::expect_same_reading(text, {ByteSource::kChunkSize, 7}).error, "");
}

}  // namespace
}  // namespace varscreen

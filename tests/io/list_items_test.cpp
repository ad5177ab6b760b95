/*
 * Tests how the characters of one list input item become a status, a repeat count and an integer
 * or a double. Each item comes with a flag for what ended it, since an unfinished item is bad
 * before a separator but an end of file when the input stops there. Tables of items go through the
 * whole-item functions first. The same kinds of item then go through the scanners, by begin, one
 * take per run and finish, and must give the same result wherever the cuts fall.
 */
#include "io/list_items.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace varscreen {
namespace {

constexpr bool kSep = false;    // the item was ended by a separator
constexpr bool kEofEnd = true;  // the item was ended by the end of the file

struct IntegerRow {
  // A std::string and not a C string, because the last integer row holds a NUL byte, which must be
  // read as a bad character and not as the end of the item.
  std::string chars;
  bool ended_by_eof;
  ItemStatus status;
  std::int64_t repeat;
  std::int32_t value;
};

TEST(IntegerItem, FormsRangesAndRepeats) {
  // The limits are tested on both sides: 2147483647 passes and 2147483648 overflows, while with a
  // minus sign 2147483648 still fits. Leading zeros do not count towards the range. Repeat counts
  // pass up to 200000000. In 2*+7 the digits before the asterisk are the count and +7 is the
  // value. The lowest value is written -2147483647 - 1 because 2147483648 by itself does not fit
  // an int.
  const std::vector<IntegerRow> rows = {
      {"0", kSep, ItemStatus::Value, 1, 0},
      {"+5", kSep, ItemStatus::Value, 1, 5},
      {"-17", kEofEnd, ItemStatus::Value, 1, -17},
      {"2147483647", kSep, ItemStatus::Value, 1, 2147483647},
      {"-2147483648", kSep, ItemStatus::Value, 1, -2147483647 - 1},
      {"0000000000000000000002147483647", kSep, ItemStatus::Value, 1, 2147483647},
      {"-000000000000000000000000000000", kSep, ItemStatus::Value, 1, 0},
      {"2147483648", kSep, ItemStatus::IntegerOverflow, 1, 0},
      {"-2147483649", kSep, ItemStatus::IntegerOverflow, 1, 0},
      {"99999999999999999999999", kSep, ItemStatus::IntegerOverflow, 1, 0},
      {"4.0", kSep, ItemStatus::Bad, 1, 0},
      {"1e5", kSep, ItemStatus::Bad, 1, 0},
      {"12a", kEofEnd, ItemStatus::Bad, 1, 0},
      {"99999999999x", kSep, ItemStatus::Bad, 1, 0},  // the form is judged before the range
      {"+x", kSep, ItemStatus::Bad, 1, 0},
      {"--1", kSep, ItemStatus::Bad, 1, 0},
      {"-", kSep, ItemStatus::Bad, 1, 0},
      {"-", kEofEnd, ItemStatus::EndOfFile, 1, 0},
      {"*5", kSep, ItemStatus::Bad, 1, 0},
      {"+2*3", kSep, ItemStatus::Bad, 1, 0},
      {"2**3", kSep, ItemStatus::Bad, 1, 0},
      {"2*4", kSep, ItemStatus::Value, 2, 4},
      {"2*+7", kSep, ItemStatus::Value, 2, 7},
      {"0003*-1", kSep, ItemStatus::Value, 3, -1},
      {"200000000*1", kSep, ItemStatus::Value, 200000000, 1},
      {"3*", kSep, ItemStatus::Null, 3, 0},
      {"3*", kEofEnd, ItemStatus::EndOfFile, 3, 0},
      {"3*-", kEofEnd, ItemStatus::EndOfFile, 3, 0},
      {"3*-", kSep, ItemStatus::Bad, 3, 0},
      {"0*5", kSep, ItemStatus::ZeroRepeat, 0, 0},
      {"000*", kEofEnd, ItemStatus::ZeroRepeat, 0, 0},
      {"0*x", kSep, ItemStatus::ZeroRepeat, 0, 0},  // the count is judged at the asterisk
      {"200000001*1", kSep, ItemStatus::RepeatOverflow, 0, 0},
      {"99999999999999999999999*x", kSep, ItemStatus::RepeatOverflow, 0, 0},
      {"2*2147483648", kSep, ItemStatus::IntegerOverflow, 2, 0},
      {"2*4.0", kSep, ItemStatus::Bad, 2, 0},
      {std::string("1\0", 2), kSep, ItemStatus::Bad, 1, 0},
  };
  for (const IntegerRow& row : rows) {
    SCOPED_TRACE("item '" + row.chars + (row.ended_by_eof ? "' at end of file" : "'"));
    const ParsedItem<std::int32_t> item = parse_integer_item(row.chars, row.ended_by_eof);
    EXPECT_EQ(item.status, row.status);
    // A null item has a count but no value, and for a failed item the status alone is compared, so
    // the numbers in those rows are not checked.
    if (row.status == ItemStatus::Value || row.status == ItemStatus::Null) {
      EXPECT_EQ(item.repeat, row.repeat);
    }
    if (row.status == ItemStatus::Value) {
      EXPECT_EQ(item.value, row.value);
    }
  }
}

std::string cat(std::initializer_list<std::string_view> parts) {
  // The views may point into temporary strings of the call, such as the result of pow5_digits.
  // Those live until the full expression ends, so the characters must be copied here and no view
  // kept.
  std::string text;
  for (const std::string_view part : parts) text.append(part);
  return text;
}

// Decimal digits of 5^n, by repeated exact multiplication.
std::string pow5_digits(int n) {
  // The lowest digit comes first, so a carry moves towards the end and a new digit is a push_back.
  // For n = 3 the vector goes from 1 to 5, then 5 2, then 5 2 1, which is read backwards as 125.
  // For n = 0 the result is 1.
  std::vector<int> little_endian = {1};
  for (int step = 0; step < n; ++step) {
    int carry = 0;
    for (int& digit : little_endian) {
      // At most 9 x 5 + 4 = 49, so the carry never exceeds 4.
      const int product = digit * 5 + carry;
      digit = product % 10;
      carry = product / 10;
    }
    while (carry > 0) {
      little_endian.push_back(carry % 10);
      carry /= 10;
    }
  }
  std::string text;
  for (auto it = little_endian.rbegin(); it != little_endian.rend(); ++it)
    text.push_back(static_cast<char>('0' + *it));
  return text;
}

// 2^-n written exactly: 5^n x 10^-n.
std::string pow2_negative(int n) {
  // For n = 2 this gives 25e-2, which is 0.25. The text is exact for any n, so the tests can hit a
  // midpoint between two doubles without rounding of their own.
  return cat({pow5_digits(n), "e-", std::to_string(n)});
}

struct RealRow {
  std::string chars;
  bool ended_by_eof;
  ItemStatus status;
  std::int64_t repeat;
  // The expected double as its IEEE 754 bits, which tell -0 from 0 and one NaN from another.
  std::uint64_t bits;
};

// The exponent bits all set with a zero fraction mean infinity; the top bit is the sign.
constexpr std::uint64_t kPlusInf = 0x7FF0000000000000;
constexpr std::uint64_t kMinusInf = 0xFFF0000000000000;
// The highest fraction bit makes this a quiet NaN. Text in parentheses leaves the bits alone:
// NaN(x) and nan() both expect this pattern.
constexpr std::uint64_t kPlusNan = 0x7FF8000000000000;
constexpr std::uint64_t kMinusNan = 0xFFF8000000000000;
constexpr std::uint64_t kMinusZero = 0x8000000000000000;
constexpr std::uint64_t kOne = 0x3FF0000000000000;
// The exponent field is that of 1.0, and the top fraction bit adds one half.
constexpr std::uint64_t kOneAndHalf = 0x3FF8000000000000;
// One less than the pattern of infinity, so rounding up from here gives infinity.
constexpr std::uint64_t kLargest = 0x7FEFFFFFFFFFFFFF;

// 1 + 2^-53, the exact midpoint between 1.0 and the next double.
const std::string kMidpointAfterOne =
    "1.000000000000000"
    "11102230246251565404236316680908203125";
// 2^1024 - 2^970, the midpoint between the largest double and 2^1024.
const std::string kMidpointAtTop =
    "17976931348623158079372897140530341507993413271003782693617377898044496829276475094664901797758720709633"
    "028641"
    "66928879109465555478519404026306574886715058206819089020007083836762738548458177115317644757302700698555"
    "713669"
    "59622842914819860834936475292719074168444365510704342711559699508093042880177904174497792";

// Items that are accepted, with a value or as a null. The bit-for-bit test uses the whole row; the
// run test takes only the characters and tries them with both endings, so a row added here is
// covered by both.
std::vector<RealRow> value_rows() {
  // A sign after the digits opens an exponent without a letter: 1+5 is 100000. The letters e, d
  // and q mean the same, so 15q-1 is 1.5. An exponent out of range is no error: it gives infinity
  // or zero with the item's sign, and a zero mantissa stays zero under any exponent. The midpoint
  // after 1.0 has 54 significant digits, so 800 - 54 - 1 = 745 zeros put the final 1 at digit 800.
  std::vector<RealRow> rows = {
      {"1.5+3", kSep, ItemStatus::Value, 1, 0x4097700000000000},  // 1500 = 1.46484375 x 2^10
      {"2.0-1", kSep, ItemStatus::Value, 1, 0x3FC999999999999A},  // nearest to 0.2
      {"0.1", kSep, ItemStatus::Value, 1, 0x3FB999999999999A},    // nearest to 0.1
      {"1.5d0", kSep, ItemStatus::Value, 1, kOneAndHalf},
      {"1.5D+0", kSep, ItemStatus::Value, 1, kOneAndHalf},
      {"15q-1", kSep, ItemStatus::Value, 1, kOneAndHalf},
      {"0.15Q1", kSep, ItemStatus::Value, 1, kOneAndHalf},
      {"+.15E+01", kSep, ItemStatus::Value, 1, kOneAndHalf},
      {".5", kSep, ItemStatus::Value, 1, 0x3FE0000000000000},
      {"5.", kEofEnd, ItemStatus::Value, 1, 0x4014000000000000},
      {"1+5", kSep, ItemStatus::Value, 1, 0x40F86A0000000000},     // 100000 = 0x186A0
      {"12.375", kSep, ItemStatus::Value, 1, 0x4028C00000000000},  // 1.546875 x 2^3
      {"-12.375", kSep, ItemStatus::Value, 1, 0xC028C00000000000},
      {"000000.000000100e+7", kSep, ItemStatus::Value, 1, kOne},
      {"0", kSep, ItemStatus::Value, 1, 0},
      {"-0", kSep, ItemStatus::Value, 1, kMinusZero},
      {"-0.000e999999999999999999", kSep, ItemStatus::Value, 1, kMinusZero},
      {"-inf", kSep, ItemStatus::Value, 1, kMinusInf},
      {"INFINITY", kEofEnd, ItemStatus::Value, 1, kPlusInf},
      {"+InF", kSep, ItemStatus::Value, 1, kPlusInf},
      {"NaN(x)", kSep, ItemStatus::Value, 1, kPlusNan},
      {"-nan", kSep, ItemStatus::Value, 1, kMinusNan},
      {"nan()", kSep, ItemStatus::Value, 1, kPlusNan},
      {"+NAN(a(b)", kEofEnd, ItemStatus::Value, 1, kPlusNan},
      {"1e999", kSep, ItemStatus::Value, 1, kPlusInf},
      {"-1e999", kSep, ItemStatus::Value, 1, kMinusInf},
      {"1e999999999999999999", kSep, ItemStatus::Value, 1, kPlusInf},
      {"1e-999999999999999999", kSep, ItemStatus::Value, 1, 0},
      {"-1e-400", kSep, ItemStatus::Value, 1, kMinusZero},
      // Around the largest double: below the midpoint, at it (ties to even
      // goes up, to 2^1024), above it.
      {"1.7976931348623157e308", kSep, ItemStatus::Value, 1, kLargest},
      {"1.7976931348623158e308", kSep, ItemStatus::Value, 1, kLargest},
      {"1.797693134862315808e308", kSep, ItemStatus::Value, 1, kPlusInf},
      {kMidpointAtTop, kSep, ItemStatus::Value, 1, kPlusInf},
      {cat({kMidpointAtTop.substr(0, kMidpointAtTop.size() - 1), "1"}), kSep, ItemStatus::Value, 1, kLargest},
      {cat({"-", kMidpointAtTop, "0e-1"}), kSep, ItemStatus::Value, 1, kMinusInf},
      // Around zero: 2^-1074 is the smallest subnormal, 2^-1075 the midpoint
      // between it and zero (ties to even: zero).
      {pow2_negative(1074), kSep, ItemStatus::Value, 1, 0x1},
      {pow2_negative(1075), kSep, ItemStatus::Value, 1, 0x0},
      {cat({"-", pow2_negative(1075)}), kSep, ItemStatus::Value, 1, kMinusZero},
      {cat({pow5_digits(1075), "1e-1076"}), kSep, ItemStatus::Value, 1, 0x1},
      {pow2_negative(1022), kSep, ItemStatus::Value, 1, 0x0010000000000000},  // smallest normal
      {"2e-324", kSep, ItemStatus::Value, 1, 0x0},
      {"3e-324", kSep, ItemStatus::Value, 1, 0x1},
      {"-5e-324", kSep, ItemStatus::Value, 1, 0x8000000000000001},
      // Every digit counts: the midpoint after 1.0 ties to even (1.0); the
      // same digits with a 1 at the 800th significant digit round up.
      {kMidpointAfterOne, kSep, ItemStatus::Value, 1, kOne},
      {cat({kMidpointAfterOne, std::string(800 - 54 - 1, '0'), "1"}), kSep, ItemStatus::Value, 1,
       0x3FF0000000000001},
      {cat({kMidpointAfterOne, std::string(5000, '0'), "1"}), kSep, ItemStatus::Value, 1, 0x3FF0000000000001},
      {cat({kMidpointAfterOne, std::string(5000, '0')}), kSep, ItemStatus::Value, 1, kOne},
      {cat({"0.000", kMidpointAfterOne.substr(0, 1), kMidpointAfterOne.substr(2), "1e4"}), kSep,
       ItemStatus::Value, 1, 0x3FF0000000000001},
      // 1 + 3 x 2^-53, the midpoint between the first and second successors
      // of 1.0: ties to even goes up.
      {"1.00000000000000033306690738754696212708950042724609375", kSep, ItemStatus::Value, 1,
       0x3FF0000000000002},
      // Repeats.
      {"3*1.5", kSep, ItemStatus::Value, 3, kOneAndHalf},
      {"2*-inf", kSep, ItemStatus::Value, 2, kMinusInf},
      {"3*", kSep, ItemStatus::Null, 3, 0},
  };
  return rows;
}

TEST(RealItem, ValuesBitForBit) {
  for (const RealRow& row : value_rows()) {
    // Some items have thousands of digits; 80 are enough to tell them apart in a failure.
    SCOPED_TRACE("item '" + row.chars.substr(0, 80) + "'");
    const ParsedItem<double> item = parse_real_item(row.chars, row.ended_by_eof);
    ASSERT_EQ(item.status, row.status);
    // The count is compared for null items as well, where it says how many items to skip.
    EXPECT_EQ(item.repeat, row.repeat);
    if (row.status == ItemStatus::Value) {
      // A comparison by value would fail for each NaN and would let -0 pass for 0.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(item.value), row.bits);
    }
  }
}

TEST(RealItem, RefusedForms) {
  // An item that more characters could complete is EndOfFile at the end of the file and Bad before
  // a separator, as with 1.5e or infinit; one that nothing could mend, such as infx, is Bad either
  // way. A point without a digit is NoDigits with both endings, also before a complete exponent as
  // in .+3, but .e lacks its exponent digits and follows the first rule. A count must be plain
  // digits, so -3*4 and 1.5*2 are bad.
  const std::vector<RealRow> rows = {
      {"1.2.3", kSep, ItemStatus::Bad, 1, 0},
      {"1.5abc", kEofEnd, ItemStatus::Bad, 1, 0},
      {"1.5e", kSep, ItemStatus::Bad, 1, 0},
      {"1.5e", kEofEnd, ItemStatus::EndOfFile, 1, 0},
      {"1.5E-", kEofEnd, ItemStatus::EndOfFile, 1, 0},
      {"1.5+", kEofEnd, ItemStatus::EndOfFile, 1, 0},
      {"1.5+", kSep, ItemStatus::Bad, 1, 0},
      {"1.5e+x", kEofEnd, ItemStatus::Bad, 1, 0},
      {"1e5.0", kSep, ItemStatus::Bad, 1, 0},
      {"1e5+3", kSep, ItemStatus::Bad, 1, 0},
      {"1.5x3", kSep, ItemStatus::Bad, 1, 0},
      {"1.5ee3", kSep, ItemStatus::Bad, 1, 0},
      {"+", kSep, ItemStatus::Bad, 1, 0},
      {"-", kEofEnd, ItemStatus::EndOfFile, 1, 0},
      {"+-1", kSep, ItemStatus::Bad, 1, 0},
      {"e5", kSep, ItemStatus::Bad, 1, 0},
      {"-e5", kEofEnd, ItemStatus::Bad, 1, 0},
      {".", kSep, ItemStatus::NoDigits, 1, 0},
      {".", kEofEnd, ItemStatus::NoDigits, 1, 0},
      {"-.e5", kSep, ItemStatus::NoDigits, 1, 0},
      {"+.d-3", kSep, ItemStatus::NoDigits, 1, 0},
      {".+3", kSep, ItemStatus::NoDigits, 1, 0},
      {".e", kSep, ItemStatus::Bad, 1, 0},
      {".e", kEofEnd, ItemStatus::EndOfFile, 1, 0},
      {"..", kSep, ItemStatus::Bad, 1, 0},
      {"in", kSep, ItemStatus::Bad, 1, 0},
      {"in", kEofEnd, ItemStatus::EndOfFile, 1, 0},
      {"infx", kEofEnd, ItemStatus::Bad, 1, 0},
      {"infinit", kSep, ItemStatus::Bad, 1, 0},
      {"infinit", kEofEnd, ItemStatus::EndOfFile, 1, 0},
      {"infinityy", kSep, ItemStatus::Bad, 1, 0},
      {"inf5", kSep, ItemStatus::Bad, 1, 0},
      {"na", kEofEnd, ItemStatus::EndOfFile, 1, 0},
      {"nax", kSep, ItemStatus::Bad, 1, 0},
      {"nanx", kSep, ItemStatus::Bad, 1, 0},
      {"nan(", kEofEnd, ItemStatus::EndOfFile, 1, 0},
      {"nan(x", kSep, ItemStatus::Bad, 1, 0},
      {"nan(x)y", kEofEnd, ItemStatus::Bad, 1, 0},
      {"3*", kEofEnd, ItemStatus::EndOfFile, 3, 0},
      {"0*1.5", kSep, ItemStatus::ZeroRepeat, 0, 0},
      {"200000001*", kSep, ItemStatus::RepeatOverflow, 0, 0},
      {"2*3*4", kSep, ItemStatus::Bad, 2, 0},
      {"-3*4", kSep, ItemStatus::Bad, 1, 0},
      {"1.5*2", kSep, ItemStatus::Bad, 1, 0},
      {"2*.", kSep, ItemStatus::NoDigits, 2, 0},
      {"2*1.5e", kEofEnd, ItemStatus::EndOfFile, 2, 0},
      {"\xC2\xB5", kSep, ItemStatus::Bad, 1, 0},
  };
  for (const RealRow& row : rows) {
    SCOPED_TRACE("item '" + row.chars + (row.ended_by_eof ? "' at end of file" : "'"));
    // Only the status is compared; the counts and bits in these rows have no effect.
    EXPECT_EQ(parse_real_item(row.chars, row.ended_by_eof).status, row.status);
  }
}

TEST(RealItem, HugeValuesConvertExactly) {
  // 100 million zeros after the point, then the significant digit, scaled back.
  const std::string tiny_then_scaled = "0." + std::string(100000000, '0') + "1e100000001";
  // The 1 is decimal 100000001, and the exponent moves it back by as many places, which gives
  // exactly 1. The position and the exponent must be added before the range is judged, since
  // either alone would lead to zero or infinity.
  ParsedItem<double> item = parse_real_item(tiny_then_scaled, kSep);
  ASSERT_EQ(item.status, ItemStatus::Value);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(item.value), kOne);

  // 100 million digits: 1.5 followed by zeros, and by zeros then a final 1
  // far beyond every rounding decision.
  std::string long_digits = "1.5" + std::string(100000000, '0');
  item = parse_real_item(long_digits, kSep);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(item.value), kOneAndHalf);
  // Changes the last digit in place, which saves building a second string of 100 million
  // characters. The added 10^-100000001 is far below 2^-53, half the distance to the next double,
  // so the result is still 1.5.
  long_digits.back() = '1';
  item = parse_real_item(long_digits, kSep);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(item.value), kOneAndHalf);
}

// The scanners take an item in runs (the reader hands over one run per
// buffer chunk the item spans): every way of cutting an item gives what the
// whole item gives.
template <class Scanner>
auto scan_in_runs(std::string_view chars, const std::vector<std::size_t>& cuts, bool ended_by_eof) {
  // The order is begin once, then take for each run from left to right, then finish. The cuts must
  // not decrease or pass the end of chars, or a run would end before it starts. With a cut at 2,
  // the item 1.5e is handed over as "1." and "5e".
  Scanner scanner;
  scanner.begin();
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    // A cut at 0, or one equal to the cut before it, makes an empty run, which must leave the
    // scanner as it was.
    scanner.take(chars.data() + from, chars.data() + cut);
    from = cut;
  }
  // The rest after the last cut, or the whole item if there are no cuts; empty when the last cut
  // is at the end.
  scanner.take(chars.data() + from, chars.data() + chars.size());
  // The scanner learns only here what ended the item, so up to this point an unfinished item
  // cannot be called bad or an end of file.
  return scanner.finish(ended_by_eof);
}

template <class T>
void expect_same(const ParsedItem<T>& got, const ParsedItem<T>& whole) {
  EXPECT_EQ(got.status, whole.status);
  // Compared for failed items too, so a cut may not change even the count that goes with a
  // failure.
  EXPECT_EQ(got.repeat, whole.repeat);
  // The branch must be chosen at compile time: bit_cast needs types of equal size and would not
  // compile for a 32-bit integer.
  if constexpr (std::is_same_v<T, double>) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got.value), std::bit_cast<std::uint64_t>(whole.value));
  } else {
    EXPECT_EQ(got.value, whole.value);
  }
}

// Each item cut once at every position, cut into single bytes, and (for
// long items) cut every 7 bytes, so that each state of the scanner meets a
// run boundary.
template <class Scanner, class Whole>
void check_runs(const std::vector<std::string>& items, Whole whole_item) {
  for (const std::string& chars : items) {
    // Each item is tried with both endings, whatever ending its own table uses.
    for (const bool ended_by_eof : {kSep, kEofEnd}) {
      SCOPED_TRACE("item '" + chars.substr(0, 80) + (ended_by_eof ? "' at end of file" : "'"));
      const auto whole = whole_item(chars, ended_by_eof);
      std::vector<std::size_t> every_byte, every_seventh;
      // Runs through 0 and the full length, so the empty first run and the empty last run are both
      // tested.
      for (std::size_t cut = 0; cut <= chars.size(); ++cut) {
        expect_same(scan_in_runs<Scanner>(chars, {cut}, ended_by_eof), whole);
        every_byte.push_back(cut);
        if (cut % 7 == 0) every_seventh.push_back(cut);
        // For a long item the loop ends after the cut at 1001, which keeps the work from growing
        // with the square of its length.
        if (chars.size() > 2000 && cut > 1000) break;  // the cuts near the start suffice
      }
      // For a longer item every_byte stops at 1001 and would leave the rest as one run, so the
      // bytewise pass is kept to short items.
      if (chars.size() <= 2000) expect_same(scan_in_runs<Scanner>(chars, every_byte, ended_by_eof), whole);
      // Carries on where the loop above broke off: 1001 is a multiple of 7, so a long item
      // continues at 1008. For a short item the next multiple is already past the end and nothing
      // is added. Cut 0 is always in the list, so back() has an element to return.
      for (std::size_t cut = every_seventh.back() + 7; cut < chars.size(); cut += 7)
        every_seventh.push_back(cut);
      expect_same(scan_in_runs<Scanner>(chars, every_seventh, ended_by_eof), whole);
    }
  }
}

TEST(ItemScanners, AnItemCutIntoRunsReadsAsTheWholeItem) {
  std::vector<std::string> reals;
  // Only the characters are taken over; the expected result comes from parsing the whole item, not
  // from the row.
  for (const RealRow& row : value_rows()) reals.push_back(row.chars);
  // The nonzero digit beyond the kept 800, with zeros after it in later runs.
  reals.push_back(cat({kMidpointAfterOne, std::string(1000, '0'), "1", std::string(3000, '0'), "e0"}));
  // Mostly items that fail or stop halfway: in an exponent, in a word such as infinity, inside the
  // parentheses of a NaN or around the asterisk. These are the places where a scanner has to carry
  // unfinished state from one run to the next.
  for (const char* chars : {"1.2.3",       "1.5abc",
                            "1.5e",        "1.5E-",
                            "1.5+",        "1.5e+x",
                            "1e5+3",       "1.5ee3",
                            "+",           "-",
                            "+-1",         "-e5",
                            ".",           "-.e5",
                            ".+3",         ".e",
                            "..",          "in",
                            "inf",         "infx",
                            "infinit",     "infinityy",
                            "na",          "nax",
                            "nanx",        "nan(",
                            "nan(x",       "nan(x)y",
                            "-NaN(a(b)",   "3*",
                            "0*1.5",       "000*1.5",
                            "200000001*",  "0200000000*-1e1",
                            "2*3*4",       "-3*4",
                            "1.5*2",       "2*.",
                            "2*1.5e",      "4*nan(q)",
                            "12*+infinity"})
    reals.emplace_back(chars);
  check_runs<RealItemScanner>(
      reals, [](std::string_view chars, bool ended_by_eof) { return parse_real_item(chars, ended_by_eof); });

  // The last two items are over 2000 characters long, so check_runs cuts them near the start and
  // every 7 bytes. They carry leading zeros, or digits far beyond the integer range, across
  // hundreds of runs.
  const std::vector<std::string> integers = {"0",
                                             "+5",
                                             "-17",
                                             "2147483647",
                                             "-2147483648",
                                             "0000000000000000000002147483647",
                                             "2147483648",
                                             "-2147483649",
                                             "99999999999999999999999",
                                             "99999999999x",
                                             "4.0",
                                             "+x",
                                             "--1",
                                             "-",
                                             "*5",
                                             "+2*3",
                                             "2**3",
                                             "2*+7",
                                             "0003*-1",
                                             "200000000*1",
                                             "3*",
                                             "3*-",
                                             "000*",
                                             "0*x",
                                             "200000001*1",
                                             "99999999999999999999999*x",
                                             "2*2147483648",
                                             "2*4.0",
                                             std::string(3000, '0') + "12",
                                             std::string(3000, '9') + "x"};
  check_runs<IntegerItemScanner>(integers, [](std::string_view chars, bool ended_by_eof) {
    return parse_integer_item(chars, ended_by_eof);
  });
}

// The count of a real item's repeat form is read from the same digits as a
// mantissa: leading zeros, nine significant digits and more.
TEST(RealItem, RepeatCounts) {
  // Until the asterisk arrives, the digits could be a count or a mantissa. Leading zeros must not
  // use up places, so 5000 zeros and a 7 count as 7, while a 1 followed by 5000 zeros must be
  // reported as too large and not wrap round to a small number. Zeros alone are a zero count,
  // however many there are.
  const std::vector<RealRow> rows = {
      {"0000000003*1", kSep, ItemStatus::Value, 3, kOne},
      {"000000000200000000*1.5", kSep, ItemStatus::Value, 200000000, kOneAndHalf},
      {"199999999*-0", kSep, ItemStatus::Value, 199999999, kMinusZero},
      {"10*", kSep, ItemStatus::Null, 10, 0},
      {"200000001*1", kSep, ItemStatus::RepeatOverflow, 0, 0},
      {"1000000000*1", kSep, ItemStatus::RepeatOverflow, 0, 0},
      {"0000000000000*1", kSep, ItemStatus::ZeroRepeat, 0, 0},
      {cat({std::string(5000, '0'), "7*1"}), kSep, ItemStatus::Value, 7, kOne},
      {cat({"1", std::string(5000, '0'), "*1"}), kSep, ItemStatus::RepeatOverflow, 0, 0},
  };
  for (const RealRow& row : rows) {
    SCOPED_TRACE("item '" + row.chars.substr(0, 80) + "'");
    const ParsedItem<double> item = parse_real_item(row.chars, row.ended_by_eof);
    ASSERT_EQ(item.status, row.status);
    // Compared in the refused rows as well: a zero count and one that is too large are both
    // reported as 0.
    EXPECT_EQ(item.repeat, row.repeat);
    if (row.status == ItemStatus::Value) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(item.value), row.bits);
    }
  }
}

TEST(ItemScanners, EachKindWordsItsOwnBadItemMessage) {
  struct Row {
    std::string message;
    std::string expected;
  };
  // The two kinds differ in more than the type name: integers say "for item N in", reals "in item
  // N of". The functions are static, so the wording needs no scanner and no parsed item.
  const Row rows[] = {
      {IntegerItemScanner::bad_item_message(1), "Bad integer for item 1 in list input"},
      {IntegerItemScanner::bad_item_message(3), "Bad integer for item 3 in list input"},
      {RealItemScanner::bad_item_message(1), "Bad real number in item 1 of list input"},
      {RealItemScanner::bad_item_message(200000000), "Bad real number in item 200000000 of list input"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.message, row.expected);
}

}  // namespace
}  // namespace varscreen

#include "io/list_items.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>

namespace varscreen {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_sign(char c) {
  return c == '+' || c == '-';
}
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A form that the characters began correctly but did not finish: the
// character that makes it bad is the one that ended the item.
ItemStatus unfinished(bool ended_by_eof) {
  return ended_by_eof ? ItemStatus::EndOfFile : ItemStatus::Bad;
}

constexpr std::uint64_t kSignBit = 0x8000000000000000u;
constexpr std::uint64_t kQuietNan = 0x7FF8000000000000u;

// Any magnitude above this is outside the 32-bit range whatever the sign;
// saturating here keeps the running value exact below it.
constexpr std::int64_t kIntegerCap = std::int64_t{1} << 32;

// Beyond these decimal exponents (of the form 0.ddd x 10^q) the value is
// surely infinite, or surely below half the smallest subnormal.
constexpr std::int64_t kOverflowExponent = 310;
constexpr std::int64_t kUnderflowExponent = -330;
constexpr std::int64_t kExponentCap = 100000000000000000;  // 1e17, far beyond either limit

double with_sign(double magnitude, bool negative) {
  return negative ? -magnitude : magnitude;
}

}  // namespace

// --- the repeat prefix ----------------------------------------------------

ItemStatus RepeatPrefix::take_count(std::int64_t digits) {
  open_ = false;
  if (digits == 0 || digits > kMaxRepeat) {
    count_ = 0;
    return digits == 0 ? ItemStatus::ZeroRepeat : ItemStatus::RepeatOverflow;
  }
  count_ = digits;
  repeated_ = true;
  return ItemStatus::Value;
}

ItemStatus RepeatPrefix::empty_value(bool ended_by_eof) const {
  if (!repeated_) return unfinished(ended_by_eof);
  return ended_by_eof ? ItemStatus::EndOfFile : ItemStatus::Null;
}

// --- integer items ------------------------------------------------------

std::string IntegerItemScanner::bad_item_message(std::int64_t item) {
  return "Bad integer for item " + std::to_string(item) + " in list input";
}

void IntegerItemScanner::begin() {
  repeat_.begin();
  start_value();
}

void IntegerItemScanner::start_value() {
  phase_ = Phase::Start;
  negative_ = false;
  magnitude_ = 0;
}

void IntegerItemScanner::refuse(ItemStatus why) {
  phase_ = Phase::Refused;
  refusal_ = why;
}

void IntegerItemScanner::take(const char* p, const char* end) {
  while (p < end) {
    const char c = *p++;
    switch (phase_) {
      case Phase::Start:
      case Phase::Sign:
        if (is_digit(c)) {
          magnitude_ = c - '0';
          phase_ = Phase::Digits;
        } else if (phase_ == Phase::Start && is_sign(c)) {
          negative_ = c == '-';
          repeat_.close();
          phase_ = Phase::Sign;
        } else {
          refuse(ItemStatus::Bad);
        }
        break;
      case Phase::Digits:
        if (is_digit(c)) {
          magnitude_ = std::min(magnitude_ * 10 + (c - '0'), kIntegerCap);
          // The long run of digits, without a trip through the switch each.
          while (p < end && is_digit(*p)) magnitude_ = std::min(magnitude_ * 10 + (*p++ - '0'), kIntegerCap);
        } else if (c == '*' && repeat_.open()) {
          if (const ItemStatus count = repeat_.take_count(magnitude_); count != ItemStatus::Value) {
            refuse(count);
          } else {
            start_value();
          }
        } else {
          refuse(ItemStatus::Bad);
        }
        break;
      case Phase::Refused:
        return;
    }
  }
}

ParsedItem<std::int32_t> IntegerItemScanner::finish(bool ended_by_eof) const {
  ParsedItem<std::int32_t> item;
  item.repeat = repeat_.count();
  switch (phase_) {
    case Phase::Refused:
      item.status = refusal_;
      return item;
    case Phase::Start:
      item.status = repeat_.empty_value(ended_by_eof);
      return item;
    case Phase::Sign:
      item.status = unfinished(ended_by_eof);
      return item;
    case Phase::Digits:
      break;
  }
  // The form is complete; only now is the range judged, so that a bad
  // character after too many digits still makes the item bad.
  const std::int64_t value = negative_ ? -magnitude_ : magnitude_;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    item.status = ItemStatus::IntegerOverflow;
    return item;
  }
  item.status = ItemStatus::Value;
  item.value = static_cast<std::int32_t>(value);
  return item;
}

// --- real items ---------------------------------------------------------

std::string RealItemScanner::bad_item_message(std::int64_t item) {
  return "Bad real number in item " + std::to_string(item) + " of list input";
}

void RealItemScanner::begin() {
  repeat_.begin();
  start_value();
}

void RealItemScanner::start_value() {
  phase_ = Phase::Start;
  negative_ = false;
  point_ = false;
  any_digit_ = false;
  significant_ = false;
  sticky_ = false;
  scale_ = 0;
  exponent_negative_ = false;
  exponent_ = 0;
  word_matched_ = 0;
  kept_ = 0;
}

void RealItemScanner::refuse(ItemStatus why) {
  phase_ = Phase::Refused;
  refusal_ = why;
}

const char* RealItemScanner::take_digits(const char* p, const char* end) {
  any_digit_ = true;
  if (!significant_) {
    const char* const zeros = p;
    while (p < end && *p == '0') ++p;
    if (point_) scale_ -= p - zeros;  // zeros between the point and the first significant digit
    if (p == end || !is_digit(*p)) return p;
    significant_ = true;
  }
  const char* const run = p;
  while (p < end && kept_ < kKeptDigits && is_digit(*p)) text_[2 + kept_++] = *p++;
  if (kept_ == kKeptDigits) {
    // Beyond the kept digits only whether one is nonzero matters.
    bool nonzero = false;
    for (; p < end && is_digit(*p); ++p) nonzero |= *p != '0';
    sticky_ = sticky_ || nonzero;
  }
  if (!point_) scale_ += p - run;
  return p;
}

void RealItemScanner::repeat_from_digits() {
  // Digits alone, no point: the count's significant digits are all kept
  // when there are at most nine of them; ten or more exceed kMaxRepeat.
  std::int64_t digits = 0;
  if (scale_ > 9) {
    digits = kMaxRepeat + 1;
  } else {
    for (std::size_t k = 0; k < kept_; ++k) digits = digits * 10 + (text_[2 + k] - '0');
  }
  if (const ItemStatus count = repeat_.take_count(digits); count != ItemStatus::Value) {
    refuse(count);
  } else {
    start_value();
  }
}

void RealItemScanner::take(const char* p, const char* end) {
  static constexpr char kInfinity[] = "infinity";
  static constexpr char kNan[] = "nan";
  while (p < end) {
    const char c = *p++;
    switch (phase_) {
      case Phase::Start:
      case Phase::Sign:
        if (is_digit(c)) {
          p = take_digits(p - 1, end);
          phase_ = Phase::Mantissa;
        } else if (c == '.') {
          point_ = true;
          repeat_.close();
          phase_ = Phase::Mantissa;
        } else if (phase_ == Phase::Start && is_sign(c)) {
          negative_ = c == '-';
          repeat_.close();
          phase_ = Phase::Sign;
        } else if (lower(c) == 'i') {
          repeat_.close();
          word_matched_ = 1;
          phase_ = Phase::Infinity;
        } else if (lower(c) == 'n') {
          repeat_.close();
          word_matched_ = 1;
          phase_ = Phase::Nan;
        } else {
          refuse(ItemStatus::Bad);
        }
        break;
      case Phase::Mantissa:
        if (is_digit(c)) {
          p = take_digits(p - 1, end);
        } else if (c == '.' && !point_) {
          point_ = true;
          repeat_.close();
        } else if (c == '*' && repeat_.open()) {
          repeat_from_digits();
        } else if (const char l = lower(c); l == 'e' || l == 'd' || l == 'q') {
          phase_ = Phase::ExpLetter;
        } else if (is_sign(c)) {
          exponent_negative_ = c == '-';
          phase_ = Phase::ExpSign;
        } else {
          refuse(ItemStatus::Bad);
        }
        break;
      case Phase::ExpLetter:
      case Phase::ExpSign:
      case Phase::ExpDigits:
        if (is_digit(c)) {
          exponent_ = std::min(exponent_ * 10 + (c - '0'), kExponentCap);
          phase_ = Phase::ExpDigits;
        } else if (phase_ == Phase::ExpLetter && is_sign(c)) {
          exponent_negative_ = c == '-';
          phase_ = Phase::ExpSign;
        } else {
          refuse(ItemStatus::Bad);
        }
        break;
      case Phase::Infinity:
        if (word_matched_ < 8 && lower(c) == kInfinity[word_matched_]) {
          ++word_matched_;
        } else {
          refuse(ItemStatus::Bad);
        }
        break;
      case Phase::Nan:
        if (word_matched_ < 3 && lower(c) == kNan[word_matched_]) {
          ++word_matched_;
        } else if (word_matched_ == 3 && c == '(') {
          phase_ = Phase::NanText;
        } else {
          refuse(ItemStatus::Bad);
        }
        break;
      case Phase::NanText:
        if (c == ')') {
          phase_ = Phase::NanClosed;
        } else if (const void* close = std::memchr(p, ')', static_cast<std::size_t>(end - p))) {
          p = static_cast<const char*>(close) + 1;
          phase_ = Phase::NanClosed;
        } else {
          p = end;
        }
        break;
      case Phase::NanClosed:
        refuse(ItemStatus::Bad);
        break;
      case Phase::Refused:
        return;
    }
  }
}

// Converts 0.DDD x 10^(scale_ + exponent) to the nearest double, ties to
// even (std::from_chars), magnitude only.
double RealItemScanner::magnitude() {
  if (!significant_) return 0.0;
  const std::int64_t q = scale_ + (exponent_negative_ ? -exponent_ : exponent_);
  if (q > kOverflowExponent) return std::numeric_limits<double>::infinity();
  if (q < kUnderflowExponent) return 0.0;

  std::size_t length = 2 + kept_;
  if (sticky_) {
    text_[length++] = '1';  // the cut-off digits are not all zero
  } else {
    while (text_[length - 1] == '0') --length;  // the first kept digit is nonzero
  }
  text_[length++] = 'e';
  const auto written = std::to_chars(text_ + length, text_ + sizeof text_, q);
  double value = 0.0;
  const auto result = std::from_chars(text_, written.ptr, value);
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars reports a range error, leaving value untouched, only when
    // the rounded magnitude is beyond the largest finite value or rounds to
    // zero; subnormal results come back as values.
    return q > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return value;
}

ParsedItem<double> RealItemScanner::finish(bool ended_by_eof) {
  ParsedItem<double> item;
  item.repeat = repeat_.count();
  switch (phase_) {
    case Phase::Refused:
      item.status = refusal_;
      return item;
    case Phase::Start:
      item.status = repeat_.empty_value(ended_by_eof);
      return item;
    case Phase::Sign:
    case Phase::ExpLetter:
    case Phase::ExpSign:
    case Phase::NanText:
      item.status = unfinished(ended_by_eof);
      return item;
    case Phase::Infinity:
      if (word_matched_ != 3 && word_matched_ != 8) {
        item.status = unfinished(ended_by_eof);
        return item;
      }
      item.status = ItemStatus::Value;
      item.value = with_sign(std::numeric_limits<double>::infinity(), negative_);
      return item;
    case Phase::Nan:
      if (word_matched_ != 3) {
        item.status = unfinished(ended_by_eof);
        return item;
      }
      [[fallthrough]];
    case Phase::NanClosed:
      item.status = ItemStatus::Value;
      item.value = std::bit_cast<double>(kQuietNan | (negative_ ? kSignBit : 0));
      return item;
    case Phase::Mantissa:
    case Phase::ExpDigits:
      break;
  }
  if (!any_digit_) {
    item.status = ItemStatus::NoDigits;
    return item;
  }
  item.status = ItemStatus::Value;
  item.value = with_sign(magnitude(), negative_);
  return item;
}

// --- whole items --------------------------------------------------------

ParsedItem<std::int32_t> parse_integer_item(std::string_view chars, bool ended_by_eof) {
  IntegerItemScanner scanner;
  scanner.begin();
  scanner.take(chars.data(), chars.data() + chars.size());
  return scanner.finish(ended_by_eof);
}

ParsedItem<double> parse_real_item(std::string_view chars, bool ended_by_eof) {
  RealItemScanner scanner;
  scanner.begin();
  scanner.take(chars.data(), chars.data() + chars.size());
  return scanner.finish(ended_by_eof);
}

}  // namespace varscreen

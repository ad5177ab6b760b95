#include "io/list_items.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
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

struct RepeatSplit {
  ItemStatus status = ItemStatus::Value;  // ZeroRepeat or RepeatOverflow when refused
  std::int64_t count = 1;
  bool repeated = false;
  std::string_view rest;  // the repeated value's characters, or the whole item
};

// r*c and r*: digits directly followed by an asterisk. The count is judged
// as soon as the asterisk is seen, before anything of the value.
RepeatSplit split_repeat(std::string_view chars) {
  std::size_t i = 0;
  while (i < chars.size() && is_digit(chars[i])) ++i;
  if (i == 0 || i == chars.size() || chars[i] != '*') return {ItemStatus::Value, 1, false, chars};
  std::int64_t count = 0;
  for (std::size_t k = 0; k < i; ++k) count = std::min(count * 10 + (chars[k] - '0'), kMaxRepeat + 1);
  if (count == 0) return {ItemStatus::ZeroRepeat, 0, true, {}};
  if (count > kMaxRepeat) return {ItemStatus::RepeatOverflow, 0, true, {}};
  return {ItemStatus::Value, count, true, chars.substr(i + 1)};
}

constexpr std::uint64_t kSignBit = 0x8000000000000000u;
constexpr std::uint64_t kQuietNan = 0x7FF8000000000000u;

double with_sign(double magnitude, bool negative) {
  return negative ? -magnitude : magnitude;
}

// inf, infinity, nan, nan(text); s starts at the word.
ParsedItem<double> parse_special(std::string_view s, bool negative, bool ended_by_eof) {
  ParsedItem<double> item;
  const bool infinity_word = lower(s[0]) == 'i';
  const std::string_view word = infinity_word ? "infinity" : "nan";
  std::size_t matched = 0;
  while (matched < s.size() && matched < word.size() && lower(s[matched]) == word[matched]) ++matched;

  if (infinity_word) {
    if (matched < s.size()) {
      item.status = ItemStatus::Bad;
    } else if (matched == 3 || matched == 8) {
      item.status = ItemStatus::Value;
      item.value = with_sign(std::numeric_limits<double>::infinity(), negative);
    } else {
      item.status = unfinished(ended_by_eof);
    }
    return item;
  }

  if (matched < 3) {
    item.status = matched == s.size() ? unfinished(ended_by_eof) : ItemStatus::Bad;
    return item;
  }
  if (s.size() > 3) {
    if (s[3] != '(') {
      item.status = ItemStatus::Bad;
      return item;
    }
    const std::size_t close = s.find(')', 4);
    if (close == std::string_view::npos) {
      item.status = unfinished(ended_by_eof);
      return item;
    }
    if (close != s.size() - 1) {
      item.status = ItemStatus::Bad;
      return item;
    }
  }
  item.status = ItemStatus::Value;
  item.value = std::bit_cast<double>(kQuietNan | (negative ? kSignBit : 0));
  return item;
}

// The significant digits kept for the conversion. Every exact midpoint
// between two doubles has at most 767 significant digits, so a value cut
// after 800 digits, with a nonzero digit standing in for the rest, lies on
// the same side of every midpoint as the full value and rounds the same.
constexpr std::size_t kKeptDigits = 800;
// Beyond these decimal exponents (of the form 0.ddd x 10^q) the value is
// surely infinite, or surely below half the smallest subnormal.
constexpr std::int64_t kOverflowExponent = 310;
constexpr std::int64_t kUnderflowExponent = -330;
constexpr std::int64_t kExponentCap = 100000000000000000;  // 1e17, far beyond either limit

// Converts the digits int_digits.frac_digits x 10^exponent to the nearest
// double, ties to even (std::from_chars), magnitude only.
double convert_magnitude(std::string_view int_digits, std::string_view frac_digits, std::int64_t exponent,
                         std::string& scratch) {
  // Drop leading zeros; each dropped integer digit lowers the scale.
  std::int64_t scale = static_cast<std::int64_t>(int_digits.size());
  while (!int_digits.empty() && int_digits.front() == '0') {
    int_digits.remove_prefix(1);
    --scale;
  }
  if (int_digits.empty()) {
    while (!frac_digits.empty() && frac_digits.front() == '0') {
      frac_digits.remove_prefix(1);
      --scale;
    }
  }
  while (!frac_digits.empty() && frac_digits.back() == '0') frac_digits.remove_suffix(1);
  if (frac_digits.empty()) {
    while (!int_digits.empty() && int_digits.back() == '0') int_digits.remove_suffix(1);
  }
  if (int_digits.empty() && frac_digits.empty()) return 0.0;

  // value = 0.DDD x 10^q with D the significant digits, D[0] != 0.
  const std::int64_t q = scale + exponent;
  if (q > kOverflowExponent) return std::numeric_limits<double>::infinity();
  if (q < kUnderflowExponent) return 0.0;

  scratch.assign("0.");
  const std::size_t total = int_digits.size() + frac_digits.size();
  const std::size_t from_int = std::min(int_digits.size(), kKeptDigits);
  scratch.append(int_digits.substr(0, from_int));
  scratch.append(frac_digits.substr(0, kKeptDigits - from_int));
  if (total > kKeptDigits) scratch.push_back('1');  // the cut-off digits are not all zero
  scratch.push_back('e');
  char exponent_text[24];
  const auto written = std::to_chars(exponent_text, exponent_text + sizeof exponent_text, q);
  scratch.append(exponent_text, written.ptr);

  double value = 0.0;
  const auto result = std::from_chars(scratch.data(), scratch.data() + scratch.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars reports a range error, leaving value untouched, only when
    // the rounded magnitude is beyond the largest finite value or rounds to
    // zero; subnormal results come back as values.
    return q > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return value;
}

}  // namespace

ParsedItem<std::int32_t> parse_integer_item(std::string_view chars, bool ended_by_eof) {
  ParsedItem<std::int32_t> item;
  const RepeatSplit split = split_repeat(chars);
  item.repeat = split.count;
  if (split.status != ItemStatus::Value) {
    item.status = split.status;
    return item;
  }
  const std::string_view s = split.rest;
  if (split.repeated && s.empty()) {
    item.status = ended_by_eof ? ItemStatus::EndOfFile : ItemStatus::Null;
    return item;
  }

  std::size_t pos = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && is_sign(s[0])) ++pos;
  const std::size_t digits_begin = pos;
  while (pos < s.size() && is_digit(s[pos])) ++pos;
  if (pos < s.size()) {
    item.status = ItemStatus::Bad;
    return item;
  }
  if (pos == digits_begin) {
    item.status = unfinished(ended_by_eof);
    return item;
  }

  std::string_view digits = s.substr(digits_begin);
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  std::int64_t magnitude = 0;
  if (digits.size() > 10) {
    item.status = ItemStatus::IntegerOverflow;
    return item;
  }
  std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    item.status = ItemStatus::IntegerOverflow;
    return item;
  }
  item.status = ItemStatus::Value;
  item.value = static_cast<std::int32_t>(value);
  return item;
}

ParsedItem<double> parse_real_item(std::string_view chars, bool ended_by_eof, std::string& scratch) {
  ParsedItem<double> item;
  const RepeatSplit split = split_repeat(chars);
  item.repeat = split.count;
  if (split.status != ItemStatus::Value) {
    item.status = split.status;
    return item;
  }
  const std::string_view s = split.rest;
  if (split.repeated && s.empty()) {
    item.status = ended_by_eof ? ItemStatus::EndOfFile : ItemStatus::Null;
    return item;
  }

  std::size_t pos = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && is_sign(s[0])) ++pos;
  if (pos == s.size()) {
    item.status = unfinished(ended_by_eof);
    return item;
  }
  const char first = lower(s[pos]);
  if (first == 'i' || first == 'n') {
    const ParsedItem<double> special = parse_special(s.substr(pos), negative, ended_by_eof);
    item.status = special.status;
    item.value = special.value;
    return item;
  }

  // Mantissa: digits with at most one decimal point.
  const std::size_t mantissa_begin = pos;
  std::size_t point = std::string_view::npos;
  while (pos < s.size()) {
    if (is_digit(s[pos])) {
      ++pos;
    } else if (s[pos] == '.' && point == std::string_view::npos) {
      point = pos++;
    } else {
      break;
    }
  }
  const std::size_t mantissa_end = pos;
  const std::size_t mantissa_digits =
      mantissa_end - mantissa_begin - (point == std::string_view::npos ? 0 : 1);
  if (mantissa_end == mantissa_begin) {  // a sign, then neither digit nor point
    item.status = ItemStatus::Bad;
    return item;
  }

  // Exponent: letter E, D or Q with optional sign, or a sign alone; then digits.
  bool exponent_negative = false;
  std::int64_t exponent = 0;
  if (pos < s.size()) {
    const char c = lower(s[pos]);
    if (c == 'e' || c == 'd' || c == 'q') {
      ++pos;
      if (pos < s.size() && is_sign(s[pos])) exponent_negative = s[pos++] == '-';
    } else if (is_sign(c)) {
      exponent_negative = s[pos++] == '-';
    } else {
      item.status = ItemStatus::Bad;
      return item;
    }
    const std::size_t exponent_begin = pos;
    while (pos < s.size() && is_digit(s[pos])) {
      exponent = std::min(exponent * 10 + (s[pos] - '0'), kExponentCap);
      ++pos;
    }
    if (pos < s.size()) {
      item.status = ItemStatus::Bad;
      return item;
    }
    if (pos == exponent_begin) {
      item.status = unfinished(ended_by_eof);
      return item;
    }
  }

  if (mantissa_digits == 0) {
    item.status = ItemStatus::NoDigits;
    return item;
  }
  std::string_view int_digits = s.substr(mantissa_begin, mantissa_end - mantissa_begin);
  std::string_view frac_digits;
  if (point != std::string_view::npos) {
    int_digits = s.substr(mantissa_begin, point - mantissa_begin);
    frac_digits = s.substr(point + 1, mantissa_end - point - 1);
  }
  // Digits after the point lower the scale; the exponent moves it.
  const std::int64_t signed_exponent = exponent_negative ? -exponent : exponent;
  item.status = ItemStatus::Value;
  item.value = with_sign(convert_magnitude(int_digits, frac_digits, signed_exponent, scratch), negative);
  return item;
}

}  // namespace varscreen

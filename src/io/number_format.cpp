#include "io/number_format.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

namespace varscreen {

namespace {

// A finite double has at most 309 integer digits (the largest is below
// 1.8e308); rounding to d decimals never adds one, because every double of
// that size is already an integer.
constexpr std::size_t kMaxIntegerDigits = std::numeric_limits<double>::max_exponent10 + 1;

std::string asterisks(int width) {
  return std::string(width > 0 ? static_cast<std::size_t>(width) : 0, '*');
}

// `text` right-justified in a field of `width`, asterisks when it is wider.
std::string right_justified(std::string_view text, int width) {
  if (width < 0 || text.size() > static_cast<std::size_t>(width)) return asterisks(width);
  std::string field(static_cast<std::size_t>(width) - text.size(), ' ');
  field.append(text);
  return field;
}

std::string special_value(double value, int width) {
  // Below 3 characters not even "NaN" or "Inf" fits.
  if (width < 3) return asterisks(width);
  if (std::isnan(value)) return right_justified("NaN", width);
  if (!std::signbit(value)) return right_justified(width > 7 ? "Infinity" : "Inf", width);
  return right_justified(width > 8 ? "-Infinity" : "-Inf", width);
}

// |value| times 10^decimals, rounded to an integer with ties to even, when
// that integer is below 2^64 and decimals is at most 19: the exact product
// of the value's 53-bit significand and 10^decimals (below 2^117) shifted
// by its binary exponent, in 128-bit arithmetic. Otherwise nothing, and
// to_chars does the rounding. Most fields take this way: the report's
// numbers then page in no code or tables of the general conversion, which
// cost a short run as much as the rest of its formatting.
std::optional<std::uint64_t> scaled_rounded(double value, int decimals) {
  constexpr int kMaxDecimals = std::numeric_limits<std::uint64_t>::digits10;
  if (decimals > kMaxDecimals) return std::nullopt;
  std::uint64_t power = 1;
  for (int k = 0; k < decimals; ++k) power *= 10;

  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto exponent_bits = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  // value = significand * 2^exponent
  const std::uint64_t significand = exponent_bits == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int exponent = (exponent_bits == 0 ? 1 : exponent_bits) - 1075;

  using Wide = unsigned __int128;
  const Wide product = static_cast<Wide>(significand) * power;
  // Shifted right by 128 or more, the product lies below half a unit: 0.
  Wide rounded = 0;
  if (exponent >= 0) {
    if (exponent >= 64 || (product >> (64 - exponent)) != 0) return std::nullopt;
    rounded = product << exponent;
  } else if (exponent > -128) {
    const int shift = -exponent;
    rounded = product >> shift;
    const Wide rest = product & ((Wide{1} << shift) - 1);
    const Wide half = Wide{1} << (shift - 1);
    if (rest > half || (rest == half && (rounded & 1) != 0)) ++rounded;
  }
  if ((rounded >> 64) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(rounded);
}

// The rounded magnitude as to_chars writes it in fixed notation: the
// integer digits (a lone 0 below 1), then a point and `decimals` digits
// when decimals > 0. Returns the length written into `text`, which must
// hold 20 digits and a point, or nothing when scaled_rounded has no value.
std::optional<std::size_t> fixed_text(double magnitude, int decimals, char* text) {
  const std::optional<std::uint64_t> scaled = scaled_rounded(magnitude, decimals);
  if (!scaled) return std::nullopt;
  char digits[std::numeric_limits<std::uint64_t>::digits10 + 1];
  const auto written = std::to_chars(digits, digits + sizeof digits, *scaled);
  const auto count = static_cast<std::size_t>(written.ptr - digits);
  const auto d = static_cast<std::size_t>(decimals);
  // Zeros in front of the digits, so that there is one integer digit.
  const std::size_t zeros = count > d ? 0 : d + 1 - count;
  const std::size_t integer_digits = count + zeros - d;
  char* out = text;
  for (std::size_t k = 0; k < count + zeros; ++k) {
    if (k == integer_digits) *out++ = '.';
    *out++ = k < zeros ? '0' : digits[k - zeros];
  }
  return static_cast<std::size_t>(out - text);
}

}  // namespace

std::string format_integer(std::int64_t value, int width) {
  // The magnitude in unsigned arithmetic, so that the most negative value
  // has one too.
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char text[1 + std::numeric_limits<std::uint64_t>::digits10 + 1];
  char* first = text;
  if (negative) *first++ = '-';
  const auto result = std::to_chars(first, text + sizeof text, magnitude);
  return right_justified(std::string_view(text, static_cast<std::size_t>(result.ptr - text)), width);
}

std::string format_fixed(double value, int width, int decimals) {
  if (!std::isfinite(value)) return special_value(value, width);
  if (width < 1 || decimals < 0) return asterisks(width);

  const bool minus = std::signbit(value);
  const auto d = static_cast<std::size_t>(decimals);
  const auto w = static_cast<std::size_t>(width);
  // The point, the decimals and the sign are needed whatever the integer
  // digits are; this also bounds d by w before anything is formatted.
  if (d + 1 + (minus ? 1 : 0) > w) return asterisks(width);

  // Both ways round the exact binary value to d decimals, an exact tie going
  // to the even digit.
  std::string digits(kMaxIntegerDigits + 1 + d, '\0');
  std::string_view rounded;
  if (const auto length = fixed_text(std::fabs(value), decimals, digits.data())) {
    rounded = std::string_view(digits.data(), *length);
  } else {
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), std::fabs(value),
                                      std::chars_format::fixed, decimals);
    if (result.ec != std::errc{}) return asterisks(width);
    rounded = std::string_view(digits.data(), static_cast<std::size_t>(result.ptr - digits.data()));
  }

  // With no decimals there is no point in the rounded text.
  std::string_view integer_part = rounded.substr(0, rounded.find('.'));
  const std::string_view fraction =
      decimals > 0 ? rounded.substr(integer_part.size() + 1) : std::string_view{};
  if (integer_part == "0") integer_part = {};
  const std::size_t n = integer_part.size();

  const std::size_t needed = n + 1 + d + (minus ? 1 : 0);
  if (needed > w) return asterisks(width);
  const bool leading_zero = n == 0 && needed < w;

  std::string field(w - needed - (leading_zero ? 1 : 0), ' ');
  if (minus) field += '-';
  if (leading_zero) field += '0';
  field.append(integer_part);
  field += '.';
  field.append(fraction);
  return field;
}

}  // namespace varscreen

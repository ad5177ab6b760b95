#include "io/number_format.hpp"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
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

  // to_chars rounds the exact binary value to d decimals, an exact tie going
  // to the even digit.
  std::string digits(kMaxIntegerDigits + 1 + d, '\0');
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), std::fabs(value),
                                    std::chars_format::fixed, decimals);
  if (result.ec != std::errc{}) return asterisks(width);
  std::string_view rounded(digits.data(), static_cast<std::size_t>(result.ptr - digits.data()));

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

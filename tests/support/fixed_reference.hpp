#pragma once
// A second, deliberately plain rendering of the report's number fields, used
// to check the program's own rendering in the format fuzz target and in a
// unit test. It shares no code with the program and uses no library number
// conversion: a finite double is expanded to its exact decimal value with a
// small big integer, rounded to the decimals by digit inspection (ties to the
// even digit), and laid out by the field rules word for word. It is slow
// (a subnormal takes some 80 big-integer products) and meant to be.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace varscreen::fixed_reference {

// The exact decimal value of a finite double's magnitude: `digits` holds the
// decimal digits of an integer N (most significant first, no leading zeros,
// "0" for zero) and the magnitude is N / 10^scale.
struct ExactDecimal {
  std::string digits;
  int scale = 0;
};

// Multiplies a little-endian base-1e9 number by a factor below 2^32.
inline void multiply_small(std::vector<std::uint32_t>& limbs, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : limbs) {
    const std::uint64_t product = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(product % 1000000000u);
    carry = product / 1000000000u;
  }
  while (carry != 0) {
    limbs.push_back(static_cast<std::uint32_t>(carry % 1000000000u));
    carry /= 1000000000u;
  }
}

// Multiplies by base^count, in steps of base^step (each below 2^32).
inline void multiply_power(std::vector<std::uint32_t>& limbs, std::uint32_t base, int step, int count) {
  std::uint32_t chunk = 1;
  for (int i = 0; i < step; ++i) chunk *= base;
  for (; count >= step; count -= step) multiply_small(limbs, chunk);
  std::uint32_t rest = 1;
  for (int i = 0; i < count; ++i) rest *= base;
  multiply_small(limbs, rest);
}

inline std::string limbs_to_digits(const std::vector<std::uint32_t>& limbs) {
  std::string text;
  for (std::size_t k = limbs.size(); k-- > 0;) {
    std::uint32_t limb = limbs[k];
    char group[9];
    for (int i = 8; i >= 0; --i) {
      group[i] = static_cast<char>('0' + limb % 10);
      limb /= 10;
    }
    text.append(group, 9);
  }
  const std::size_t first = text.find_first_not_of('0');
  return first == std::string::npos ? std::string("0") : text.substr(first);
}

// |value| = m * 2^e exactly; for e < 0 that is m * 5^-e / 10^-e.
inline ExactDecimal exact_decimal(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int e = -1074;
  if (biased != 0) {
    m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }
  std::vector<std::uint32_t> limbs{static_cast<std::uint32_t>(m % 1000000000u),
                                   static_cast<std::uint32_t>(m / 1000000000u % 1000000000u),
                                   static_cast<std::uint32_t>(m / 1000000000u / 1000000000u)};
  ExactDecimal exact;
  if (e >= 0) {
    multiply_power(limbs, 2, 31, e);
  } else {
    multiply_power(limbs, 5, 13, -e);
    exact.scale = -e;
  }
  exact.digits = limbs_to_digits(limbs);
  return exact;
}

// The magnitude rounded to `decimals` decimals, ties to even: the integer
// digits without leading zeros ("" below 1) and exactly `decimals` decimals.
struct RoundedMagnitude {
  std::string integer;
  std::string fraction;
};

inline RoundedMagnitude round_magnitude(const ExactDecimal& exact, int decimals) {
  // Write N / 10^scale with at least one integer digit and at least
  // `decimals` + 1 fraction digits, padding with zeros.
  std::string digits = exact.digits;
  if (static_cast<int>(digits.size()) <= exact.scale) {
    digits.insert(0, static_cast<std::size_t>(exact.scale - static_cast<int>(digits.size()) + 1), '0');
  }
  const std::size_t integer_count = digits.size() - static_cast<std::size_t>(exact.scale);
  if (exact.scale < decimals + 1) digits.append(static_cast<std::size_t>(decimals + 1 - exact.scale), '0');

  const std::size_t kept = integer_count + static_cast<std::size_t>(decimals);
  const char first_dropped = digits[kept];
  const bool rest_nonzero = digits.find_first_not_of('0', kept + 1) != std::string::npos;
  std::string result = digits.substr(0, kept);
  const bool odd = (result.back() - '0') % 2 == 1;
  const bool up = first_dropped > '5' || (first_dropped == '5' && (rest_nonzero || odd));
  if (up) {
    std::size_t i = result.size();
    while (i > 0 && result[i - 1] == '9') result[--i] = '0';
    if (i == 0) {
      result.insert(0, 1, '1');
    } else {
      ++result[i - 1];
    }
  }
  const std::size_t integer_digits = result.size() - static_cast<std::size_t>(decimals);
  RoundedMagnitude rounded;
  rounded.integer = result.substr(0, integer_digits);
  rounded.fraction = result.substr(integer_digits);
  const std::size_t nonzero = rounded.integer.find_first_not_of('0');
  rounded.integer = nonzero == std::string::npos ? std::string() : rounded.integer.substr(nonzero);
  return rounded;
}

inline std::string stars(int width) {
  return std::string(static_cast<std::size_t>(std::max(width, 0)), '*');
}

inline std::string right_justify(const std::string& text, int width) {
  if (static_cast<int>(text.size()) > width) return stars(width);
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

// Fixed-point field of width `width` (at least 1) with `decimals` decimals
// (0 to width).
inline std::string fixed_field(double value, int width, int decimals) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool sign_bit = (bits >> 63) != 0;
  const bool all_ones_exponent = ((bits >> 52) & 0x7ff) == 0x7ff;
  if (all_ones_exponent) {
    if (width < 3) return stars(width);
    const bool nan = (bits & ((std::uint64_t{1} << 52) - 1)) != 0;
    if (nan) return right_justify("NaN", width);
    if (!sign_bit) return right_justify(width > 7 ? "Infinity" : "Inf", width);
    return right_justify(width > 8 ? "-Infinity" : "-Inf", width);
  }
  const RoundedMagnitude rounded = round_magnitude(exact_decimal(value), decimals);
  const int n = static_cast<int>(rounded.integer.size());
  const int needed = n + 1 + decimals + (sign_bit ? 1 : 0);
  if (needed > width) return stars(width);
  const bool leading_zero = n == 0 && needed < width;
  std::string field(static_cast<std::size_t>(width - needed - (leading_zero ? 1 : 0)), ' ');
  if (sign_bit) field += '-';
  if (leading_zero) field += '0';
  field += rounded.integer;
  field += '.';
  field += rounded.fraction;
  return field;
}

// Integer field of width `width`: the digits of the magnitude, a minus for
// a negative value, right-justified, asterisks when too wide.
inline std::string integer_field(std::int64_t value, int width) {
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) magnitude = ~magnitude + 1;
  std::string digits;
  do {
    digits.insert(0, 1, static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits.insert(0, 1, '-');
  return right_justify(digits, width);
}

}  // namespace varscreen::fixed_reference

#pragma once
// The common case of a real item, read without the checking scanner: an
// optional sign, then digits with at most one decimal point, then an
// optional exponent E or e with an optional sign and digits, all of it
// short. std::from_chars takes such bytes as they stand and rounds them to
// the same double as the scanner, which builds its own text for the same
// call. Everything else (repeat counts, the exponent letters D and Q, an
// exponent sign without a letter, the special values, long digit strings,
// magnitudes out of range and every refused item) is left to the scanner.
// Inline: it runs once per value of the data matrix.

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <system_error>

namespace varscreen {

// Longer items, signs included, always go through the scanner.
inline constexpr std::size_t kMaxPlainDecimalLength = 40;

// When the bytes from begin on start with a plain decimal number that
// converts to a finite value, not zero by underflow: stores its value and
// returns the end of the number (at most `limit`). Otherwise returns
// nullptr and leaves value alone. The caller decides whether the byte at
// the end ends the item; only then is the number the whole item.
inline const char* read_plain_decimal(const char* begin, const char* limit, double& value) {
  if (begin == limit) return nullptr;
  // from_chars takes no plus sign, and its own minus would also let a
  // second sign through; the sign is applied here, which rounding to
  // nearest makes exact. Data mixes its signs at random, so neither step
  // branches on the sign: a mispredicted branch costs more than the rest
  // of this function.
  const bool negative = *begin == '-';
  const char* const p = begin + static_cast<int>(negative | (*begin == '+'));
  // A letter here would be one of the special values (or hexadecimal for
  // other formats), which the scanner words on its own.
  if (p == limit || !((*p >= '0' && *p <= '9') || *p == '.')) return nullptr;
  const char* const cap = begin + std::min(static_cast<std::size_t>(limit - begin), kMaxPlainDecimalLength);
  double magnitude = 0.0;
  const auto [end, error] = std::from_chars(p, cap, magnitude, std::chars_format::general);
  // A range error leaves the infinity or the zero to the scanner.
  if (error != std::errc{}) return nullptr;
  // The magnitude's sign bit is clear (digits alone never give a NaN), so
  // setting it negates, a zero included.
  value = std::bit_cast<double>(std::bit_cast<std::uint64_t>(magnitude) | (std::uint64_t{negative} << 63));
  return end;
}

}  // namespace varscreen

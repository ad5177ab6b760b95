#pragma once
// Rendering of numbers into fixed-width fields.

#include <cstdint>
#include <string>

namespace varscreen {

// Integer field of width w: right-justified, '-' for negatives, w asterisks
// when the value does not fit.
std::string format_integer(std::int64_t value, int width);

// Fixed-point field of width w with d decimals: the exact binary value
// rounded to d decimals with ties to even; '-' whenever the sign bit is set;
// a leading 0 for magnitudes below 1 when there is room; w asterisks on
// overflow; NaN, Infinity, -Infinity, Inf, -Inf for the special values.
std::string format_fixed(double value, int width, int decimals);

}  // namespace varscreen

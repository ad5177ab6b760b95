// The fixed-seed uniform random stream.
//
// The generator is the multiplicative-congruential recurrence
//   s(i) = (5^15 * s(i-1) + 1) mod 2^35,   s(0) = 91419377,
// the same numbers as three multiplications by 3125 in 64-bit reals, each
// reduced mod 2^35: every operand there is a whole number below 2^47, so
// those steps are exact and equal the integer recurrence. Unsigned 64-bit
// arithmetic wraps modulo 2^64, a multiple of 2^35, so keeping the low 35
// bits after the wrap gives the same s(i).

#include "sampling/random_stream.hpp"

#include <cstdint>

namespace varscreen {

namespace {

constexpr std::uint64_t kSeed = 91419377;
constexpr std::uint64_t kMultiplier = 30517578125;  // 3125^3 = 5^15
constexpr std::uint64_t kModulusMask = (std::uint64_t{1} << 35) - 1;
constexpr double kModulus = 34359738368.0;  // 2^35

}  // namespace

void generate_stream(Table1<float, kStreamLength>& stream) {
  std::uint64_t seed = kSeed;
  for (int i = 1; i <= kStreamLength; ++i) {
    seed = (kMultiplier * seed + 1) & kModulusMask;
    // s < 2^35 converts exactly and the division by a power of two is
    // exact; the one rounding is the conversion to a 32-bit real.
    const double exact = static_cast<double>(seed) / kModulus;
    stream(i) = static_cast<float>(exact);
  }
}

}  // namespace varscreen

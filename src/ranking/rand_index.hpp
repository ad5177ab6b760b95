#pragma once
// The adjusted Rand index from the four pair counts, shared by both randx
// versions so that they form the same numerator and denominator.

#include <cstdint>

namespace varscreen {

// Each count becomes a double before any product is formed; counts below
// 2^53 convert exactly, so a count that once fitted in 32 bits gives the
// same double, and the index the same bits, as it did then. With at most
// 500 objects every value below is a whole number under 2^34, so all steps
// but the last are exact and the index is the correctly rounded quotient
// of the two. No pair, or partitions that put no pair or every pair
// together in both, give 0.0 / 0.0: a quiet NaN.
inline double adjusted_rand_index(std::int64_t nboth, std::int64_t nfirst, std::int64_t nsecond,
                                  std::int64_t nneither, std::int64_t npairs) {
  const auto both = static_cast<double>(nboth);
  const auto first = static_cast<double>(nfirst);
  const auto second = static_cast<double>(nsecond);
  const auto neither = static_cast<double>(nneither);
  const auto pairs = static_cast<double>(npairs);
  const double p = (both + first) * (both + second);
  const double q = (second + neither) * (first + neither);
  const double s = p + q;
  const double numerator = (both + neither) * pairs - s;
  const double denominator = pairs * pairs - s;
  return numerator / denominator;
}

}  // namespace varscreen

#pragma once
// The adjusted Rand index from the four pair counts, shared by both randx
// versions so that they form the same numerator and denominator.

#include <cstdint>

namespace varscreen {

// With at most 500 objects every value below is a whole number under 2^34,
// so all steps but the last are exact and the index is the correctly
// rounded quotient of the two. No pair, or partitions that put no pair or
// every pair together in both, give 0.0 / 0.0: a quiet NaN.
inline double adjusted_rand_index(std::int32_t nboth, std::int32_t nfirst, std::int32_t nsecond,
                                  std::int32_t nneither, std::int32_t npairs) {
  const double both = nboth;
  const double first = nfirst;
  const double second = nsecond;
  const double neither = nneither;
  const double pairs = npairs;
  const double p = (both + first) * (both + second);
  const double q = (second + neither) * (first + neither);
  const double s = p + q;
  const double numerator = (both + neither) * pairs - s;
  const double denominator = pairs * pairs - s;
  return numerator / denominator;
}

}  // namespace varscreen

#pragma once
// The rounding bounds that let a Ward search on one live column rule out
// pairs by the distance of their means (argued in ward_mean_order.cpp).

#include <cmath>

namespace varscreen::ward_detail {

// Every computed cost lies within 2^-48 (ssq_a + ssq_q) + 2^-1000 of the
// exact cost of the stored sums.
inline constexpr double kCostSlack = 0x1p-48;
inline constexpr double kCostTiny = 0x1p-1000;
// A rounded sum of n <= 20,000 values is within 2^-38 of their magnitudes'
// sum, so every rounded mean is within this factor of the largest value.
inline constexpr double kMeanRoom = 1.0 + 0x1p-30;

// Whether two slots whose rounded means lie `gap` apart (computed, >= 0)
// surely cost more than `least`, each cost being at least d^2/2 - e for the
// exact distance d of the means, every rounded mean lying within
// `largest_mean` of zero.
inline bool mean_gap_rules_out(double gap, double largest_mean, double least, double e) {
  const double d = gap - (largest_mean + gap) * kCostSlack;
  if (!(d > 0.0)) return false;
  const double lower = (d * d * 0.5) * (1.0 - kCostSlack);
  const double upper = least + e;
  return lower > upper + std::abs(upper) * kCostSlack + kCostTiny;
}

}  // namespace varscreen::ward_detail

#pragma once
// Agreement totals, the exchange ordering and the largest-gap cut for any
// number of variables, indexed from 0. For 20 variables or fewer they give
// the bits of rank_variables and cut_at_largest_gap, step for step.

#include <cstddef>
#include <cstdint>
#include <span>

namespace varscreen {

// totals[q] = the sum of agreement[q * p + r] over r = 0..p-1, r != q, added
// one at a time in increasing r; p = totals.size(), agreement p x p.
void sum_agreements(std::span<const double> agreement, std::span<double> totals);

// On entry topri[q] is the total of variable q. Sets order[q] = q and sorts
// both into decreasing total with the exchange sort (ties and NaN totals as
// order_by_total leaves them). The spans have the same size.
void order_by_exchange(std::span<double> topri, std::span<std::int64_t> order);

struct GapCut {
  std::size_t kept = 0;  // the variables at ranks 0..kept-1 are kept
  double largest = 0.0;  // the largest drop between consecutive totals, 0.0 if none
};

// The largest-gap cut over totals in rank order.
GapCut cut_ordered_totals(std::span<const double> topri);

}  // namespace varscreen

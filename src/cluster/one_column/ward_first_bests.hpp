#pragma once
// The first cached bests of the Ward engine, when every slot is one object
// with a finite value in the one live column: each row's best later
// partner found among the values nearest to its own, rather than from the
// costs of every later pair.

#include <cstdint>

#include "cluster/kernels/ward_costs.hpp"

namespace varscreen::ward_detail {

// Room for n positions each.
struct FirstBestScratch {
  int* by_value;  // the positions in ascending order of value
  int* sorting;   // room for the sort
  std::uint64_t* keys[2];
  int* lower;   // each position's neighbour below in that order, or -1
  int* higher;  // and above, or -1
  // The least value above each position's own, +inf for none.
  double* next_larger;
};

// The values in order, their largest magnitude and how many distinct
// values there are.
struct ValueOrder {
  const int* by_value = nullptr;  // positions; nullptr when refused
  double largest = 0.0;
  int distinct = 0;
  bool whole = false;  // every value a whole number of magnitude at most kLargestWhole
};

// Whole numbers up to this magnitude, 20,000 of them, have sums, squares
// of sums and sums of squares below 2^53, all exact in doubles.
inline constexpr double kLargestWhole = 4096.0;

// The values t[0..n-1] in order (into the scratch's sort arrays), or
// nullptr, having sorted nothing, unless every value is finite and at most
// 2^480 in magnitude (sums of up to 20,000 of them then square without
// overflow).
ValueOrder order_by_value(const double* t, int n, FirstBestScratch scratch);

// For every position p in 0..n-1 of singletons (count 1, ess +0.0, ssq the
// square of t), from the order of their values: the first position q > p
// of least cost, by the scan's rule and with the bits the scan's kernels
// give, into best_cost[p] and best_partner[p] (slot[q]); NaN and 0 when p
// is the last. A row whose nearest values cannot settle it is searched
// whole with the kernels.
void singleton_bests(const CostInputs& in, const int* slot, int n, const ValueOrder& order,
                     const CostKernels& kernels, FirstBestScratch scratch, double* best_cost,
                     std::int32_t* best_partner);

}  // namespace varscreen::ward_detail

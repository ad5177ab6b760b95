#pragma once
// The active slots of one live column of finite values in the order of
// their means, so that a row can be searched among the slots whose means
// lie nearest to its own rather than over every later slot.

#include <cstdint>

#include "cluster/kernels/ward_costs.hpp"

namespace varscreen::ward_detail {

// By slot (slot i at index i - 1), for the active slots: each one's mean
// (its sum over its count, rounded) and its neighbours below and above in
// the order of the means (slot numbers, 0 for none).
struct MeanOrder {
  double* mean;
  int* lower;
  int* higher;
  bool on = false;
  double largest_value = 0.0;  // of the objects' values, in magnitude
  double largest_ssq = 0.0;    // of every slot's ssq so far
};

// The objects' values allow the order (finite, and small enough for the
// bound of ward_mean_order.cpp); n singletons, slot = position + 1,
// positions by_value in ascending order of value.
void start_mean_order(MeanOrder& order, const double* t, const double* ssq, const int* by_value, int n,
                      double largest_value);

// After slot jb was merged into ib, which now has sum t, count n and
// sum of squares ssq.
void merged_in_mean_order(MeanOrder& order, int ib, int jb, double t, double n, double ssq);

// The slots by position and their positions by slot.
struct Positions {
  const int* slot;
  const int* position;
  int npos;
};

// The first least cost of the row at position p over the later positions,
// as the kernels find it, searched among the slots of nearest mean; found
// false when the row was not settled within a few slots (the caller then
// searches it whole).
struct NearestLeast {
  Least least;
  bool found = false;
};
NearestLeast nearest_least(const MeanOrder& order, const CostInputs& in, Positions at, int p);

}  // namespace varscreen::ward_detail

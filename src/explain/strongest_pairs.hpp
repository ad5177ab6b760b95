#pragma once
// The pairs of variables whose partitions agree the most.

#include <vector>

#include "run/screening.hpp"

namespace varscreen::explain {

struct Pair {
  int first = 0;  // variable numbers, first < second
  int second = 0;
  double agreement = 0.0;
};

// At most `count` pairs q < r of variables 1..nvar, by decreasing adjusted
// Rand index (NaN pairs left out; equal ones in the order q, then r).
std::vector<Pair> strongest_pairs(const Screening& result, int nvar, std::size_t count);

}  // namespace varscreen::explain

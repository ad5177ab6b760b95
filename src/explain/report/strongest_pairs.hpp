#pragma once
// The pairs of variables whose partitions agree the most.

#include <cstddef>
#include <vector>

namespace varscreen::explain {

struct Explanation;

struct Pair {
  std::size_t first = 0;  // variable positions, first < second
  std::size_t second = 0;
  double agreement = 0.0;
};

// At most `count` pairs q < r of variables, by decreasing adjusted Rand
// index (NaN pairs left out; equal ones in the order q, then r).
std::vector<Pair> strongest_pairs(const Explanation& explanation, std::size_t count);

}  // namespace varscreen::explain

#pragma once
// The first leaf of a block of the neighbour pairs' tree
// (ward_pair_tree.hpp): read in vectors, without a branch on the values.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

namespace varscreen::ward_detail::pair_tree {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr std::int32_t kNoKey = std::numeric_limits<std::int32_t>::max();
// Leaves read together.
inline constexpr int kBlock = 16;

// Two doubles handled as one, and the lanes of their comparisons; the
// compilers' vector extension maps them to the machine's vector registers.
using Pair = double __attribute__((vector_size(16)));
using Lanes = long long __attribute__((vector_size(16)));

inline Pair load_pair(const double* at) {
  Pair v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// The least of a whole block's costs, taken in any order: the costs are
// never NaN, and the sign of a zero decides nothing.
inline double least_of_whole_block(const double* cost, int lo) {
  std::array<Pair, 4> m;
  for (int v = 0; v < 4; ++v) m[static_cast<std::size_t>(v)] = load_pair(cost + lo + 2 * v);
  for (int v = 4; v < kBlock / 2; ++v) {
    const Pair x = load_pair(cost + lo + 2 * v);
    Pair& mv = m[static_cast<std::size_t>(v % 4)];
    mv = x < mv ? x : mv;
  }
  m[0] = m[1] < m[0] ? m[1] : m[0];
  m[2] = m[3] < m[2] ? m[3] : m[2];
  m[0] = m[2] < m[0] ? m[2] : m[0];
  return m[0][1] < m[0][0] ? m[0][1] : m[0][0];
}

// The first leaf of lo..hi - 1 (at most kBlock leaves) under the scan's
// order: its least cost (+inf in a block of +infs), then, when more than
// one leaf holds that cost, the smallest key. A whole block is read in
// vectors: the least, then how many leaves hold it and the sum of their
// places, which is the place when there is one.
inline int first_of_block(const double* cost, const std::int32_t* key, int lo, int hi) {
  double least = kInf;
  int leaf = lo;
  int holding = 0;
  if (hi - lo == kBlock) {
    least = least_of_whole_block(cost, lo);
    const Pair target = {least, least};
    Lanes count = {0, 0};
    Lanes place = {0, 0};
    for (long long v = 0; v < kBlock / 2; ++v) {
      const Lanes at = load_pair(cost + lo + static_cast<int>(2 * v)) == target;  // -1 where equal
      count -= at;
      place += at & Lanes{2 * v, 2 * v + 1};
    }
    holding = static_cast<int>(count[0] + count[1]);
    leaf = lo + static_cast<int>(place[0] + place[1]);
  } else {
    for (int i = lo; i < hi; ++i) least = cost[i] < least ? cost[i] : least;
    holding = 2;
  }
  if (holding != 1) {
    leaf = hi;
    for (int i = lo; i < hi; ++i) {
      if (cost[i] == least && (leaf == hi || key[i] < key[leaf])) leaf = i;
    }
  }
  return leaf;
}

}  // namespace varscreen::ward_detail::pair_tree

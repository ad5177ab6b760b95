// Why the nearest values settle a row, bit for bit:
//
// For singletons a and b (values, ssq the rounded squares) the scan's cost
// is c = ((a*a + b*b) - ((a + b)^2) * 0.5), each operation rounded, and its
// exact counterpart T = (a - b)^2 / 2. With u = 2^-53 the rounding of the
// squares and their sum is at most 2u(a^2 + b^2), that of (a + b)^2 at
// most 3u(a + b)^2 / 2 <= 3u(a^2 + b^2) (the halving is exact), and that
// of the last subtraction u|c'| <= u(a^2 + b^2)(1 + 5u): so
// |c - T| <= 6.0000001u(a^2 + b^2), plus a few units of 2^-1075 where a
// result is subnormal. With M the largest |value| of the column, every
// cost of the set-up is within E = 2^-48 M^2 + 2^-1000 of its T (2^-48 is
// 32u, room for the rounding of E itself).
//
// Walking from a row's value outward in value order over the later
// positions only, T grows with the distance d = |a - b|, so once
// T - E > U, where U is the least cost computed so far for the row, every
// position further out on that side has a cost above U, hence above the
// row's least: it can be neither the least nor equal to it. Every position
// that could hold the least, or tie with it, is therefore visited, and its
// cost computed with the kernels' own operations; the first least among
// them, by the scan's rule (smaller cost, or equal cost at an earlier
// position), is the row's. T is bounded below from the computed d with a
// relative slack of 2^-48, far above the few roundings of d, d*d and the
// comparison.
//
// The later positions of each row are kept as a doubly linked list in
// value order (from a radix sort: a comparison sort's branches on random
// values cost more than every pair's cost in vectors) from which each row
// unlinks itself before it is searched, so that the nearest later values
// are its neighbours there. Equal values lie in position order, so the
// first of them after a row's own is the only one that can be its best. A column whose
// values lie far from zero compared with their spread (where E swamps the
// gaps) visits many positions; past kMaxVisits a row is searched whole.

#include "cluster/one_column/ward_first_bests.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "cluster/kernels/ward_cost_bodies.hpp"
#include "cluster/one_column/ward_value_sort.hpp"

namespace varscreen::ward_detail {

namespace {

constexpr int kNone = -1;
constexpr int kMaxVisits = 24;
constexpr double kSlack = 0x1p-48;
constexpr double kTiny = 0x1p-1000;
constexpr double kLargest = 0x1p480;

// Whether a value at distance d (computed, >= 0) from the row's value
// surely costs more than u_least, every cost being within e of its exact
// value.
bool surely_above(double d, double u_least, double e) {
  const double lower = (d * d * 0.5) * (1.0 - kSlack);
  const double upper = u_least + e;
  return lower > upper + std::abs(upper) * kSlack + kTiny;
}

// The row's least so far: position kNone before any cost.
struct RowLeast {
  int position = kNone;
  double cost = std::numeric_limits<double>::infinity();

  void take(int q, double c) {
    if (position == kNone || c < cost || (c == cost && q < position)) {
      position = q;
      cost = c;
    }
  }
};

}  // namespace

ValueOrder order_by_value(const double* t, int n, FirstBestScratch scratch) {
  double largest = 0.0;
  bool whole = true;
  for (int p = 0; p < n; ++p) {
    const double x = std::abs(t[p]);
    if (!(x <= kLargest)) return {};  // also infinite or NaN
    largest = std::max(largest, x);
    whole = whole && x == std::floor(x);
  }
  const int* order = sort_by_value(t, n, scratch);
  int distinct = n > 0 ? 1 : 0;
  for (int k = 1; k < n; ++k) distinct += t[order[k - 1]] < t[order[k]] ? 1 : 0;
  return {order, largest, distinct, whole && largest <= kLargestWhole};
}

void singleton_bests(const CostInputs& in, const int* slot, int n, const ValueOrder& value_order,
                     const CostKernels& kernels, FirstBestScratch scratch, double* best_cost,
                     std::int32_t* best_partner) {
  const double e = value_order.largest * value_order.largest * kSlack + kTiny;
  const double* t = in.t;
  const int* order = value_order.by_value;
  for (int k = 0; k < n; ++k) {
    scratch.lower[order[k]] = k > 0 ? order[k - 1] : kNone;
    scratch.higher[order[k]] = k + 1 < n ? order[k + 1] : kNone;
  }
  double larger = std::numeric_limits<double>::infinity();
  for (int k = n - 1; k >= 0; --k) {
    scratch.next_larger[order[k]] = larger;
    if (k > 0 && t[order[k - 1]] < t[order[k]]) larger = t[order[k]];
  }

  for (int p = 0; p < n; ++p) {
    // Unlink p: the list then holds exactly the later positions.
    const int below = scratch.lower[p];
    const int above = scratch.higher[p];
    if (below != kNone) scratch.higher[below] = above;
    if (above != kNone) scratch.lower[above] = below;

    const double a = t[p];
    RowLeast least;
    int visits = 0;
    if (below != kNone) least.take(below, body::row_cost<true>(in, p, below));
    if (above != kNone) least.take(above, body::row_cost<true>(in, p, above));
    for (int q = below == kNone ? kNone : scratch.lower[below]; q != kNone && visits <= kMaxVisits;
         q = scratch.lower[q], ++visits) {
      if (surely_above(a - t[q], least.cost, e)) break;
      least.take(q, body::row_cost<true>(in, p, q));
    }
    int q = above == kNone ? kNone : scratch.higher[above];
    if (above != kNone && t[above] == a) {
      // The later values equal to a follow `above`, at later positions:
      // their costs equal its own, so none of them can take over. Past
      // them, every value is at least the next larger one.
      if (surely_above(scratch.next_larger[p] - a, least.cost, e)) q = kNone;
      while (q != kNone && t[q] == a) q = scratch.higher[q];
    }
    for (; q != kNone && visits <= kMaxVisits; q = scratch.higher[q], ++visits) {
      if (surely_above(t[q] - a, least.cost, e)) break;
      least.take(q, body::row_cost<true>(in, p, q));
    }
    if (visits > kMaxVisits) {
      const Least whole = kernels.least_in_row(in, p, p + 1, n - 1, true);
      least = {};
      if (whole.position != kNoPosition) least.take(whole.position, whole.value);
    }
    best_cost[p] = least.position == kNone ? std::numeric_limits<double>::quiet_NaN() : least.cost;
    best_partner[p] = least.position == kNone ? 0 : slot[least.position];
  }
}

}  // namespace varscreen::ward_detail

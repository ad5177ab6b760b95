// Why the slots of nearest mean settle a row, bit for bit:
//
// Every slot's stored values are its sum t, count n, sum of squares ssq
// and ess: +0.0 for a single object, whose ssq is its rounded square, else
// ess = (ssq - (t*t)/n) with each operation rounded. With u = 2^-53, the
// exact w = ssq - ess differs from t^2/n by at most u t^2 for a single
// object and by at most 2.0001u t^2/n + u|ssq - (t*t)/n| for a merged slot;
// the rounded sums t and ssq of at most 20,000 members keep t^2/n below
// ssq (1 + 3nu), so |w - t^2/n| <= 3.0001u ssq.
//
// The cost of slots a and q, ((ssq_a + ssq_q) - (t_a + t_q)^2/(n_a + n_q)
// - ess_a) - ess_q with each operation rounded (in either order of the two
// slots), is exactly w_a + w_q - (t_a + t_q)^2/(n_a + n_q) up to its five
// roundings, at most 11.002u (ssq_a + ssq_q) together (the quotient is at
// most t_a^2/n_a + t_q^2/n_q, each partial result at most three times
// ssq_a + ssq_q). And t_a^2/n_a + t_q^2/n_q - (t_a + t_q)^2/(n_a + n_q) is
// g = h d^2 with h = n_a n_q/(n_a + n_q) >= 1/2 and d the distance of the
// exact means. So every cost is at least d^2/2 - 14.003u (ssq_a + ssq_q);
// with every ssq at most S (the largest so far; a sum of squares only
// grows), at least d^2/2 - E with E = 2^-48 (ssq_a + S) + 2^-1000 (2^-1000
// covers the few subnormal results).
//
// The means are kept rounded, each within u of the exact t/n of its slot
// and all of them within M (the largest |value|, times 1 + 2^-30) of zero,
// so the exact distance is at least the computed one less
// 2^-48 (M + computed).
// Walking outward from the row's slot in the order of the rounded means,
// that lower bound of d only grows; once d^2/2 - E exceeds the least cost
// U found so far among the later slots, no slot further out on that side
// can cost U or less, so none can be the row's least or tie with it. Every
// later slot that could is visited and its cost computed with the
// kernels' own operations, and the first least among them (smaller cost,
// or equal cost at an earlier position) is the row's.
//
// The values must be finite and at most 2^480 in magnitude: sums of 20,000
// of them then square without overflow.

#include "cluster/one_column/ward_mean_order.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cluster/kernels/ward_bounds.hpp"
#include "cluster/kernels/ward_cost_bodies.hpp"

namespace varscreen::ward_detail {

namespace {

constexpr int kNoSlot = 0;
constexpr int kNone = -1;
// Slots looked at (earlier ones included) before a row is searched whole.
constexpr int kMaxVisits = 48;

int& lower_of(const MeanOrder& order, int slot) {
  return order.lower[slot - 1];
}
int& higher_of(const MeanOrder& order, int slot) {
  return order.higher[slot - 1];
}

void unlink(MeanOrder& order, int slot) {
  const int below = lower_of(order, slot);
  const int above = higher_of(order, slot);
  if (below != kNoSlot) higher_of(order, below) = above;
  if (above != kNoSlot) lower_of(order, above) = below;
}

}  // namespace

void start_mean_order(MeanOrder& order, const double* t, const double* ssq, const int* by_value, int n,
                      double largest_value) {
  order.on = true;
  order.largest_value = largest_value;
  order.largest_ssq = 0.0;
  for (int k = 0; k < n; ++k) {
    const int slot = by_value[k] + 1;
    order.mean[slot - 1] = t[by_value[k]];
    order.lower[slot - 1] = k > 0 ? by_value[k - 1] + 1 : kNoSlot;
    order.higher[slot - 1] = k + 1 < n ? by_value[k + 1] + 1 : kNoSlot;
    order.largest_ssq = std::max(order.largest_ssq, ssq[by_value[k]]);
  }
}

void merged_in_mean_order(MeanOrder& order, int ib, int jb, double t, double n, double ssq) {
  unlink(order, jb);
  order.largest_ssq = std::max(order.largest_ssq, ssq);
  const double mean = t / n;
  order.mean[ib - 1] = mean;
  // The new mean lies between the two old ones: walk from ib's old place.
  int below = lower_of(order, ib);
  int above = higher_of(order, ib);
  unlink(order, ib);
  while (below != kNoSlot && order.mean[below - 1] > mean) {
    above = below;
    below = lower_of(order, below);
  }
  while (above != kNoSlot && order.mean[above - 1] < mean) {
    below = above;
    above = higher_of(order, above);
  }
  lower_of(order, ib) = below;
  higher_of(order, ib) = above;
  if (below != kNoSlot) higher_of(order, below) = ib;
  if (above != kNoSlot) lower_of(order, above) = ib;
}

NearestLeast nearest_least(const MeanOrder& order, const CostInputs& in, Positions at, int p) {
  const int own = at.slot[p];
  const double mean = order.mean[own - 1];
  const double e = (in.ssq[p] + order.largest_ssq) * kCostSlack + kCostTiny;
  const double largest_mean = order.largest_value * kMeanRoom;
  Least least{kNone, std::numeric_limits<double>::infinity()};
  const auto take = [&](int slot) {
    if (slot <= own) return;
    const int q = at.position[slot - 1];
    const double c = body::row_cost<false>(in, p, q);
    if (least.position == kNone || c < least.value || (c == least.value && q < least.position))
      least = {q, c};
  };
  int visits = 0;
  // Both sides, nearest first; a side ends where the bound rules out the
  // rest of it, or at its end.
  int below = lower_of(order, own);
  int above = higher_of(order, own);
  while (below != kNoSlot || above != kNoSlot) {
    if (++visits > kMaxVisits) return {};
    if (below != kNoSlot) {
      if (least.position != kNone &&
          mean_gap_rules_out(mean - order.mean[below - 1], largest_mean, least.value, e)) {
        below = kNoSlot;
      } else {
        take(below);
        below = lower_of(order, below);
      }
    }
    if (above != kNoSlot) {
      if (least.position != kNone &&
          mean_gap_rules_out(order.mean[above - 1] - mean, largest_mean, least.value, e)) {
        above = kNoSlot;
      } else {
        take(above);
        above = higher_of(order, above);
      }
    }
  }
  return {least, true};
}

}  // namespace varscreen::ward_detail

// Why merging neighbours in the order of the means gives the scan's merges,
// bit for bit:
//
// Take each active slot as its count n at its exact mean x = t/n (t and n
// as stored). Merging slots a and b costs exactly D(a, b) = h (x_a - x_b)^2,
// h = n_a n_b/(n_a + n_b). For slots i, k, j with x_i <= x_k <= x_j and
// L = min(D(i, k), D(k, j)): x_k - x_i >= sqrt(L/h_ik) and
// x_j - x_k >= sqrt(L/h_kj), so
//   D(i, j) >= L (sqrt(h_ij/h_ik) + sqrt(h_ij/h_kj))^2.
// As h_ij/h_ik >= n_j/(n_i + n_j) and h_ij/h_kj >= n_i/(n_i + n_j), the
// factor is at least 1 + 2 sqrt(n_i n_j)/(n_i + n_j) >= 1 + 1/sqrt(N), N
// the number of objects (n_i n_j >= n_i + n_j - 1, n_i + n_j <= N), and so
// at least 1 + g for the power of two g <= 1/sqrt(N). With the slots in a
// list ordered by exact mean, induction over the slots between them gives:
// a pair that are not neighbours costs at least (1 + g) A, A the least
// exact cost of the neighbour pairs between them.
//
// Every computed cost lies within E = 2^-47 S + 2^-1000 of its exact cost,
// S the largest ssq so far (the bound of ward_mean_order.cpp, with both
// ssq at most S). Let m be the least computed cost of a neighbour pair. A
// pair that are not neighbours and compute at most m have
// (1 + g) A - E <= m, and the neighbour pair of exact cost A computes at
// most A + E <= (m + E)/(1 + g) + E = tau. So when no neighbour pair
// computes tau or less (m exceeds about 2E/g), every other pair computes
// more than m, and the scan's pair is the neighbour pair of cost m that
// comes first in the scan (lowest slot, then lowest partner): the tree
// below holds the neighbour pairs in that order. Otherwise the pairs
// around each neighbour pair of cost at most tau are computed, out to
// where the distance of the rounded means rules out a cost of m (every
// cost is at least d^2/2 - E, d the exact distance); should one of them
// come before the neighbours' pair in the scan, the try stops.
//
// The list starts as the values in order (equal values by position), or,
// when copies of the values were gathered first (whole numbers below, the
// others in ward_gather_ties.cpp), as the slots left, one a value: their
// rounded means are then checked to ascend strictly. A
// merged slot takes the place of its two, between whose means its exact
// mean would lie but for the rounding of its sum; so its rounded mean is
// checked to lie strictly between its neighbours' (rounding keeps order,
// so the exact means are then in order too). Equal rounded means are kept
// only between single objects, whose means are their values. Anything
// else stops the try.
//
// Columns of up to kMaxAdjacentSlots (20,000) objects take this path;
// longer ones take the long-column rule (ward_long.hpp) instead.
//
// The pairs spanning a cheap neighbour pair are few unless E swamps the
// costs (values far from zero compared with their spread): past a budget
// of computed costs the try stops, as it costs more than it saves there.

#include "cluster/one_column/ward_adjacent.hpp"

#include <cmath>
#include <cstdint>

#include "cluster/kernels/ward_bounds.hpp"
#include "cluster/kernels/ward_cost_bodies.hpp"
#include "cluster/one_column/ward_gather_ties.hpp"
#include "cluster/one_column/ward_merge.hpp"
#include "cluster/one_column/ward_pair_tree.hpp"

namespace varscreen::ward_detail {

namespace {

using pair_tree::ascending;
using pair_tree::key_of;
using pair_tree::kInf;
using pair_tree::kNoKey;
using pair_tree::kNoRank;
using pair_tree::PairTree;
using pair_tree::PositionPair;

constexpr double kTauRoom = 0x1p-40;

// The larger of two sums of squares, written so that the compilers take a
// max instruction rather than a branch on values that go either way.
double larger(double a, double b) {
  return a < b ? b : a;
}

// The list of active slots by mean, by rank (a rank is a place in the
// starting order of values; a merged slot keeps the lower rank of its
// two).
struct MeanList {
  int* at;  // position of the slot at each rank
  int* lower;
  int* higher;
  double* mean;  // rounded
};

class Adjacent {
 public:
  // The list of the active slots in the order of their values (merged
  // slots only of equal values, whose mean is their value).
  Adjacent(const ValueOrder& order, int nvar, WardTables& st)
      : st_(st),
        nvar_(nvar),
        n_(st.npos),
        in_{st.live_t[0], st.ssq, st.ess, st.count},
        list_{st.first_bests.lower, st.mean_order.lower, st.mean_order.higher, st.mean_order.mean},
        cost_(st.best_cost),
        key_(st.best_partner),
        tree_(st.npos, st.best_cost, st.best_partner, {st.row, st.position, st.search_again}),
        largest_mean_(order.largest * kMeanRoom),
        budget_(4 * st.npos + 256) {
    int last = kNoRank;
    for (int k = 0; k < n_; ++k) {
      const int p = order.by_value[k];
      list_.at[k] = p;
      list_.higher[k] = kNoRank;
      if (st.members(p + 1) == 0) {
        list_.lower[k] = kNoRank;
        continue;
      }
      list_.mean[k] = in_.t[p] / in_.count[p];
      list_.lower[k] = last;
      if (last != kNoRank) list_.higher[last] = k;
      last = k;
      largest_ssq_ = larger(largest_ssq_, in_.ssq[p]);
    }
    ordered_ = strictly_ordered();
    int root = 1;
    while (root * root < n_) root *= 2;
    shrink_ = 1.0 / (1.0 + 1.0 / root);
    for (int k = 0; k < n_; ++k) set_pair(k);
    tree_.build();
  }

  // Whether the list is in the order of exact means to start with.
  bool ordered() const { return ordered_; }

  // Merges from `nleft` clusters down to `target`.
  AdjacentRun run(int nleft, int target) {
    AdjacentRun result;
    do {
      const int k = tree_.first();
      if (!proven(k, result)) return result;
      if (!merge(k)) return result;
      nleft = nleft - 1;
    } while (nleft > target);
    result.done = true;
    return result;
  }

 private:
  // Rounded means in strictly ascending order keep the exact ones in the
  // same order; equal ones only between single objects, whose means are
  // their values.
  bool strictly_ordered() const {
    for (int k = 0; k < n_; ++k) {
      const int above = list_.higher[k];
      if (above == kNoRank || list_.mean[k] < list_.mean[above]) continue;
      if (in_.count[list_.at[k]] != 1.0 || in_.count[list_.at[above]] != 1.0) return false;
    }
    return true;
  }

  // The positions of the slots at ranks a and b, lower first.
  PositionPair positions(int a, int b) const { return ascending(list_.at[a], list_.at[b]); }
  // The cost and key of the pair of slots at positions pq.
  double cost_of(PositionPair pq) const { return body::row_cost<false>(in_, pq.lower, pq.higher); }

  // The pair of rank k with its neighbour above; none for a rank without
  // one, or whose slot was merged away.
  void set_pair(int k) {
    const int above = list_.higher[k];
    if (above == kNoRank) {
      cost_[k] = kInf;
      key_[k] = kNoKey;
      return;
    }
    const PositionPair pq = positions(k, above);
    cost_[k] = cost_of(pq);
    key_[k] = key_of(pq);
  }

  // Whether the neighbour pair at rank k, of least cost m, is the scan's
  // pair (see the top of the file).
  bool proven(int k, AdjacentRun& result) {
    const double m = cost_[k];
    const double e = largest_ssq_ * (2.0 * kCostSlack) + kCostTiny;
    // The few roundings here, that of shrink_ included, lie far inside the
    // room added.
    double tau = (m + e) * shrink_ + e;
    tau = tau + (std::abs(tau) + std::abs(m) + e) * kTauRoom + kCostTiny;
    if (m > tau) return true;
    ++result.checks;
    const std::int32_t first_key = key_[k];
    // The pairs spanning each neighbour pair of cost at most tau, out to
    // where the means lie too far apart for a cost of m.
    return tree_.each_at_most(tau, [&](int c) {
      const int c_above = list_.higher[c];
      for (int x = c; x != kNoRank; x = list_.lower[x]) {
        if (mean_gap_rules_out(list_.mean[c_above] - list_.mean[x], largest_mean_, m, e)) break;
        for (int y = c_above; y != kNoRank; y = list_.higher[y]) {
          if (mean_gap_rules_out(list_.mean[y] - list_.mean[x], largest_mean_, m, e)) break;
          if (y == list_.higher[x]) continue;
          if (--budget_ < 0) return false;
          const PositionPair pq = positions(x, y);
          const double cost = cost_of(pq);
          if (cost < m || (cost == m && key_of(pq) < first_key)) return false;
        }
      }
      return true;
    });
  }

  // Merges the neighbours at rank k and the one above, keeping the list in
  // order of exact means; false when that order cannot be shown.
  bool merge(int k) {
    const int r = list_.higher[k];
    const PositionPair merged = positions(k, r);
    const int pb = merged.lower;
    const int pj = merged.higher;
    merge_sums(st_, pb, pj, nvar_);
    largest_ssq_ = larger(largest_ssq_, st_.ssq[pb]);

    list_.at[k] = pb;
    const int above = list_.higher[r];
    list_.higher[k] = above;
    if (above != kNoRank) list_.lower[above] = k;
    cost_[r] = kInf;
    key_[r] = kNoKey;

    list_.mean[k] = in_.t[pb] / in_.count[pb];
    const int below = list_.lower[k];
    if (below != kNoRank && !(list_.mean[below] < list_.mean[k])) return false;
    if (above != kNoRank && !(list_.mean[k] < list_.mean[above])) return false;
    set_pair(k);
    if (below != kNoRank) set_pair(below);
    tree_.merged(below, k, r);
    return true;
  }

  WardTables& st_;
  int nvar_;
  int n_;
  CostInputs in_;
  MeanList list_;
  double* cost_;
  std::int32_t* key_;
  PairTree tree_;
  double largest_mean_;
  double largest_ssq_ = 0.0;
  double shrink_ = 1.0;  // 1/(1 + g)
  int budget_;
  bool ordered_ = false;
};

}  // namespace

namespace {

// Whole numbers of small magnitude: every sum, square and quotient of a
// cost between slots of one value is exact, so each such pair costs
// exactly +0 (its ess are +0 and its two terms equal), and every pair of
// two values, whose exact cost is at least 1/2, computes more than 1/4
// (E is below 2^-47 * 20,000 * 4096^2 < 2^-8). While some value is held
// by two active slots, the scan's pair is therefore the first slot in
// slot order that has a later slot of its value, with the first such.
// That slot is the first of its value (an earlier one would have been
// first), and it stays first until its value has one slot: each value is
// gathered into its first object in turn, in the order of those objects,
// and the values' members come in slot order in the stable sort. Makes
// the merges until `target` clusters are left or each value has one slot,
// and returns the clusters left.
int gather_equal_values(const ValueOrder& order, int nvar, int target, WardTables& st) {
  const int n = st.npos;
  // rank[p]: the place of position p in the order of values; starts[k]:
  // whether the value at place k differs from the one before it, found
  // before any merge changes the sums.
  int* rank = st.first_bests.higher;
  int* starts = st.search_again;
  const double* t = st.live_t[0];
  for (int k = 0; k < n; ++k) {
    rank[order.by_value[k]] = k;
    starts[k] = k == 0 || t[order.by_value[k - 1]] != t[order.by_value[k]] ? 1 : 0;
  }
  int nleft = n;
  for (int p = 0; p < n && nleft > target; ++p) {
    const int k = rank[p];
    if (starts[k] == 0) continue;  // not the first of its value
    for (int q = k + 1; q < n && starts[q] == 0 && nleft > target; ++q) {
      merge_sums(st, p, order.by_value[q], nvar);
      nleft = nleft - 1;
    }
  }
  return nleft;
}

}  // namespace

AdjacentRun agglomerate_adjacent(const ValueOrder& order, int nvar, int target, WardTables& st) {
  if (st.npos < 2 || st.npos > kMaxAdjacentSlots || st.nlive != 1 || order.by_value == nullptr) return {};
  int nleft = st.npos;
  // (With no more objects than clusters, the one merge is left to the
  // neighbours' search, which takes it as well.)
  const bool ties = order.distinct < st.npos && st.npos > target;
  if (order.whole && ties) {
    nleft = gather_equal_values(order, nvar, target, st);
    if (nleft <= target) return {true, 0};
  } else if (ties) {
    const GatheredTies gathered = gather_ties(order, nvar, target, st);
    if (gathered.refused) return {};
    nleft = gathered.nleft;
    if (nleft <= target) return {true, 0};
    // Many equal values left as they are make many equal means, which the
    // search around the cheapest pairs cannot tell apart: the engine's
    // rows do better there.
    if (!gathered.tried && order.distinct * 4 < st.npos * 3) return {};
  }
  Adjacent adjacent(order, nvar, st);
  return adjacent.run(nleft, target);
}

}  // namespace varscreen::ward_detail

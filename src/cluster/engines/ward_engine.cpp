// Ward agglomeration with cached best partners; the same merges, and the
// same bits in the clusters' sums, as reference::ward, on every input.
//
// Why the results are identical:
//   - A pair's cost depends only on the two slots, so the cost of a pair
//     that no merge has touched is what the full scan would compute again.
//     Costs are formed by the scan's operations in the scan's order; the
//     two slots' values are added in either order, which IEEE addition
//     does not mind, and the two ess terms are subtracted lower slot first.
//   - Columns whose values are all zero (of either sign) are left out of
//     the pair costs. Their slot sums are zeros, so each left-out term is
//     (+-0 + +-0)^2 = +0, and adding +0 to the running sum s changes
//     nothing: s starts at +0 and only ever has squares (never -0) added,
//     and x + +0 == x for every x other than -0. A NaN is not zero, so a
//     column holding one is kept. The merge itself, ssq and the centroids
//     still use every column, so t keeps the right sign of zero; the sum
//     of squares in a merged slot's ess leaves them out for the same
//     reason as the pair costs.
//   - The member count n = nmem(i) + nmem(j) is added in doubles: counts
//     below 2^53 are exact either way.
//   - The scan merges the first pair of least cost: smallest i, then
//     smallest j, strict comparison, NaN never chosen. Each slot caches its
//     best later partner under exactly that rule (a smaller cost, or an
//     equal cost at a lower-numbered partner); the pair merged is the
//     first slot, in ascending order, whose cached best is strictly
//     smaller, with its partner. Nearest-neighbour chains or heaps would
//     not keep this order on tied data.
//   - After merging jb into ib, a slot's cached best can change only if
//     its row held ib or jb. A row before ib compares its best with its new
//     cost to ib by the same rule; a row whose best was ib or jb and whose
//     new cost to ib does not take over is marked stale (below).
//   - A stale row keeps its old best cost as a lower bound of its least
//     cost, and is searched again only when that bound comes out least.
//     The bound holds without any property of Ward's costs in floating
//     point, because no cost in a row ever changes unseen: after a merge
//     of jb into ib, a row's cost with any other slot is the very
//     computation it was (same operands, same operations), its cost with
//     jb is gone, and its cost with ib is computed afresh and compared
//     with the cached value then and there. So when a row loses its best
//     (old cost b), every cost left in it is one that lost to b, hence
//     >= b (or NaN), and the new cost to ib is > b or NaN (an equal one
//     takes over). A stale row with bound b stays so at a later merge
//     unless its new cost to that merge's ib is strictly below b; every
//     other cost of the row is >= b, so that new cost is then the row's
//     first least, and the row is exact again.
//   - The pair merged is found from the cached values: the first position
//     whose value is strictly least. If that row is stale, it is searched
//     and the least taken again; once an exact row p comes out first with
//     value v, every row before it has a value (exact or bound) > v and
//     every row after it one >= v, so p holds the scan's first least
//     pair. A stale bound is never NaN (a row whose best is NaN has no
//     partner to lose), so when a stale row exists some value is found.
//   - That first least position is found through blocks of kBlockSize
//     rows, each with the least value it holds and the first position
//     holding it: the first block whose least is the least of all holds
//     it, since every earlier block holds only larger values or NaN. Both
//     are exact, not bounds: a best that falls below the block's least, or
//     equals it at an earlier position, takes them over (a best falls only
//     at a comparison with the merged slot), and when the row at the first
//     position gets a larger or NaN best the block is read again (a row
//     after it may hold the same least; one before it cannot, or it would
//     be first). Any other row's change leaves both true. Only the values
//     take part, so a stale bound counts as the value it is.
//   - No pair below the start value: as in the reference, the least-cost
//     pair is merged anyway (which the cached bests already give), and when
//     every cost is NaN the first two active slots. Whenever some cost is
//     below 9.9e12 the least-cost pair is the pair the straight scan
//     finds, so no start-value comparison is needed.
//
// Costs: the slots are kept packed in ascending order, so every cost loop
// runs over contiguous arrays and vectorises. A merged-away slot leaves a
// hole whose every cost is NaN, and the arrays are closed up only once a
// few holes have gathered, rather than moved at every merge. With one live
// column of finite values, the set-up finds each row's best among the
// values nearest to its own (ward_first_bests.cpp); otherwise it computes
// nsub(nsub-1)/2 costs. Each merge then computes the merged slot's costs
// with every active slot, plus a row for each stale row that comes out
// least.
//
// Before all this, one live column of mostly distinct values, or of small
// whole numbers (whose equal values are gathered first, at exactly zero
// cost), is first tried by merges of neighbours in the order of the means
// (ward_adjacent.cpp), which need no search of rows at all; the cached
// bests above take over, from the start, only when one of those merges
// cannot be proven the scan's.

#include "cluster/engines/ward_engine.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "cluster/kernels/ward_limits.hpp"
#include "cluster/one_column/ward_adjacent.hpp"
#include "cluster/one_column/ward_merge.hpp"

namespace varscreen::ward_detail {

namespace {

constexpr int kNone = -1;      // no position
constexpr int kNoPartner = 0;  // no slot
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The replacement rule of the scan for cost c of the pair with `candidate`
// against the best so far (best_at kNoPartner for none yet): a smaller
// cost, or an equal cost at a lower-numbered candidate; a NaN cost never
// replaces and never counts.
bool beats(double c, int candidate, double best, int best_at) {
  if (best_at == kNoPartner) return !std::isnan(c);
  return c < best || (c == best && candidate < best_at);
}

// Two doubles handled as one; the compilers' vector extension maps it to
// the machine's vector registers and falls back to scalar code elsewhere.
using Pair = double __attribute__((vector_size(16)));

Pair load_pair(const double* p) {
  Pair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The least of d[lo..hi], NaN never counting (+inf when every entry is
// NaN), taken in any order: only the sign of a zero can depend on it, and
// no comparison sees that.
[[gnu::always_inline]] inline double least_value(const double* d, int lo, int hi) {
  Pair m0 = {kInf, kInf};
  Pair m1 = {kInf, kInf};
  int p = lo;
  for (; p + 3 <= hi; p += 4) {
    const Pair a = load_pair(d + p);
    const Pair b = load_pair(d + p + 2);
    m0 = a < m0 ? a : m0;
    m1 = b < m1 ? b : m1;
  }
  m0 = m1 < m0 ? m1 : m0;
  double least = m0[1] < m0[0] ? m0[1] : m0[0];
  for (; p <= hi; ++p) least = d[p] < least ? d[p] : least;
  return least;
}

// The first position p in lo..hi whose v[p] is least, NaN never counting,
// or kNone when every entry is NaN: the winner of an ascending scan that
// replaces only on a strictly smaller value. Found in two passes: the
// least value (taken in any order: only the sign of a zero can depend on
// it, and no comparison sees that), then the first entry equal to it.
// A least value of +inf is found like any other; when every entry is
// NaN, no entry equals the start value +inf.
[[gnu::always_inline]] inline int first_least(const double* d, int lo, int hi) {
  const double least = least_value(d, lo, hi);
  const Pair target = {least, least};
  int p = lo;
  for (; p + 3 <= hi; p += 4) {
    const auto hit = (load_pair(d + p) == target) | (load_pair(d + p + 2) == target);
    if (hit[0] != 0 || hit[1] != 0) break;
  }
  for (; p <= hi; ++p)
    if (d[p] == least) return p;
  return kNone;
}

// The costs of the slot at position a with the slots at positions lo..hi.
// For `a_lower` the slot at a is the lower of each pair (lo > a) and the
// costs go to row, else it is the higher (hi < a) and they go to
// column; either way the ess of the lower slot is subtracted first.
// With `singletons` every slot involved has one member, so n = 2.0, and
// s / 2.0 is taken as s * 0.5: both are the exact half of s, rounded
// alike (the set-up's costs, a third of all, are thus spared a division).
template <bool a_lower, bool singletons = false>
void pair_costs(WardTables& st, int a, int lo, int hi) {
  double* out = a_lower ? st.row : st.column;
  for (int q = lo; q <= hi; ++q) out[q] = 0.0;
  for (int m = 0; m < st.nlive; ++m) {
    const double* tk = st.live_t[static_cast<std::size_t>(m)];
    const double ta = tk[a];
    for (int q = lo; q <= hi; ++q) out[q] = out[q] + (ta + tk[q]) * (ta + tk[q]);
  }
  const double ca = st.count[a];
  const double sa = st.ssq[a];
  const double ea = st.ess[a];
  for (int q = lo; q <= hi; ++q) {
    if constexpr (singletons) {
      out[q] = (((sa + st.ssq[q]) - out[q] * 0.5) - ea) - st.ess[q];
    } else if constexpr (a_lower) {
      out[q] = (((sa + st.ssq[q]) - out[q] / (ca + st.count[q])) - ea) - st.ess[q];
    } else {
      out[q] = (((st.ssq[q] + sa) - out[q] / (st.count[q] + ca)) - st.ess[q]) - ea;
    }
  }
}

// The values the one-column kernels read.
CostInputs cost_inputs(const WardTables& st) {
  return {st.live_t[0], st.ssq, st.ess, st.count};
}

// Recomputes the least of block b and its first position from the bests
// it holds.
void refresh_block(WardTables& st, const CostKernels& kernels, int b) {
  const int lo = b << kBlockShift;
  const Least least = kernels.least_of_block(st.best_cost, lo, std::min(lo + kBlockSize, st.npos) - 1);
  st.block_least[b] = least.position == kNone ? kInf : least.value;
  st.block_at[b] = least.position == kNone ? kNoLeast : least.position;
}

void refresh_blocks(WardTables& st, const CostKernels& kernels, int from_position) {
  const int blocks = blocks_for(st.npos);
  for (int b = from_position >> kBlockShift; b < blocks; ++b) refresh_block(st, kernels, b);
}

// Sets the best of row p to `cost` (at partner slot `partner`) and keeps
// its block's least and first position: a smaller cost, or the same cost
// at an earlier position, takes over; when the row that held the first
// least gets something else (larger, or NaN), the block is read again,
// as a later row may hold the same least.
void set_best(WardTables& st, const CostKernels& kernels, int p, double cost, int partner) {
  st.best_cost[p] = cost;
  st.best_partner[p] = partner;
  const int b = p >> kBlockShift;
  if (cost < st.block_least[b] || (cost == st.block_least[b] && p < st.block_at[b])) {
    st.block_least[b] = cost;
    st.block_at[b] = p;
  } else if (p == st.block_at[b] && !(cost == st.block_least[b])) {
    refresh_block(st, kernels, b);
  }
}

// The best later partner of the slot at position p (kNone for none) and
// its cost.
template <bool singletons = false>
Least search_row(WardTables& st, const CostKernels& kernels, int p) {
  if (p + 1 < st.npos && st.mean_order.on) {
    const NearestLeast nearest =
        nearest_least(st.mean_order, cost_inputs(st), {st.slot, st.position, st.npos}, p);
    if (nearest.found) return nearest.least;
  }
  if (p + 1 < st.npos && st.nlive == 1) {
    return kernels.least_in_row(cost_inputs(st), p, p + 1, st.npos - 1, singletons);
  }
  if (p + 1 < st.npos) {
    pair_costs<true, singletons>(st, p, p + 1, st.npos - 1);
    const int q = first_least(st.row, p + 1, st.npos - 1);
    if (q != kNone) return {q, st.row[q]};
  }
  return {};
}

// Searches the row of the slot at position p for its best later partner.
void rescan(WardTables& st, const CostKernels& kernels, int p) {
  const Least least = search_row(st, kernels, p);
  if (least.position == kNone) {
    set_best(st, kernels, p, kNaN, kNoPartner);
  } else {
    set_best(st, kernels, p, least.value, st.slot[least.position]);
  }
}

// The first position whose cached best is strictly least (kNone when
// every one is NaN): the first position holding the least of the first
// block of least value, since every earlier block's values are larger or
// NaN. A least of +inf may sit in a block after some blocks of NaNs only
// (also +inf), so that rare case reads every row. The search over the
// blocks is a plain loop: on a few dozen values a call through the kernel
// table costs more than it saves.
int least_best(const WardTables& st, const CostKernels& kernels) {
  // Strictly smaller only, so the first of equal values stays; NaN never
  // compares below.
  const int blocks = blocks_for(st.npos);
  int block = kNone;
  double least = kInf;
  for (int b = 0; b < blocks; ++b) {
    if (st.block_least[b] < least) {
      least = st.block_least[b];
      block = b;
    }
  }
  if (block == kNone) return kernels.least_of(st.best_cost, 0, st.npos - 1).position;
  return st.block_at[block];
}

void set_up(WardTables& st, const WardData& data) {
  const int nsub = data.nsub;
  const int nvar = data.nvar;
  st.npos = nsub;
  st.holes = 0;
  st.first_hole = nsub;
  st.mean_order.on = false;
  // Whether each column holds a value other than a zero (NaN included),
  // gathered row by row as the values are read.
  std::array<bool, kMaxVariables> nonzero{};
  for (int i = 1; i <= nsub; ++i) {
    st.members(i) = 1;
    double ssq = 0.0;
    for (int k = 1; k <= nvar; ++k) {
      const double x = data.at(i, k);
      st.t_at(i, k) = x;
      ssq = ssq + x * x;
      nonzero[static_cast<std::size_t>(k - 1)] |= x != 0.0;
    }
    st.slot[i - 1] = i;
    st.position[i - 1] = i - 1;
    st.ssq[i - 1] = ssq;
    st.ess[i - 1] = 0.0;
    st.count[i - 1] = 1.0;
  }

  st.nlive = 0;
  for (int k = 1; k <= nvar; ++k) {
    if (!nonzero[static_cast<std::size_t>(k - 1)]) continue;
    st.live_column[static_cast<std::size_t>(st.nlive)] = k;
    double* column = st.live_t[static_cast<std::size_t>(st.nlive++)];
    for (int i = 1; i <= nsub; ++i) column[i - 1] = data.at(i, k);
  }
}

// Merges the slot at position pj into the one at pb with the reference's
// operations, and leaves a hole at pj.
void merge(WardTables& st, const CostKernels& kernels, int pb, int pj, int nvar) {
  const int ib = st.slot[pb];
  const int jb = st.slot[pj];
  merge_sums(st, pb, pj, nvar);
  if (st.mean_order.on)
    merged_in_mean_order(st.mean_order, ib, jb, st.live_t[0][pb], st.count[pb], st.ssq[pb]);

  // NaN in ssq makes every cost with the hole NaN, whatever its other
  // values: each operation of a cost passes a NaN operand on.
  st.slot[pj] = 0;
  st.ssq[pj] = kNaN;
  set_best(st, kernels, pj, kNaN, kNoPartner);
  st.holes = st.holes + 1;
  st.first_hole = std::min(st.first_hole, pj);
}

// Closes up the holes once kMaxHoles have gathered. Rows are searched
// over their holes until then (a few dozen NaN costs a row at most), which
// costs less than moving the arrays more often: a compaction moves every
// array from the first hole on, one position at a time, so that the only
// branch that depends on the data is the one at each hole.
constexpr int kMaxHoles = 32;

void compact(WardTables& st, const CostKernels& kernels) {
  const int from = st.first_hole;
  double* t = st.live_t[0];
  int w = from;
  for (int p = from; p < st.npos; ++p) {
    const int s = st.slot[p];
    if (s == 0) continue;
    if (st.nlive == 1) {
      t[w] = t[p];
    } else {
      for (int m = 0; m < st.nlive; ++m)
        st.live_t[static_cast<std::size_t>(m)][w] = st.live_t[static_cast<std::size_t>(m)][p];
    }
    st.count[w] = st.count[p];
    st.ssq[w] = st.ssq[p];
    st.ess[w] = st.ess[p];
    st.best_cost[w] = st.best_cost[p];
    st.best_partner[w] = st.best_partner[p];
    st.slot[w] = s;
    st.position[s - 1] = w;
    ++w;
  }
  st.npos = w;
  st.holes = 0;
  st.first_hole = w;
  refresh_blocks(st, kernels, from);
}

// Brings the cached bests up to date after merging jb into ib (at
// positions pb and pj). Only rows before jb can change: a row before ib
// holds (i, ib), changed, and (i, jb), gone; a row between ib and jb
// holds (i, jb) only; the row of ib is new and searched at once.
void update_after_merge(WardTables& st, const CostKernels& kernels, int pb, int pj, int ib, int jb) {
  if (st.nlive == 1) {
    // The same rule for every row before ib at once; the rows that lost
    // their best are listed, and marked stale after. A stale row's partner
    // kStale is never ib, jb or 0, and no slot number ib is <= kStale, so
    // the kernel leaves it stale unless its new cost is below the bound.
    const int listed =
        kernels.update_rows_before(cost_inputs(st), pb, pj, ib, jb, st.best_cost, st.best_partner,
                                   st.search_again, {st.block_least, st.block_at});
    for (int k = 0; k < listed; ++k) st.best_partner[st.search_again[k]] = kStale;
    rescan(st, kernels, pb);
    return;
  }
  if (pb > 0) pair_costs<false>(st, pb, 0, pb - 1);
  for (int p = 0; p < pj; ++p) {
    const int partner = st.best_partner[p];
    if (p == pb) {
      rescan(st, kernels, p);
    } else if (p < pb) {
      // The row's other costs are unchanged, and none of them beat its
      // best (or bound), at `partner`. A new cost to ib that beats it
      // takes over (against a stale row's bound, only a smaller one:
      // kStale precedes every slot); so does one that equals the cost of a
      // best now gone (jb) or changed (ib), as ib precedes jb and every
      // other equal cost lies beyond the old best. Otherwise a best now
      // gone or changed leaves the row stale.
      const double c = st.column[p];
      const double best = st.best_cost[p];
      const bool was_merged = partner == ib || partner == jb;
      if (beats(c, ib, best, partner) || (was_merged && c == best)) {
        set_best(st, kernels, p, c, ib);
      } else if (was_merged) {
        st.best_partner[p] = kStale;
      }
    } else if (partner == jb) {
      st.best_partner[p] = kStale;
    }
  }
}

// The first two active positions, merged when every cost is NaN.
void first_two_active(const WardTables& st, int& pb, int& pj) {
  pb = 0;
  while (st.slot[pb] == 0) ++pb;
  pj = pb + 1;
  while (st.slot[pj] == 0) ++pj;
}

}  // namespace

AdjacentRun agglomerate(const WardData& data, WardTables& st, Width width) {
  const int nsub = data.nsub;
  const int target = data.target;
  set_up(st, data);
  AdjacentRun adjacent;

  if (nsub >= 2) {
    const CostKernels& kernels = cost_kernels(width);
    // One live column of values that allow it: the merges of neighbours in
    // the order of the means, while each can be proven the scan's
    // (ward_adjacent.cpp); else the bests from the nearest values
    // (ward_first_bests.cpp), and from then on the rows searched among the
    // slots of nearest mean (ward_mean_order.cpp). Many equal values make
    // many equal means, which neither can tell apart from afar unless
    // their copies are gathered first (ward_gather_ties.cpp): otherwise
    // the kernels search faster there.
    const ValueOrder order =
        st.nlive == 1 ? order_by_value(st.live_t[0], st.npos, st.first_bests) : ValueOrder{};
    const bool mostly_distinct = order.by_value != nullptr && order.distinct * 4 >= st.npos * 3;
    if (order.by_value != nullptr) {
      adjacent = agglomerate_adjacent(order, data.nvar, target, st);
      if (adjacent.done) return adjacent;
      set_up(st, data);
    }
    if (order.by_value != nullptr) {
      singleton_bests(cost_inputs(st), st.slot, st.npos, order, kernels, st.first_bests, st.best_cost,
                      st.best_partner);
      if (mostly_distinct) {
        start_mean_order(st.mean_order, st.live_t[0], st.ssq, order.by_value, st.npos, order.largest);
      }
    } else {
      for (int p = 0; p < st.npos; ++p) {
        const Least least = search_row<true>(st, kernels, p);
        st.best_cost[p] = least.position == kNone ? kNaN : least.value;
        st.best_partner[p] = least.position == kNone ? kNoPartner : st.slot[least.position];
      }
    }
    refresh_blocks(st, kernels, 0);

    int nleft = nsub;
    do {
      // The first position whose value is strictly least, searched again
      // while it is a stale row's bound: the scan's first pair of least
      // cost. When every cost is NaN, the first two active slots.
      int pb = kNone;
      int pj = kNone;
      for (;;) {
        pb = least_best(st, kernels);
        if (pb == kNone || st.best_partner[pb] != kStale) break;
        rescan(st, kernels, pb);
      }
      if (pb == kNone) {
        first_two_active(st, pb, pj);
      } else {
        pj = st.position[st.best_partner[pb] - 1];
      }
      const int ib = st.slot[pb];
      const int jb = st.slot[pj];

      merge(st, kernels, pb, pj, data.nvar);
      nleft = nleft - 1;
      if (nleft > target) {
        update_after_merge(st, kernels, pb, pj, ib, jb);
        if (st.holes == kMaxHoles) compact(st, kernels);
      }
    } while (nleft > target);
  }
  return adjacent;
}

}  // namespace varscreen::ward_detail

#pragma once
// The bodies of the pair-cost kernels, written once over a vector type V
// (doubles) and P (slot numbers, as many as V holds doubles) with the
// compilers' vector extensions. Each file that builds a width instantiates
// them inside functions built for the instruction set of that width; the
// bodies keep vectors in locals only, so no vector crosses a call between
// code built for different instruction sets.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "cluster/kernels/ward_costs.hpp"

namespace varscreen::ward_detail::body {

inline constexpr double kInf = std::numeric_limits<double>::infinity();

// The cost of the pair (a, q), a lower, as the scan forms it.
template <bool Singletons>
[[gnu::always_inline]] inline double row_cost(const CostInputs& in, int a, int q) {
  const double x = in.t[a] + in.t[q];
  const double s = x * x;
  if constexpr (Singletons) return (in.ssq[a] + in.ssq[q]) - s * 0.5;
  return (((in.ssq[a] + in.ssq[q]) - s / (in.count[a] + in.count[q])) - in.ess[a]) - in.ess[q];
}

// The cost of the pair (q, a), a higher, as the scan forms it.
[[gnu::always_inline]] inline double column_cost(const CostInputs& in, int a, int q) {
  const double x = in.t[a] + in.t[q];
  const double s = x * x;
  return (((in.ssq[q] + in.ssq[a]) - s / (in.count[q] + in.count[a])) - in.ess[q]) - in.ess[a];
}

// The lanes' firsts of least value, merged with the values of the tail
// lo..hi (which follow every lane's positions) into the first of least
// value. A lane or tail value of +inf is not taken here: the caller
// searches again for a first +inf when nothing below it turned up.
template <class V, class M>
[[gnu::always_inline]] inline Least merge_lanes(const V& best, const M& at) {
  constexpr int kLanes = sizeof(V) / sizeof(double);
  Least least{kNoPosition, kInf};
  for (int l = 0; l < kLanes; ++l) {
    if (at[l] < 0) continue;
    const int position = static_cast<int>(at[l]);
    if (least.position == kNoPosition || best[l] < least.value ||
        (best[l] == least.value && position < least.position)) {
      least = {position, best[l]};
    }
  }
  return least;
}

// The first of two firsts of least value found over disjoint positions:
// the smaller value, or the earlier position at equal values.
[[gnu::always_inline]] inline Least first_of(const Least& x, const Least& y) {
  if (x.position == kNoPosition) return y;
  if (y.position == kNoPosition) return x;
  if (y.value < x.value || (y.value == x.value && y.position < x.position)) return y;
  return x;
}

// A running first least in each lane of a vector: the value and position
// of each lane's first least so far, positions taken in ascending order.
template <class V>
struct LaneTracker {
  using M = decltype(V{} < V{});
  V best;
  M at;

  [[gnu::always_inline]] void reset() {
    for (int l = 0; l < static_cast<int>(sizeof(V) / sizeof(double)); ++l) {
      best[l] = kInf;
      at[l] = -1;
    }
  }
  // Strictly smaller only: the earlier position keeps an equal value, and
  // NaN never replaces.
  [[gnu::always_inline]] void take(const V& c, const M& position) {
    const M lower = c < best;
    best = lower ? c : best;
    at = lower ? position : at;
  }
};

// Two trackers take alternate vectors, so that no comparison waits for
// the one before it; their firsts are merged at the end.
inline constexpr int kTrackers = 2;

template <class V, bool Singletons>
[[gnu::always_inline]] inline Least least_in_row_body(const CostInputs& in, int a, int lo, int hi) {
  using M = decltype(V{} < V{});
  constexpr int kLanes = sizeof(V) / sizeof(double);
  const double ta = in.t[a];
  const double sa = in.ssq[a];
  const double ea = in.ess[a];
  const double ca = in.count[a];
  LaneTracker<V> tracker[kTrackers];
  for (auto& tr : tracker) tr.reset();
  M position;
  for (int l = 0; l < kLanes; ++l) position[l] = lo + l;
  int q = lo;
  // The last round takes only the vectors that are whole.
  for (; q + kLanes - 1 <= hi;) {
    for (int k = 0; k < kTrackers && q + kLanes - 1 <= hi; ++k, q += kLanes, position += kLanes) {
      V tq;
      V sq;
      std::memcpy(&tq, in.t + q, sizeof tq);
      std::memcpy(&sq, in.ssq + q, sizeof sq);
      const V x = ta + tq;
      const V s = x * x;
      V c;
      if constexpr (Singletons) {
        c = (sa + sq) - s * 0.5;
      } else {
        V eq;
        V cq;
        std::memcpy(&eq, in.ess + q, sizeof eq);
        std::memcpy(&cq, in.count + q, sizeof cq);
        c = (((sa + sq) - s / (ca + cq)) - ea) - eq;
      }
      tracker[k].take(c, position);
    }
  }
  Least least;
  for (const auto& tr : tracker) least = first_of(least, merge_lanes(tr.best, tr.at));
  for (; q <= hi; ++q) {
    const double c = row_cost<Singletons>(in, a, q);
    if (c < least.value) least = {q, c};
  }
  if (least.position != kNoPosition) return least;
  for (q = lo; q <= hi; ++q) {
    if (row_cost<Singletons>(in, a, q) == kInf) return {q, kInf};
  }
  return {};
}

// Whether a row's new cost c takes over its best, by the rule of
// update_rows_before.
[[gnu::always_inline]] inline bool takes_over(double c, double best, std::int32_t partner, int ib) {
  return (partner == 0 && !std::isnan(c)) || c < best || (c == best && ib <= partner);
}

// Folds a row's new best c into the least of its block and the first
// position holding it. NaN never replaces; a taken c is never NaN.
[[gnu::always_inline]] inline void fold_into_block(BlockLeasts blocks, int p, double c) {
  const int b = p >> kBlockShift;
  if (c < blocks.value[b] || (c == blocks.value[b] && p < blocks.at[b])) {
    blocks.value[b] = c;
    blocks.at[b] = p;
  }
}

// One row p < a of update_rows_before, alone: the rows past the last whole
// vector, and the rule every lane of the vector bodies follows.
[[gnu::always_inline]] inline void update_row_before(const CostInputs& in, int a, int p, int ib, int jb,
                                                     double* best_cost, std::int32_t* best_partner,
                                                     int* again, int& listed, BlockLeasts blocks) {
  const double c = column_cost(in, a, p);
  const std::int32_t partner = best_partner[p];
  if (takes_over(c, best_cost[p], partner, ib)) {
    best_cost[p] = c;
    best_partner[p] = ib;
    fold_into_block(blocks, p, c);
  } else if (partner == ib || partner == jb) {
    again[listed++] = p;
  }
}

template <class V, class P>
[[gnu::always_inline]] inline int update_rows_before_body(const CostInputs& in, int a, int end, int ib,
                                                          int jb, double* best_cost,
                                                          std::int32_t* best_partner, int* again,
                                                          BlockLeasts blocks) {
  using M = decltype(V{} < V{});
  using N = decltype(P{} < P{});
  constexpr int kLanes = sizeof(V) / sizeof(double);
  const double ta = in.t[a];
  const double sa = in.ssq[a];
  const double ea = in.ess[a];
  const double ca = in.count[a];
  const M ibv = ib - M{};
  const M jbv = jb - M{};
  int listed = 0;
  int p = 0;
  for (; p + kLanes <= a; p += kLanes) {
    V tp;
    V sp;
    V ep;
    V cp;
    V best;
    P packed_partner;
    std::memcpy(&tp, in.t + p, sizeof tp);
    std::memcpy(&sp, in.ssq + p, sizeof sp);
    std::memcpy(&ep, in.ess + p, sizeof ep);
    std::memcpy(&cp, in.count + p, sizeof cp);
    std::memcpy(&best, best_cost + p, sizeof best);
    std::memcpy(&packed_partner, best_partner + p, sizeof packed_partner);
    const V x = ta + tp;
    const V s = x * x;
    const V c = (((sp + sa) - s / (cp + ca)) - ep) - ea;
    const M partner = __builtin_convertvector(packed_partner, M);
    // c <= +inf: c is not NaN.
    const M take = ((partner == 0) & (c <= kInf)) | (c < best) | ((c == best) & (ibv <= partner));
    const M lost = ~take & ((partner == ibv) | (partner == jbv));
    best = take ? c : best;
    packed_partner = __builtin_convertvector(take ? ibv : partner, P);
    std::memcpy(best_cost + p, &best, sizeof best);
    std::memcpy(best_partner + p, &packed_partner, sizeof packed_partner);
    std::int64_t any_taken = 0;
    for (int l = 0; l < kLanes; ++l) any_taken |= take[l];
    if (any_taken != 0) {
      for (int l = 0; l < kLanes; ++l) {
        if (take[l] != 0) fold_into_block(blocks, p + l, c[l]);
      }
    }
    std::int64_t any_lost = 0;
    for (int l = 0; l < kLanes; ++l) any_lost |= lost[l];
    if (any_lost == 0) continue;
    for (int l = 0; l < kLanes; ++l) {
      if (lost[l] != 0) again[listed++] = p + l;
    }
  }
  for (; p < a; ++p) update_row_before(in, a, p, ib, jb, best_cost, best_partner, again, listed, blocks);
  // The rows between a and end hold a pair with jb, and none with ib.
  const N jbn = jb - N{};
  for (p = a + 1; p + kLanes <= end; p += kLanes) {
    P packed_partner;
    std::memcpy(&packed_partner, best_partner + p, sizeof packed_partner);
    const N lost = packed_partner == jbn;
    std::int32_t any_lost = 0;
    for (int l = 0; l < kLanes; ++l) any_lost |= lost[l];
    if (any_lost == 0) continue;
    for (int l = 0; l < kLanes; ++l) {
      if (lost[l] != 0) again[listed++] = p + l;
    }
  }
  for (; p < end; ++p) {
    if (best_partner[p] == jb) again[listed++] = p;
  }
  return listed;
}

// In two passes, which need no positions in the vectors: the least value
// (taken in any order: only the sign of a zero can depend on it, and no
// comparison sees that; NaN never replaces), then the first entry equal
// to it, whose own value is returned. A least value of +inf is found like
// any other; when every entry is NaN, none equals the start value +inf.
template <class V>
[[gnu::always_inline]] inline Least least_of_body(const double* v, int lo, int hi) {
  constexpr int kLanes = sizeof(V) / sizeof(double);
  V m[kTrackers];
  for (auto& mk : m) mk = kInf - V{};
  int q = lo;
  for (; q + kLanes - 1 <= hi;) {
    for (int k = 0; k < kTrackers && q + kLanes - 1 <= hi; ++k, q += kLanes) {
      V c;
      std::memcpy(&c, v + q, sizeof c);
      m[k] = c < m[k] ? c : m[k];
    }
  }
  double least = kInf;
  for (const auto& mk : m) {
    for (int l = 0; l < kLanes; ++l) least = mk[l] < least ? mk[l] : least;
  }
  for (; q <= hi; ++q) least = v[q] < least ? v[q] : least;

  q = lo;
  for (; q + kLanes - 1 <= hi; q += kLanes) {
    V c;
    std::memcpy(&c, v + q, sizeof c);
    const auto hit = c == least;
    std::int64_t any = 0;
    for (int l = 0; l < kLanes; ++l) any |= hit[l];
    if (any != 0) break;
  }
  for (; q <= hi; ++q) {
    if (v[q] == least) return {q, v[q]};
  }
  return {};
}

// least_of_body for at most 32 values, the second pass gathering the
// entries equal to the least as bits rather than stopping at the first.
template <class V>
[[gnu::always_inline]] inline Least least_of_block_body(const double* v, int lo, int hi) {
  static_assert(kBlockSize <= 32);
  constexpr int kLanes = sizeof(V) / sizeof(double);
  V m = kInf - V{};
  int q = lo;
  for (; q + kLanes - 1 <= hi; q += kLanes) {
    V c;
    std::memcpy(&c, v + q, sizeof c);
    m = c < m ? c : m;
  }
  double least = kInf;
  for (int l = 0; l < kLanes; ++l) least = m[l] < least ? m[l] : least;
  for (; q <= hi; ++q) least = v[q] < least ? v[q] : least;
  std::uint32_t equal = 0;
  for (q = lo; q <= hi; ++q) equal |= static_cast<std::uint32_t>(v[q] == least) << (q - lo);
  if (equal == 0) return {};
  const int p = lo + std::countr_zero(equal);
  return {p, v[p]};
}

}  // namespace varscreen::ward_detail::body

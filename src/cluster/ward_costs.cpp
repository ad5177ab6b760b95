// One body per kernel, written over a vector type and compiled once per
// width, each copy for the instruction set that runs it. The body keeps
// vectors in locals only, so no vector crosses a call between code built
// for different instruction sets.

#include "cluster/ward_costs.hpp"

#include <immintrin.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace varscreen::ward_detail {

namespace {

// Finds the least Ward merge cost in a row of positions and keeps the rows' cached best partners
// current after a merge, several pairs at a time. Callers ask widest_width or runs what the
// processor can execute, then take a matching table of three kernels from cost_kernels. Apart from
// the row search and the row update at eight lanes, which are written in AVX-512 operations, the
// kernels share one templated body per task. Whatever the width, ties go to the lowest position, a
// NaN cost is not chosen, and the costs are formed in the same order of operations. The kernels
// hold no state: they work on the arrays passed in, and only the row update writes to them.
constexpr double kInf = std::numeric_limits<double>::infinity();

using V2 = double __attribute__((vector_size(16)));
using V4 = double __attribute__((vector_size(32)));
using V8 = double __attribute__((vector_size(64)));
// Partners (slot numbers), as many as a vector holds doubles.
using P2 = std::int32_t __attribute__((vector_size(8)));
using P4 = std::int32_t __attribute__((vector_size(16)));
using P8 = std::int32_t __attribute__((vector_size(32)));

// The cost of the pair (a, q), a lower, as the scan forms it.
template <bool Singletons>
[[gnu::always_inline]] inline double row_cost(const CostInputs& in, int a, int q) {
  const double x = in.t[a] + in.t[q];
  const double s = x * x;
  // Valid only while both slots have count 1 and ess 0: s / 2 and s * 0.5 are the same double, and
  // subtracting the zero ess changes nothing. With sums 1 and 3 and ssq 1 and 9, s is 16 and the
  // cost is 10 - 8 = 2 by either formula, but this one needs no division.
  if constexpr (Singletons) return (in.ssq[a] + in.ssq[q]) - s * 0.5;
  return (((in.ssq[a] + in.ssq[q]) - s / (in.count[a] + in.count[q])) - in.ess[a]) - in.ess[q];
}

// The cost of the pair (q, a), a higher, as the scan forms it.
[[gnu::always_inline]] inline double column_cost(const CostInputs& in, int a, int q) {
  const double x = in.t[a] + in.t[q];
  const double s = x * x;
  // The ess of the lower position q is subtracted first, then that of a. Subtractions round one by
  // one, so swapping the two could change the last bits of a cost and with them the outcome of a
  // tie.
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
    // A negative position marks a lane that took no value; its +inf is only the start value and
    // must not pass for a cost that was found.
    if (at[l] < 0) continue;
    const int position = static_cast<int>(at[l]);
    // Lanes interleave the positions, so a later lane can hold an earlier position and equal
    // values have to be settled by position. With values 5, 3, 3 at positions 0, 5, 2 the result
    // is position 2, not 5.
    if (least.position == kNoPosition || best[l] < least.value ||
        (best[l] == least.value && position < least.position)) {
      least = {position, best[l]};
    }
  }
  return least;
}

// Each lane keeps the first least cost among every kLanes-th position; the lanes are then merged
// and the remaining positions are taken one by one. Both lo and hi are included, and an empty
// range gives the default Least. Singletons may be true only if a and all positions searched have
// count 1 and ess 0.
template <class V, bool Singletons>
[[gnu::always_inline]] inline Least least_in_row_body(const CostInputs& in, int a, int lo, int hi) {
  using M = decltype(V{} < V{});
  constexpr int kLanes = sizeof(V) / sizeof(double);
  const double ta = in.t[a];
  const double sa = in.ssq[a];
  const double ea = in.ess[a];
  const double ca = in.count[a];
  V best;
  M at;
  M position;
  for (int l = 0; l < kLanes; ++l) {
    best[l] = kInf;
    at[l] = -1;
    // Positions are kept in integers as wide as a double, so that the mask of a cost comparison
    // can select among them lane by lane.
    position[l] = lo + l;
  }
  int q = lo;
  // Only whole vectors that end at or before hi are loaded. For lo = 3, hi = 9 and four lanes, one
  // vector covers 3..6 and the loop below it takes 7, 8 and 9.
  for (; q + kLanes - 1 <= hi; q += kLanes) {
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
    // The strict comparison leaves an equal cost at its earlier position within the lane, and it
    // is false for a NaN cost, which therefore never enters best.
    const M lower = c < best;
    best = lower ? c : best;
    at = lower ? position : at;
    position += kLanes;
  }
  Least least = merge_lanes(best, at);
  for (; q <= hi; ++q) {
    const double c = row_cost<Singletons>(in, a, q);
    // The positions left over all lie after those of the lanes, so a strict comparison is enough
    // to keep the first of equal costs.
    if (c < least.value) least = {q, c};
  }
  if (least.position != kNoPosition) return least;
  // Reached only if no cost is below +inf. The strict comparisons against a start value of +inf
  // cannot see a cost that is itself +inf, yet such a pair still ranks before a NaN, so the first
  // one is looked for here.
  for (q = lo; q <= hi; ++q) {
    if (row_cost<Singletons>(in, a, q) == kInf) return {q, kInf};
  }
  return {};
}

// Whether a row's new cost c takes over its best, by the rule of
// update_rows_before.
[[gnu::always_inline]] inline bool takes_over(double c, double best, std::int32_t partner, int ib) {
  // A row without a partner takes any cost but NaN, even +inf. On equal costs the lower slot
  // number wins: with ib = 4, a row whose partner is 7 switches and one whose partner is 2 stays.
  // Equality of ib and partner counts as taking over, so a row whose best was already ib and whose
  // cost did not rise needs no new search.
  return (partner == 0 && !std::isnan(c)) || c < best || (c == best && ib <= partner);
}

// Brings the cached bests up to date after jb was merged into ib, whose slot is at position a.
// Rows before a get a new cost with ib, which either takes over or leaves the best alone; rows a +
// 1..end - 1 can only have lost jb. Rows whose best is gone are written to again in ascending
// order, with their old cost and partner untouched, and their number is returned. The caller has
// to search them, and again needs room for all of them.
template <class V, class P>
[[gnu::always_inline]] inline int update_rows_before_body(const CostInputs& in, int a, int end, int ib,
                                                          int jb, double* best_cost,
                                                          std::int32_t* best_partner, int* again) {
  using M = decltype(V{} < V{});
  using N = decltype(P{} < P{});
  constexpr int kLanes = sizeof(V) / sizeof(double);
  const double ta = in.t[a];
  const double sa = in.ssq[a];
  const double ea = in.ess[a];
  const double ca = in.count[a];
  // Subtracting a zero vector from a scalar spreads the scalar over all lanes, here in integers as
  // wide as the cost masks.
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
    // The 32-bit partners are widened so that their comparisons give masks of the same lane width
    // as those of the costs and the two can be combined.
    const M partner = __builtin_convertvector(packed_partner, M);
    // c <= +inf: c is not NaN.
    const M take = ((partner == 0) & (c <= kInf)) | (c < best) | ((c == best) & (ibv <= partner));
    // A row that takes the new cost is settled even if its partner was ib or jb: its old best was
    // the least of the row, so a cost that is no higher leads the others too. Only a merged
    // partner combined with a higher or NaN cost leaves the row's best unknown.
    const M lost = ~take & ((partner == ibv) | (partner == jbv));
    best = take ? c : best;
    packed_partner = __builtin_convertvector(take ? ibv : partner, P);
    // All lanes are stored back; those that did not take over get the values just read.
    std::memcpy(best_cost + p, &best, sizeof best);
    std::memcpy(best_partner + p, &packed_partner, sizeof packed_partner);
    std::int64_t any_lost = 0;
    for (int l = 0; l < kLanes; ++l) any_lost |= lost[l];
    if (any_lost == 0) continue;
    for (int l = 0; l < kLanes; ++l) {
      if (lost[l] != 0) again[listed++] = p + l;
    }
  }
  for (; p < a; ++p) {
    const double c = column_cost(in, a, p);
    const std::int32_t partner = best_partner[p];
    if (takes_over(c, best_cost[p], partner, ib)) {
      best_cost[p] = c;
      best_partner[p] = ib;
    } else if (partner == ib || partner == jb) {
      again[listed++] = p;
    }
  }
  // The rows between a and end hold a pair with jb, and none with ib.
  const N jbn = jb - N{};
  // No cost is formed here, since these rows have no changed pair, only a vanished one. For a =
  // 10, end = 17 and four lanes, the vector loop takes 11..14 and the loop after it 15 and 16; row
  // a itself is left to the caller.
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

// The same search as least_in_row_body, over values already stored in v[lo..hi]: first of equal
// values, NaN skipped, +inf returned only if nothing is lower, and the default Least if there is
// nothing but NaN or the range is empty.
template <class V>
[[gnu::always_inline]] inline Least least_of_body(const double* v, int lo, int hi) {
  using M = decltype(V{} < V{});
  constexpr int kLanes = sizeof(V) / sizeof(double);
  V best;
  M at;
  M position;
  for (int l = 0; l < kLanes; ++l) {
    best[l] = kInf;
    at[l] = -1;
    position[l] = lo + l;
  }
  int q = lo;
  for (; q + kLanes - 1 <= hi; q += kLanes) {
    V c;
    std::memcpy(&c, v + q, sizeof c);
    const M lower = c < best;
    best = lower ? c : best;
    at = lower ? position : at;
    position += kLanes;
  }
  Least least = merge_lanes(best, at);
  for (; q <= hi; ++q) {
    if (v[q] < least.value) least = {q, v[q]};
  }
  if (least.position != kNoPosition) return least;
  for (q = lo; q <= hi; ++q) {
    if (v[q] == kInf) return {q, kInf};
  }
  return {};
}

// Each width's copies, built for the instruction set that runs them.

Least least_in_row_2(const CostInputs& in, int a, int lo, int hi, bool singletons) {
  // The flag is turned into a template argument here, so it is tested once per call and not once
  // per pair.
  return singletons ? least_in_row_body<V2, true>(in, a, lo, hi)
                    : least_in_row_body<V2, false>(in, a, lo, hi);
}
int update_rows_before_2(const CostInputs& in, int a, int end, int ib, int jb, double* best_cost,
                         std::int32_t* best_partner, int* again) {
  return update_rows_before_body<V2, P2>(in, a, end, ib, jb, best_cost, best_partner, again);
}
Least least_of_2(const double* v, int lo, int hi) {
  return least_of_body<V2>(v, lo, hi);
}

[[gnu::target("avx2")]] Least least_in_row_4(const CostInputs& in, int a, int lo, int hi, bool singletons) {
  return singletons ? least_in_row_body<V4, true>(in, a, lo, hi)
                    : least_in_row_body<V4, false>(in, a, lo, hi);
}
[[gnu::target("avx2")]] int update_rows_before_4(const CostInputs& in, int a, int end, int ib, int jb,
                                                 double* best_cost, std::int32_t* best_partner, int* again) {
  return update_rows_before_body<V4, P4>(in, a, end, ib, jb, best_cost, best_partner, again);
}
[[gnu::target("avx2")]] Least least_of_4(const double* v, int lo, int hi) {
  return least_of_body<V4>(v, lo, hi);
}

// The row search in AVX-512 operations, its last part of a vector taken
// under a mask rather than one cost at a time.
template <bool Singletons>
[[gnu::target("avx512f,avx512dq,avx512vl,avx512bw")]] Least least_in_row_masked_8(const CostInputs& in, int a,
                                                                                  int lo, int hi) {
  constexpr int kLanes = 8;
  const __m512d ta = _mm512_set1_pd(in.t[a]);
  const __m512d sa = _mm512_set1_pd(in.ssq[a]);
  const __m512d ea = _mm512_set1_pd(in.ess[a]);
  const __m512d ca = _mm512_set1_pd(in.count[a]);
  const __m512d half = _mm512_set1_pd(0.5);
  const __m512d inf = _mm512_set1_pd(kInf);
  __m512d best = inf;
  __m512i at = _mm512_set1_epi64(-1);
  __m512i position = _mm512_add_epi64(_mm512_set1_epi64(lo), _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0));
  const __m512i step = _mm512_set1_epi64(kLanes);
  for (int q = lo; q <= hi; q += kLanes, position = _mm512_add_epi64(position, step)) {
    const int left = hi - q + 1;
    // One bit per lane still inside the row: with 3 positions left the mask is (1 << 3) - 1 = 7,
    // lanes 0 to 2. The test for a full vector comes first because a shift by 32 or more would be
    // undefined.
    const auto in_row = static_cast<__mmask8>(left >= kLanes ? 0xFF : (1u << left) - 1u);
    // Lanes outside the mask are not read from memory and become zero, so the last load does not
    // reach past hi.
    const __m512d tq = _mm512_maskz_loadu_pd(in_row, in.t + q);
    const __m512d sq = _mm512_maskz_loadu_pd(in_row, in.ssq + q);
    const __m512d x = _mm512_add_pd(ta, tq);
    const __m512d s = _mm512_mul_pd(x, x);
    __m512d c;
    if constexpr (Singletons) {
      c = _mm512_sub_pd(_mm512_add_pd(sa, sq), _mm512_mul_pd(s, half));
    } else {
      const __m512d eq = _mm512_maskz_loadu_pd(in_row, in.ess + q);
      const __m512d cq = _mm512_maskz_loadu_pd(in_row, in.count + q);
      c = _mm512_sub_pd(
          _mm512_sub_pd(_mm512_sub_pd(_mm512_add_pd(sa, sq), _mm512_div_pd(s, _mm512_add_pd(ca, cq))), ea),
          eq);
    }
    // The comparison must be masked as well, because the zeroed lanes yield a cost of their own:
    // for a singleton row with sum 1 and ssq 1 it would be 1 - 0.5 = 0.5, which could beat every
    // real pair.
    const __mmask8 lower = _mm512_mask_cmp_pd_mask(in_row, c, best, _CMP_LT_OQ);
    best = _mm512_mask_blend_pd(lower, best, c);
    at = _mm512_mask_blend_epi64(lower, at, position);
  }
  // The least of the lanes (of two zeros, either), then the first
  // position whose lane holds a value equal to it. A lane that found
  // nothing holds +inf, above every value found.
  __m512d least = best;
  // Lanes that do not hold the least value keep this largest integer and so drop out of the
  // minimum over positions.
  __m512i first = _mm512_set1_epi64(std::numeric_limits<std::int64_t>::max());
  for (const __m512i swap :
       {_mm512_set_epi64(3, 2, 1, 0, 7, 6, 5, 4), _mm512_set_epi64(5, 4, 7, 6, 1, 0, 3, 2),
        _mm512_set_epi64(6, 7, 4, 5, 2, 3, 0, 1)}) {
    // Swapping halves, then pairs, then neighbours, and taking the minimum each time, leaves the
    // least of all eight lanes in every lane after three steps.
    least = _mm512_maskz_min_pd(0xFF, least, _mm512_maskz_permutexvar_pd(0xFF, swap, least));
  }
  // The test for a position of at least 0 matters when nothing was found: all lanes then equal the
  // least, +inf, but their positions are -1, so the mask is empty and the search for a first +inf
  // follows.
  const __mmask8 equal = _mm512_cmp_pd_mask(best, least, _CMP_EQ_OQ) &
                         _mm512_cmp_epi64_mask(at, _mm512_setzero_si512(), _MM_CMPINT_NLT);
  if (equal != 0) {
    first = _mm512_mask_blend_epi64(equal, first, at);
    for (const __m512i swap :
         {_mm512_set_epi64(3, 2, 1, 0, 7, 6, 5, 4), _mm512_set_epi64(5, 4, 7, 6, 1, 0, 3, 2),
          _mm512_set_epi64(6, 7, 4, 5, 2, 3, 0, 1)}) {
      first = _mm512_maskz_min_epi64(0xFF, first, _mm512_maskz_permutexvar_epi64(0xFF, swap, first));
    }
    const __mmask8 lane = _mm512_cmpeq_epi64_mask(at, first) & equal;
    alignas(64) std::array<std::int64_t, kLanes> position_of_least{};
    _mm512_store_si512(position_of_least.data(), first);
    // The value is read from the lane that owns the chosen position, not from least: zeros of
    // either sign compare equal, and least may carry the sign of another lane's zero. Positions
    // differ between lanes, so exactly one lane is compressed to the front.
    return {static_cast<int>(position_of_least[0]), _mm512_cvtsd_f64(_mm512_maskz_compress_pd(lane, best))};
  }
  for (int q = lo; q <= hi; ++q) {
    if (row_cost<Singletons>(in, a, q) == kInf) return {q, kInf};
  }
  return {};
}

[[gnu::target("avx512f,avx512dq,avx512vl,avx512bw")]] Least least_in_row_8(const CostInputs& in, int a,
                                                                           int lo, int hi, bool singletons) {
  return singletons ? least_in_row_masked_8<true>(in, a, lo, hi)
                    : least_in_row_masked_8<false>(in, a, lo, hi);
}
// The body above, written with the AVX-512 operations that keep each
// comparison as a bit mask: built from the body, the compilers combine the
// lanes' comparisons one lane at a time.
[[gnu::target("avx512f,avx512dq,avx512vl,avx512bw")]] int update_rows_before_8(const CostInputs& in, int a,
                                                                               int end, int ib, int jb,
                                                                               double* best_cost,
                                                                               std::int32_t* best_partner,
                                                                               int* again) {
  constexpr int kLanes = 8;
  const __m512d ta = _mm512_set1_pd(in.t[a]);
  const __m512d sa = _mm512_set1_pd(in.ssq[a]);
  const __m512d ea = _mm512_set1_pd(in.ess[a]);
  const __m512d ca = _mm512_set1_pd(in.count[a]);
  const __m512d inf = _mm512_set1_pd(kInf);
  const __m256i ibv = _mm256_set1_epi32(ib);
  const __m256i jbv = _mm256_set1_epi32(jb);
  const __m256i no_partner = _mm256_setzero_si256();
  int listed = 0;
  int p = 0;
  for (; p + kLanes <= a; p += kLanes) {
    const __m512d tp = _mm512_loadu_pd(in.t + p);
    const __m512d sp = _mm512_loadu_pd(in.ssq + p);
    const __m512d ep = _mm512_loadu_pd(in.ess + p);
    const __m512d cp = _mm512_loadu_pd(in.count + p);
    const __m512d best = _mm512_loadu_pd(best_cost + p);
    const __m256i partner = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(best_partner + p));
    const __m512d x = _mm512_add_pd(ta, tp);
    const __m512d s = _mm512_mul_pd(x, x);
    const __m512d c = _mm512_sub_pd(
        _mm512_sub_pd(_mm512_sub_pd(_mm512_add_pd(sp, sa), _mm512_div_pd(s, _mm512_add_pd(cp, ca))), ep), ea);
    // Ordered comparisons: false where c or best is NaN, as in C++.
    const unsigned take =
        (_mm256_cmpeq_epi32_mask(partner, no_partner) & _mm512_cmp_pd_mask(c, inf, _CMP_LE_OQ)) |
        _mm512_cmp_pd_mask(c, best, _CMP_LT_OQ) |
        (_mm512_cmp_pd_mask(c, best, _CMP_EQ_OQ) & _mm256_cmp_epi32_mask(ibv, partner, _MM_CMPINT_LE));
    const unsigned merged = _mm256_cmpeq_epi32_mask(partner, ibv) | _mm256_cmpeq_epi32_mask(partner, jbv);
    _mm512_storeu_pd(best_cost + p, _mm512_mask_blend_pd(static_cast<__mmask8>(take), best, c));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(best_partner + p),
                        _mm256_mask_blend_epi32(static_cast<__mmask8>(take), partner, ibv));
    // Each turn takes the lowest set bit and clears it, so rows are listed in ascending order:
    // bits 2 and 5 give p + 2 and p + 5. The complement of take also sets bits above the eight
    // lanes, which merged, having none there, removes.
    for (unsigned lost = ~take & merged; lost != 0; lost &= lost - 1)
      again[listed++] = p + std::countr_zero(lost);
  }
  for (; p < a; ++p) {
    const double c = column_cost(in, a, p);
    const std::int32_t partner = best_partner[p];
    if (takes_over(c, best_cost[p], partner, ib)) {
      best_cost[p] = c;
      best_partner[p] = ib;
    } else if (partner == ib || partner == jb) {
      again[listed++] = p;
    }
  }
  for (p = a + 1; p + kLanes <= end; p += kLanes) {
    const __m256i partner = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(best_partner + p));
    for (unsigned lost = _mm256_cmpeq_epi32_mask(partner, jbv); lost != 0; lost &= lost - 1)
      again[listed++] = p + std::countr_zero(lost);
  }
  for (; p < end; ++p) {
    if (best_partner[p] == jb) again[listed++] = p;
  }
  return listed;
}
[[gnu::target("avx512f,avx512dq,avx512vl,avx512bw")]] Least least_of_8(const double* v, int lo, int hi) {
  return least_of_body<V8>(v, lo, hi);
}

constexpr CostKernels kKernels2{least_in_row_2, update_rows_before_2, least_of_2};
constexpr CostKernels kKernels4{least_in_row_4, update_rows_before_4, least_of_4};
constexpr CostKernels kKernels8{least_in_row_8, update_rows_before_8, least_of_8};

}  // namespace

bool runs(Width width) {
  switch (width) {
    case Width::k8:
      // All four extensions are required because the eight-lane copies are compiled for all four;
      // a processor lacking one could meet an instruction it cannot execute.
      return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512dq") != 0 &&
             __builtin_cpu_supports("avx512vl") != 0 && __builtin_cpu_supports("avx512bw") != 0;
    case Width::k4:
      return __builtin_cpu_supports("avx2") != 0;
    default:
      return true;
  }
}

Width widest_width() {
  if (runs(Width::k8)) return Width::k8;
  if (runs(Width::k4)) return Width::k4;
  return Width::k2;
}

// Does not test the processor: the caller must pass a width for which runs is true. The tables are
// constants, so the reference stays valid for the whole run of the program.
const CostKernels& cost_kernels(Width width) {
  switch (width) {
    case Width::k8:
      return kKernels8;
    case Width::k4:
      return kKernels4;
    default:
      return kKernels2;
  }
}

}  // namespace varscreen::ward_detail

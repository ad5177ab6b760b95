// The pair-cost kernels of widths 4 (AVX2) and 8 (AVX-512), each built for
// the instruction set that runs it; compiled on x86 only. Both earn their
// place over the generic width in bench/ward_bench.cpp (BM_WardWidth_*).

#include "cluster/kernels/ward_costs_x86.hpp"

#if VARSCREEN_WARD_X86_KERNELS

#include <immintrin.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>

#include "cluster/kernels/ward_cost_bodies.hpp"

namespace varscreen::ward_detail {

namespace {

using body::fold_into_block;
using body::kInf;
using body::least_in_row_body;
using body::least_of_block_body;
using body::least_of_body;
using body::row_cost;
using body::update_row_before;
using body::update_rows_before_body;

using V4 = double __attribute__((vector_size(32)));
using V8 = double __attribute__((vector_size(64)));
using P4 = std::int32_t __attribute__((vector_size(16)));

[[gnu::target("avx2")]] Least least_in_row_4(const CostInputs& in, int a, int lo, int hi, bool singletons) {
  return singletons ? least_in_row_body<V4, true>(in, a, lo, hi)
                    : least_in_row_body<V4, false>(in, a, lo, hi);
}
[[gnu::target("avx2")]] int update_rows_before_4(const CostInputs& in, int a, int end, int ib, int jb,
                                                 double* best_cost, std::int32_t* best_partner, int* again,
                                                 BlockLeasts blocks) {
  return update_rows_before_body<V4, P4>(in, a, end, ib, jb, best_cost, best_partner, again, blocks);
}
[[gnu::target("avx2")]] Least least_of_4(const double* v, int lo, int hi) {
  return least_of_body<V4>(v, lo, hi);
}
[[gnu::target("avx2")]] Least least_of_block_4(const double* v, int lo, int hi) {
  return least_of_block_body<V4>(v, lo, hi);
}

// The costs of the slot at a (broadcast in ta, sa, ea, ca) with the
// slots at q.. under `in_row`, a the lower of each pair.
template <bool Singletons>
[[gnu::target("avx512f,avx512dq,avx512vl,avx512bw")]] [[gnu::always_inline]] inline __m512d row_costs_8(
    const CostInputs& in, __m512d ta, __m512d sa, __m512d ea, __m512d ca, int q, __mmask8 in_row) {
  const __m512d tq = _mm512_maskz_loadu_pd(in_row, in.t + q);
  const __m512d sq = _mm512_maskz_loadu_pd(in_row, in.ssq + q);
  const __m512d x = _mm512_add_pd(ta, tq);
  const __m512d s = _mm512_mul_pd(x, x);
  if constexpr (Singletons) {
    return _mm512_sub_pd(_mm512_add_pd(sa, sq), _mm512_mul_pd(s, _mm512_set1_pd(0.5)));
  } else {
    const __m512d eq = _mm512_maskz_loadu_pd(in_row, in.ess + q);
    const __m512d cq = _mm512_maskz_loadu_pd(in_row, in.count + q);
    return _mm512_sub_pd(
        _mm512_sub_pd(_mm512_sub_pd(_mm512_add_pd(sa, sq), _mm512_div_pd(s, _mm512_add_pd(ca, cq))), ea), eq);
  }
}

// Each lane's first least so far, positions taken in ascending order;
// strictly smaller only, so the earlier position keeps an equal value,
// and NaN never replaces.
struct LaneTracker8 {
  __m512d best;
  __m512i at;
};

[[gnu::target("avx512f,avx512dq,avx512vl,avx512bw")]] [[gnu::always_inline]] inline void take(
    LaneTracker8& tracker, __m512d c, __m512i position, __mmask8 in_row) {
  const __mmask8 lower = _mm512_mask_cmp_pd_mask(in_row, c, tracker.best, _CMP_LT_OQ);
  tracker.best = _mm512_mask_blend_pd(lower, tracker.best, c);
  tracker.at = _mm512_mask_blend_epi64(lower, tracker.at, position);
}

// The row search in AVX-512 operations: two trackers take alternate
// vectors, so that no comparison waits for the one before it, and the
// last part of a vector is taken under a mask rather than one cost at a
// time.
template <bool Singletons>
[[gnu::target("avx512f,avx512dq,avx512vl,avx512bw")]] Least least_in_row_masked_8(const CostInputs& in, int a,
                                                                                  int lo, int hi) {
  constexpr int kLanes = 8;
  const __m512d ta = _mm512_set1_pd(in.t[a]);
  const __m512d sa = _mm512_set1_pd(in.ssq[a]);
  const __m512d ea = _mm512_set1_pd(in.ess[a]);
  const __m512d ca = _mm512_set1_pd(in.count[a]);
  const __m512d inf = _mm512_set1_pd(kInf);
  LaneTracker8 even{inf, _mm512_set1_epi64(-1)};
  LaneTracker8 odd = even;
  __m512i position = _mm512_add_epi64(_mm512_set1_epi64(lo), _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0));
  const __m512i step = _mm512_set1_epi64(kLanes);
  int q = lo;
  for (; q + 2 * kLanes - 1 <= hi; q += 2 * kLanes) {
    take(even, row_costs_8<Singletons>(in, ta, sa, ea, ca, q, 0xFF), position, 0xFF);
    position = _mm512_add_epi64(position, step);
    take(odd, row_costs_8<Singletons>(in, ta, sa, ea, ca, q + kLanes, 0xFF), position, 0xFF);
    position = _mm512_add_epi64(position, step);
  }
  for (; q <= hi; q += kLanes, position = _mm512_add_epi64(position, step)) {
    const int left = hi - q + 1;
    const auto in_row = static_cast<__mmask8>(left >= kLanes ? 0xFF : (1u << left) - 1u);
    take(even, row_costs_8<Singletons>(in, ta, sa, ea, ca, q, in_row), position, in_row);
  }
  // The least of the lanes (of two zeros, either), then the first
  // position whose lane holds a value equal to it. A lane that found
  // nothing holds +inf, above every value found.
  __m512d least = _mm512_maskz_min_pd(0xFF, even.best, odd.best);
  for (const __m512i swap :
       {_mm512_set_epi64(3, 2, 1, 0, 7, 6, 5, 4), _mm512_set_epi64(5, 4, 7, 6, 1, 0, 3, 2),
        _mm512_set_epi64(6, 7, 4, 5, 2, 3, 0, 1)}) {
    least = _mm512_maskz_min_pd(0xFF, least, _mm512_maskz_permutexvar_pd(0xFF, swap, least));
  }
  const __m512i zero = _mm512_setzero_si512();
  const __mmask8 equal_even =
      _mm512_cmp_pd_mask(even.best, least, _CMP_EQ_OQ) & _mm512_cmp_epi64_mask(even.at, zero, _MM_CMPINT_NLT);
  const __mmask8 equal_odd =
      _mm512_cmp_pd_mask(odd.best, least, _CMP_EQ_OQ) & _mm512_cmp_epi64_mask(odd.at, zero, _MM_CMPINT_NLT);
  if ((equal_even | equal_odd) != 0) {
    const __m512i none = _mm512_set1_epi64(std::numeric_limits<std::int64_t>::max());
    __m512i first = _mm512_maskz_min_epi64(0xFF, _mm512_mask_blend_epi64(equal_even, none, even.at),
                                           _mm512_mask_blend_epi64(equal_odd, none, odd.at));
    for (const __m512i swap :
         {_mm512_set_epi64(3, 2, 1, 0, 7, 6, 5, 4), _mm512_set_epi64(5, 4, 7, 6, 1, 0, 3, 2),
          _mm512_set_epi64(6, 7, 4, 5, 2, 3, 0, 1)}) {
      first = _mm512_maskz_min_epi64(0xFF, first, _mm512_maskz_permutexvar_epi64(0xFF, swap, first));
    }
    // The value at that position, from the tracker that holds it.
    const __mmask8 lane_even = _mm512_cmpeq_epi64_mask(even.at, first) & equal_even;
    const __mmask8 lane_odd = _mm512_cmpeq_epi64_mask(odd.at, first) & equal_odd;
    const __m512d value = lane_even != 0 ? _mm512_maskz_compress_pd(lane_even, even.best)
                                         : _mm512_maskz_compress_pd(lane_odd, odd.best);
    alignas(64) std::array<std::int64_t, kLanes> position_of_least{};
    _mm512_store_si512(position_of_least.data(), first);
    return {static_cast<int>(position_of_least[0]), _mm512_cvtsd_f64(value)};
  }
  for (q = lo; q <= hi; ++q) {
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
[[gnu::target("avx512f,avx512dq,avx512vl,avx512bw")]] int update_rows_before_8(
    const CostInputs& in, int a, int end, int ib, int jb, double* best_cost, std::int32_t* best_partner,
    int* again, BlockLeasts blocks) {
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
    if ((take & 0xffU) != 0) {
      alignas(64) std::array<double, kLanes> taken{};
      _mm512_store_pd(taken.data(), c);
      for (unsigned t = take & 0xffU; t != 0; t &= t - 1) {
        const int l = std::countr_zero(t);
        fold_into_block(blocks, p + l, taken[static_cast<std::size_t>(l)]);
      }
    }
    for (unsigned lost = ~take & merged; lost != 0; lost &= lost - 1)
      again[listed++] = p + std::countr_zero(lost);
  }
  for (; p < a; ++p) update_row_before(in, a, p, ib, jb, best_cost, best_partner, again, listed, blocks);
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
// least_of_body's two passes in AVX-512 operations, each comparison a bit
// mask and the last part of a vector taken under a mask.
[[gnu::target("avx512f,avx512dq,avx512vl,avx512bw")]] Least least_of_8(const double* v, int lo, int hi) {
  constexpr int kLanes = 8;
  const auto in_range = [hi](int q) {
    const int left = hi - q + 1;
    return static_cast<__mmask8>(left >= kLanes ? 0xFF : (1u << left) - 1u);
  };
  const __m512d inf = _mm512_set1_pd(kInf);
  __m512d m0 = inf;
  __m512d m1 = inf;
  int q = lo;
  for (; q + 2 * kLanes - 1 <= hi; q += 2 * kLanes) {
    const __m512d c0 = _mm512_loadu_pd(v + q);
    const __m512d c1 = _mm512_loadu_pd(v + q + kLanes);
    m0 = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(c0, m0, _CMP_LT_OQ), m0, c0);
    m1 = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(c1, m1, _CMP_LT_OQ), m1, c1);
  }
  for (; q <= hi; q += kLanes) {
    const __mmask8 in = in_range(q);
    const __m512d c = _mm512_mask_loadu_pd(inf, in, v + q);
    m0 = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(c, m0, _CMP_LT_OQ), m0, c);
  }
  m0 = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(m1, m0, _CMP_LT_OQ), m0, m1);
  alignas(64) std::array<double, kLanes> lanes{};
  _mm512_store_pd(lanes.data(), m0);
  double least = kInf;
  for (const double x : lanes) least = x < least ? x : least;

  const __m512d target = _mm512_set1_pd(least);
  for (q = lo; q <= hi; q += kLanes) {
    const __mmask8 in = in_range(q);
    const unsigned hit = _mm512_mask_cmp_pd_mask(in, _mm512_maskz_loadu_pd(in, v + q), target, _CMP_EQ_OQ);
    if (hit != 0) {
      const int p = q + std::countr_zero(hit);
      return {p, v[p]};
    }
  }
  return {};
}

// least_of_block_body in AVX-512 operations: the block's four vectors
// loaded under masks (+inf past hi), their least, and the lanes equal to
// it as one 32-bit mask.
[[gnu::target("avx512f,avx512dq,avx512vl,avx512bw")]] Least least_of_block_8(const double* v, int lo,
                                                                             int hi) {
  constexpr int kLanes = 8;
  constexpr int kVectors = kBlockSize / kLanes;
  static_assert(kBlockSize % kLanes == 0 && kBlockSize <= 32);
  const __m512d inf = _mm512_set1_pd(kInf);
  __m512d c[kVectors];
  __mmask8 in[kVectors];
  __m512d m = inf;
  for (int k = 0; k < kVectors; ++k) {
    const int q = lo + k * kLanes;
    const int left = hi - q + 1;
    in[k] = static_cast<__mmask8>(left >= kLanes ? 0xFF : left > 0 ? (1u << left) - 1u : 0u);
    c[k] = _mm512_mask_loadu_pd(inf, in[k], v + q);
    // NaN never replaces.
    m = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(c[k], m, _CMP_LT_OQ), m, c[k]);
  }
  alignas(64) std::array<double, kLanes> lanes{};
  _mm512_store_pd(lanes.data(), m);
  double least = kInf;
  for (const double x : lanes) least = x < least ? x : least;
  const __m512d target = _mm512_set1_pd(least);
  std::uint32_t equal = 0;
  for (int k = 0; k < kVectors; ++k) {
    equal |= static_cast<std::uint32_t>(_mm512_mask_cmp_pd_mask(in[k], c[k], target, _CMP_EQ_OQ))
             << (k * kLanes);
  }
  if (equal == 0) return {};
  const int p = lo + std::countr_zero(equal);
  return {p, v[p]};
}

constexpr CostKernels kKernels4{least_in_row_4, update_rows_before_4, least_of_4, least_of_block_4};
constexpr CostKernels kKernels8{least_in_row_8, update_rows_before_8, least_of_8, least_of_block_8};

}  // namespace

bool runs_avx2() {
  return __builtin_cpu_supports("avx2") != 0;
}

// The masks of 64-bit lanes as vectors need DQ.
bool runs_avx512() {
  return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512dq") != 0 &&
         __builtin_cpu_supports("avx512vl") != 0 && __builtin_cpu_supports("avx512bw") != 0;
}

const CostKernels& avx2_kernels() {
  return kKernels4;
}
const CostKernels& avx512_kernels() {
  return kKernels8;
}

}  // namespace varscreen::ward_detail

#endif  // VARSCREEN_WARD_X86_KERNELS

// The scans of widths 4 (AVX2) and 8 (AVX-512), each built for the
// instruction set that runs it; compiled on x86 only.
//
// Per object: every centroid's distance, lane by lane the two IEEE
// operations of the straight scan (so the same bits); their least m (the
// vectors' minimum returns its second operand when the first is NaN, so
// NaN lanes, among them the lanes beyond the clusters, never count, and
// the least of non-NaN values is exact in any order; with 8 lanes the
// masked form with every lane on, which GCC 12 does not warn of); then
// the masks of the lanes at m and near it straight from the vector
// comparisons (Outcome below).

#include "cluster/kernels/column_scans_x86.hpp"

#if VARSCREEN_COLUMN_SCANS_X86

#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "cluster/kernels/nearest_centroid.hpp"
#include "cluster/kernels/relocation_constants.hpp"

namespace varscreen::column_scans {

namespace {

using nearest_centroid::Centroids;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// One object's distances reduced to what the picks need: their least m,
// the lanes at m (bit j for centroid j + 1) and the lanes near m, whose
// d - kMargin <= m.
struct Outcome {
  double least;
  std::uint32_t equal;
  std::uint32_t near;
};

// The initial assignment's cluster (from 1): the first centroid at m,
// which the scan from the initial start picks when m is below it and the
// scan from +infinity when it is not; the first cluster when m is
// +infinity (no finite distance: no scan picks any).
[[gnu::always_inline]] inline int initial_label(const Outcome& o) {
  return o.least < kInfinity ? std::countr_zero(o.equal) + 1 : 1;
}

// A relocation pass's pick (from 1), 0 when the object stays, or -1 when
// only the straight scans can tell. The first centroid at m is near m
// (m - kMargin, rounded, is at most m), so the first near lane is that
// centroid or an earlier one within the margin. When it is that centroid,
// the scan from the pass's start picks it if m is below start - kMargin,
// the scan from +infinity if not (nearest_centroid.hpp); when m is
// +infinity neither picks any. When it is an earlier one, the straight
// scans run.
[[gnu::always_inline]] inline int relocation_pick(const Outcome& o) {
  if (!(o.least < kInfinity)) return 0;
  const int first_near = std::countr_zero(o.near);
  return (o.equal >> first_near) & 1u ? first_near + 1 : -1;
}

// --- 4 lanes -------------------------------------------------------------

// The centroids of ncl clusters in V vectors of 4, NaN beyond ncl.
template <int V>
struct Vectors4 {
  __m256d c[V];
};

template <int V>
[[gnu::target("avx2")]] [[gnu::always_inline]] inline Vectors4<V> load_4(const Centroids& c) {
  Vectors4<V> v;
  for (int k = 0; k < V; ++k) v.c[k] = _mm256_load_pd(c.value.data() + std::ptrdiff_t{4} * k);
  return v;
}

template <int V>
[[gnu::target("avx2")]] [[gnu::always_inline]] inline Outcome outcome_4(double x, const Vectors4<V>& v) {
  const __m256d xs = _mm256_set1_pd(x);
  __m256d d[V];
  __m256d least = _mm256_set1_pd(kInfinity);
  for (int k = 0; k < V; ++k) {
    const __m256d diff = _mm256_sub_pd(xs, v.c[k]);
    d[k] = _mm256_mul_pd(diff, diff);
    least = _mm256_min_pd(d[k], least);
  }
  __m128d half = _mm_min_pd(_mm256_castpd256_pd128(least), _mm256_extractf128_pd(least, 1));
  half = _mm_min_sd(half, _mm_unpackhi_pd(half, half));
  const double m = _mm_cvtsd_f64(half);
  const __m256d ms = _mm256_set1_pd(m);
  const __m256d margin = _mm256_set1_pd(kmeans_internal::kMargin);
  Outcome o{m, 0, 0};
  for (int k = 0; k < V; ++k) {
    o.equal |= static_cast<std::uint32_t>(_mm256_movemask_pd(_mm256_cmp_pd(d[k], ms, _CMP_EQ_OQ))) << (4 * k);
    o.near |= static_cast<std::uint32_t>(
                  _mm256_movemask_pd(_mm256_cmp_pd(_mm256_sub_pd(d[k], margin), ms, _CMP_LE_OQ)))
              << (4 * k);
  }
  return o;
}

template <int V>
[[gnu::target("avx2")]] void assign_4(Column column, const Centroids& c, int /*ncl*/, std::int32_t* labels) {
  const Vectors4<V> v = load_4<V>(c);
  for (std::int32_t i = 0; i < column.n; ++i) labels[i] = initial_label(outcome_4<V>(column.at(i), v));
}

template <int V>
[[gnu::target("avx2")]] std::int32_t next_move_4(Column column, std::int32_t from, const Centroids& c,
                                                 int ncl, const std::int32_t* labels, int* to) {
  const Vectors4<V> v = load_4<V>(c);
  for (std::int32_t i = from; i < column.n; ++i) {
    int j = relocation_pick(outcome_4<V>(column.at(i), v));
    if (j < 0) j = nearest_centroid::straight_relocation_pick(column.at(i), c, ncl);
    if (j != 0 && j != labels[i]) {
      *to = j;
      return i;
    }
  }
  return column.n;
}

// The vectors of 4 that ncl clusters fill.
constexpr int vectors_4(int ncl) {
  return (ncl + 3) / 4;
}
static_assert(vectors_4(kMaxClusters) <= 6 && 4 * 6 <= nearest_centroid::kLanes);

void assign_4_any(Column column, const Centroids& c, int ncl, std::int32_t* labels) {
  switch (vectors_4(ncl)) {
    case 1:
      return assign_4<1>(column, c, ncl, labels);
    case 2:
      return assign_4<2>(column, c, ncl, labels);
    case 3:
      return assign_4<3>(column, c, ncl, labels);
    case 4:
      return assign_4<4>(column, c, ncl, labels);
    case 5:
      return assign_4<5>(column, c, ncl, labels);
    default:
      return assign_4<6>(column, c, ncl, labels);
  }
}

std::int32_t next_move_4_any(Column column, std::int32_t from, const Centroids& c, int ncl,
                             const std::int32_t* labels, int* to) {
  switch (vectors_4(ncl)) {
    case 1:
      return next_move_4<1>(column, from, c, ncl, labels, to);
    case 2:
      return next_move_4<2>(column, from, c, ncl, labels, to);
    case 3:
      return next_move_4<3>(column, from, c, ncl, labels, to);
    case 4:
      return next_move_4<4>(column, from, c, ncl, labels, to);
    case 5:
      return next_move_4<5>(column, from, c, ncl, labels, to);
    default:
      return next_move_4<6>(column, from, c, ncl, labels, to);
  }
}

// --- 8 lanes -------------------------------------------------------------

template <int V>
struct Vectors8 {
  __m512d c[V];
};

template <int V>
[[gnu::target("avx512f,avx512dq,avx512vl,avx512bw")]] [[gnu::always_inline]] inline Vectors8<V> load_8(
    const Centroids& c) {
  Vectors8<V> v;
  for (int k = 0; k < V; ++k) v.c[k] = _mm512_load_pd(c.value.data() + std::ptrdiff_t{8} * k);
  return v;
}

template <int V>
[[gnu::target("avx512f,avx512dq,avx512vl,avx512bw")]] [[gnu::always_inline]] inline Outcome outcome_8(
    double x, const Vectors8<V>& v) {
  const __m512d xs = _mm512_set1_pd(x);
  __m512d d[V];
  __m512d least = _mm512_set1_pd(kInfinity);
  for (int k = 0; k < V; ++k) {
    const __m512d diff = _mm512_sub_pd(xs, v.c[k]);
    d[k] = _mm512_mul_pd(diff, diff);
    least = _mm512_mask_min_pd(least, 0xFF, d[k], least);
  }
  // The zeroing forms: GCC 12 warns of the undefined first operand of the
  // plain ones.
  const __m256d quarter = _mm256_min_pd(_mm512_maskz_extractf64x4_pd(0xFF, least, 0),
                                        _mm512_maskz_extractf64x4_pd(0xFF, least, 1));
  __m128d half = _mm_min_pd(_mm256_castpd256_pd128(quarter), _mm256_extractf128_pd(quarter, 1));
  half = _mm_min_sd(half, _mm_unpackhi_pd(half, half));
  const double m = _mm_cvtsd_f64(half);
  const __m512d ms = _mm512_set1_pd(m);
  const __m512d margin = _mm512_set1_pd(kmeans_internal::kMargin);
  Outcome o{m, 0, 0};
  for (int k = 0; k < V; ++k) {
    o.equal |= static_cast<std::uint32_t>(_mm512_cmp_pd_mask(d[k], ms, _CMP_EQ_OQ)) << (8 * k);
    o.near |= static_cast<std::uint32_t>(_mm512_cmp_pd_mask(_mm512_sub_pd(d[k], margin), ms, _CMP_LE_OQ))
              << (8 * k);
  }
  return o;
}

template <int V>
[[gnu::target("avx512f,avx512dq,avx512vl,avx512bw")]] void assign_8(Column column, const Centroids& c,
                                                                    int /*ncl*/, std::int32_t* labels) {
  const Vectors8<V> v = load_8<V>(c);
  for (std::int32_t i = 0; i < column.n; ++i) labels[i] = initial_label(outcome_8<V>(column.at(i), v));
}

template <int V>
[[gnu::target("avx512f,avx512dq,avx512vl,avx512bw")]] std::int32_t next_move_8(
    Column column, std::int32_t from, const Centroids& c, int ncl, const std::int32_t* labels, int* to) {
  const Vectors8<V> v = load_8<V>(c);
  for (std::int32_t i = from; i < column.n; ++i) {
    int j = relocation_pick(outcome_8<V>(column.at(i), v));
    if (j < 0) j = nearest_centroid::straight_relocation_pick(column.at(i), c, ncl);
    if (j != 0 && j != labels[i]) {
      *to = j;
      return i;
    }
  }
  return column.n;
}

constexpr int vectors_8(int ncl) {
  return (ncl + 7) / 8;
}
static_assert(vectors_8(kMaxClusters) <= 3 && 8 * 3 <= nearest_centroid::kLanes);

void assign_8_any(Column column, const Centroids& c, int ncl, std::int32_t* labels) {
  switch (vectors_8(ncl)) {
    case 1:
      return assign_8<1>(column, c, ncl, labels);
    case 2:
      return assign_8<2>(column, c, ncl, labels);
    default:
      return assign_8<3>(column, c, ncl, labels);
  }
}

std::int32_t next_move_8_any(Column column, std::int32_t from, const Centroids& c, int ncl,
                             const std::int32_t* labels, int* to) {
  switch (vectors_8(ncl)) {
    case 1:
      return next_move_8<1>(column, from, c, ncl, labels, to);
    case 2:
      return next_move_8<2>(column, from, c, ncl, labels, to);
    default:
      return next_move_8<3>(column, from, c, ncl, labels, to);
  }
}

constexpr Scans kVector4{assign_4_any, next_move_4_any};
constexpr Scans kVector8{assign_8_any, next_move_8_any};

}  // namespace

bool runs_vector4() {
  return __builtin_cpu_supports("avx2") != 0;
}

// The masks of 64-bit lanes need DQ.
bool runs_vector8() {
  return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512dq") != 0 &&
         __builtin_cpu_supports("avx512vl") != 0 && __builtin_cpu_supports("avx512bw") != 0;
}

const Scans& vector4_scans() {
  return kVector4;
}
const Scans& vector8_scans() {
  return kVector8;
}

}  // namespace varscreen::column_scans

#endif  // VARSCREEN_COLUMN_SCANS_X86

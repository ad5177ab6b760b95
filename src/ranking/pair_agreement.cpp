// The contingency-table count of randx over label arrays: labels 1..20
// index a 20 x 20 table of cells, and the pair counts are the same whole
// numbers, so the index has the same bits.

#include "ranking/pair_agreement.hpp"

#include <array>
#include <cassert>
#include <cstddef>

#include "core/capacities.hpp"
#include "ranking/rand_index.hpp"

namespace varscreen {

namespace {

template <std::size_t N>
std::int32_t pairs_within(const std::array<std::int32_t, N>& sizes) {
  std::int32_t pairs = 0;
  for (const std::int32_t n : sizes) pairs += n * (n - 1) / 2;
  return pairs;
}

}  // namespace

double partition_agreement(const std::int32_t* first, const std::int32_t* second, std::int32_t n) {
  assert(n >= 0 && n <= 46340);
  constexpr std::size_t kLabels = kMaxClusters;
  std::array<std::int32_t, kLabels * kLabels> cells{};  // (a - 1) * kLabels + (b - 1)
  for (std::int32_t i = 0; i < n; ++i) {
    assert(first[i] >= 1 && first[i] <= kMaxClusters && second[i] >= 1 && second[i] <= kMaxClusters);
    cells[static_cast<std::size_t>(first[i] - 1) * kLabels + static_cast<std::size_t>(second[i] - 1)]++;
  }
  std::array<std::int32_t, kLabels> rows{};
  std::array<std::int32_t, kLabels> columns{};
  for (std::size_t a = 0; a < kLabels; ++a) {
    for (std::size_t b = 0; b < kLabels; ++b) {
      rows[a] += cells[a * kLabels + b];
      columns[b] += cells[a * kLabels + b];
    }
  }
  const std::int32_t nboth = pairs_within(cells);
  const std::int32_t npairs = n * (n - 1) / 2;
  const std::int32_t nfirst = pairs_within(rows) - nboth;
  const std::int32_t nsecond = pairs_within(columns) - nboth;
  const std::int32_t nneither = npairs - nboth - nfirst - nsecond;
  return adjusted_rand_index(nboth, nfirst, nsecond, nneither, npairs);
}

}  // namespace varscreen

#include "ranking/pair_counts.hpp"

#include <array>
#include <cassert>

#include "core/capacities.hpp"
#include "ranking/rand_index.hpp"

namespace varscreen {

namespace {

constexpr std::size_t kLabels = kMaxClusters;

std::int32_t pairs_within(std::int32_t count) {
  return count * (count - 1) / 2;
}

}  // namespace

std::int32_t pairs_together(const std::int32_t* labels, std::ptrdiff_t stride, std::int32_t n) {
  assert(n >= 0 && n <= 46340);
  std::array<std::int32_t, kLabels> counts{};
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t label = labels[i * stride];
    assert(label >= 1 && label <= kMaxClusters);
    ++counts[static_cast<std::size_t>(label - 1)];
  }
  std::int32_t pairs = 0;
  for (const std::int32_t count : counts) pairs += pairs_within(count);
  return pairs;
}

std::int32_t pairs_together_in_both(const std::int32_t* first, const std::int32_t* second,
                                    std::ptrdiff_t stride, std::int32_t n) {
  assert(n >= 0 && n <= 46340);
  // Two tables, for the even and the odd objects: an object whose cell the
  // object before it has just raised would otherwise wait for that store.
  // (a - 1) * 20 + (b - 1) is cell (a, b).
  std::array<std::array<std::int32_t, kLabels * kLabels>, 2> cells{};
  auto count = [&](std::array<std::int32_t, kLabels * kLabels>& table, std::int32_t i) {
    const std::int32_t a = first[i * stride];
    const std::int32_t b = second[i * stride];
    assert(a >= 1 && a <= kMaxClusters && b >= 1 && b <= kMaxClusters);
    ++table[static_cast<std::size_t>(a - 1) * kLabels + static_cast<std::size_t>(b - 1)];
  };
  std::int32_t i = 0;
  for (; i + 2 <= n; i += 2) {
    count(cells[0], i);
    count(cells[1], i + 1);
  }
  if (i < n) count(cells[0], i);
  std::int32_t pairs = 0;
  for (std::size_t cell = 0; cell < kLabels * kLabels; ++cell)
    pairs += pairs_within(cells[0][cell] + cells[1][cell]);
  return pairs;
}

double agreement_of_pair_counts(std::int32_t together_in_both, std::int32_t together_first,
                                std::int32_t together_second, std::int32_t n) {
  const std::int32_t npairs = n * (n - 1) / 2;
  const std::int32_t nfirst = together_first - together_in_both;
  const std::int32_t nsecond = together_second - together_in_both;
  const std::int32_t nneither = npairs - together_in_both - nfirst - nsecond;
  return adjusted_rand_index(together_in_both, nfirst, nsecond, nneither, npairs);
}

}  // namespace varscreen

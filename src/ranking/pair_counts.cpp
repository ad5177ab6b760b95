#include "ranking/pair_counts.hpp"

#include <array>
#include <cassert>
#include <limits>

#include "core/capacities.hpp"
#include "ranking/rand_index.hpp"

namespace varscreen {

namespace {

constexpr std::size_t kLabels = kMaxClusters;

std::int64_t pairs_within(std::int64_t count) {
  return count * (count - 1) / 2;
}

}  // namespace

std::int64_t pairs_of(std::int64_t n) {
  return pairs_within(n);
}

std::int64_t pairs_together(const std::int32_t* labels, std::ptrdiff_t stride, std::int64_t n) {
  assert(n >= 0 && n <= kMaxPairCountObjects);
  std::array<std::int32_t, kLabels> counts{};
  for (std::int64_t i = 0; i < n; ++i) {
    const std::int32_t label = labels[i * stride];
    assert(label >= 1 && label <= kMaxClusters);
    ++counts[static_cast<std::size_t>(label - 1)];
  }
  std::int64_t pairs = 0;
  for (const std::int32_t count : counts) pairs += pairs_within(count);
  return pairs;
}

std::int64_t pairs_together_in_both(const std::int32_t* first, const std::int32_t* second,
                                    std::ptrdiff_t stride, std::int64_t n) {
  assert(n >= 0 && n <= kMaxPairCountObjects);
  // Two tables, for the even and the odd objects: an object whose cell the
  // object before it has just raised would otherwise wait for that store.
  // (a - 1) * 20 + (b - 1) is cell (a, b). A cell counts at most n objects,
  // which fits in 32 bits; its pairs need 64.
  static_assert(kMaxPairCountObjects <= std::numeric_limits<std::int32_t>::max());
  std::array<std::array<std::int32_t, kLabels * kLabels>, 2> cells{};
  auto count = [&](std::array<std::int32_t, kLabels * kLabels>& table, std::int64_t i) {
    const std::int32_t a = first[i * stride];
    const std::int32_t b = second[i * stride];
    assert(a >= 1 && a <= kMaxClusters && b >= 1 && b <= kMaxClusters);
    ++table[static_cast<std::size_t>(a - 1) * kLabels + static_cast<std::size_t>(b - 1)];
  };
  std::int64_t i = 0;
  for (; i + 2 <= n; i += 2) {
    count(cells[0], i);
    count(cells[1], i + 1);
  }
  if (i < n) count(cells[0], i);
  std::int64_t pairs = 0;
  for (std::size_t cell = 0; cell < kLabels * kLabels; ++cell)
    pairs += pairs_within(std::int64_t{cells[0][cell]} + cells[1][cell]);
  return pairs;
}

double agreement_of_pair_counts(std::int64_t together_in_both, std::int64_t together_first,
                                std::int64_t together_second, std::int64_t n) {
  const std::int64_t npairs = pairs_of(n);
  const std::int64_t nfirst = together_first - together_in_both;
  const std::int64_t nsecond = together_second - together_in_both;
  const std::int64_t nneither = npairs - together_in_both - nfirst - nsecond;
  return adjusted_rand_index(together_in_both, nfirst, nsecond, nneither, npairs);
}

}  // namespace varscreen

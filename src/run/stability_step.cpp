// The stability of a screening: the same screening of random halves of
// its working objects, drawn without replacement (a draw with replacement
// would repeat objects, and repeated values tie in a one-variable
// clustering). In each half a variable counts as selected when it is above
// that half's largest gap and its adjusted p-value, from the normal
// approximation to its exact permutation moments (the permutations of
// every half would cost far more than the screening), is below the level.

#include <algorithm>
#include <cmath>
#include <vector>

#include "run/chance_level.hpp"
#include "run/chance_step.hpp"
#include "run/parallel_tasks.hpp"
#include "run/seeded_stream.hpp"
#include "varscreen/screener.hpp"

namespace varscreen {

namespace {

// Which working objects half b holds, in increasing order.
std::vector<std::size_t> half_of(std::size_t n, std::size_t half, std::uint64_t seed, std::size_t b) {
  std::vector<std::size_t> objects(n);
  for (std::size_t i = 0; i < n; ++i) objects[i] = i;
  SeededStream stream(seed, kResampleStreams, b);
  for (std::size_t i = 0; i < half; ++i) std::swap(objects[i], objects[i + stream.below(n - i)]);
  objects.resize(half);
  std::sort(objects.begin(), objects.end());
  return objects;
}

// The k-th smallest (from 1) of the values.
std::int64_t order_statistic(std::vector<std::int64_t> values, std::size_t k) {
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k - 1), values.end());
  return values[k - 1];
}

}  // namespace

std::int32_t automatic_resamples(std::size_t n, std::size_t p) {
  const double cost = static_cast<double>(n) * static_cast<double>(p) * static_cast<double>(p) * 100.0;
  return cost <= kStabilityBudget ? 100 : 0;
}

bool add_stability(ScreenResult& result, const MatrixView& data, const ScreenOptions& options) {
  const std::size_t n = result.objects();
  const std::size_t p = result.variable_count();
  const std::int32_t resamples =
      options.stability_resamples < 0 ? automatic_resamples(n, p) : options.stability_resamples;
  const std::size_t half = n / 2;
  if (resamples == 0 || p < 2 || half < 2) return true;
  const auto count = static_cast<std::size_t>(resamples);

  ScreenOptions inner;
  inner.working_objects = WorkingObjects::all;
  inner.chance_level = false;
  inner.scale = options.scale;
  inner.stability_resamples = 0;
  inner.threads = 1;
  inner.cancel = options.cancel;
  ChanceSettings normal_only;  // no permutations: the normal approximation

  std::vector<std::int64_t> ranks(count * p, 0);
  std::vector<char> chosen(count * p, 0);
  std::vector<char> screened(count, 0);
  const std::size_t workers = worker_count(options.threads, count);
  std::vector<Screener> screeners(workers);
  const bool finished = run_tasks(count, workers, options.cancel, [&](std::size_t b, std::size_t worker) {
    const std::vector<std::size_t> objects = half_of(n, half, options.seed, b);
    std::vector<double> values(half * p);
    for (std::size_t i = 0; i < half; ++i) {
      const auto row = static_cast<std::size_t>(result.working_rows[objects[i]]);
      for (std::size_t k = 0; k < p; ++k)
        values[i * p + k] = data(row, static_cast<std::size_t>(result.variables[k]));
    }
    auto outcome = screeners[worker].screen(MatrixView::row_major(values, p), result.clusters, inner);
    if (!outcome) return;
    for (std::size_t rank = 0; rank < p; ++rank)
      ranks[b * p + static_cast<std::size_t>(outcome->ranking[rank].variable)] =
          static_cast<std::int64_t>(rank) + 1;
    const ChanceLevel chance = chance_level(outcome->labels.data(), half, p, outcome->totals, normal_only);
    for (const std::int64_t k : select_beyond_chance(outcome->kept, chance.p_adjusted, options.level))
      chosen[b * p + static_cast<std::size_t>(k)] = 1;
    screened[b] = 1;
  });
  if (!finished) return false;

  std::vector<std::size_t> done;
  for (std::size_t b = 0; b < count; ++b) {
    if (screened[b] != 0) done.push_back(b);
  }
  if (done.empty()) return true;
  Stability& stability = result.stability;
  stability.resamples = static_cast<std::int32_t>(done.size());
  stability.objects = static_cast<std::int64_t>(half);
  const std::size_t m = done.size();
  for (std::size_t k = 0; k < p; ++k) {
    std::vector<std::int64_t> of_k;
    std::size_t times = 0;
    for (const std::size_t b : done) {
      of_k.push_back(ranks[b * p + k]);
      times += chosen[b * p + k] != 0 ? 1 : 0;
    }
    stability.selected_fraction.push_back(static_cast<double>(times) / static_cast<double>(m));
    // The median of an even count: the mean of the two middle ranks.
    const auto low_middle = static_cast<double>(order_statistic(of_k, (m + 1) / 2));
    const auto high_middle = static_cast<double>(order_statistic(of_k, m / 2 + 1));
    stability.median_rank.push_back(m % 2 == 1 ? low_middle : (low_middle + high_middle) / 2.0);
    const auto at = [m](double fraction) {
      return std::clamp<std::size_t>(static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(m))),
                                     1, m);
    };
    stability.rank_low.push_back(order_statistic(of_k, at(0.05)));
    stability.rank_high.push_back(order_statistic(of_k, at(0.95)));
  }
  return true;
}

}  // namespace varscreen

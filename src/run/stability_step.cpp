// The stability of a screening: the same screening of random halves of
// its working objects, drawn without replacement (a draw with replacement
// would repeat objects, and repeated values tie in a one-variable
// clustering). In each half a variable counts as selected when it is above
// that half's largest gap and its adjusted p-value, from the normal
// approximation to its exact permutation moments (the permutations of
// every half would cost far more than the screening), is below the level.

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "run/chance_level.hpp"
#include "run/chance_step.hpp"
#include "run/parallel_tasks.hpp"
#include "run/refusals.hpp"
#include "run/seeded_stream.hpp"
#include "varscreen/screener.hpp"

namespace varscreen {

namespace {

// Which working objects half b holds, in increasing order.
std::vector<std::size_t> half_of(std::size_t n, std::size_t half, std::uint64_t seed, std::size_t b) {
  std::vector<std::size_t> objects(n);
  for (std::size_t i = 0; i < n; ++i) objects[i] = i;
  // The stream depends on the seed and b alone, so half b is the same whichever worker draws it
  // and however many halves are asked for.
  SeededStream stream(seed, kResampleStreams, b);
  // A Fisher-Yates shuffle stopped after half steps: step i picks uniformly among positions i..n-1
  // and never touches an earlier pick, so no object comes twice. With n = 5 and half = 2, the
  // first swap picks from positions 0..4 and the second from 1..4.
  for (std::size_t i = 0; i < half; ++i) std::swap(objects[i], objects[i + stream.below(n - i)]);
  objects.resize(half);
  // Puts the objects back in the order of the working rows, so that the half's matrix depends on
  // which objects were drawn and not on the order of drawing.
  std::sort(objects.begin(), objects.end());
  return objects;
}

// The k-th smallest (from 1) of the values.
std::int64_t order_statistic(std::vector<std::int64_t> values, std::size_t k) {
  // Reorders the values, which is why they are taken by copy. k must lie in 1..size: 0 would wrap
  // around in k - 1.
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k - 1), values.end());
  return values[k - 1];
}

std::optional<Refusal> half_refusal(const MatrixView& data, std::span<const std::int64_t> working_rows,
                                    std::span<const std::int64_t> variables) {
  // The division rounds down, so 3 objects would give halves of 1 and are refused, while 5 give
  // halves of 2. An agreement takes two partitions, hence two variables.
  if (working_rows.size() / 2 < 2 || variables.size() < 2) {
    return refusal(RefusalCode::invalid_argument,
                   "halves of " + std::to_string(working_rows.size()) + " working objects on " +
                       std::to_string(variables.size()) +
                       " variables; the stability needs 4 objects or more and 2 variables or more");
  }
  for (const std::int64_t row : working_rows) {
    // The sign is tested before the cast, which would turn a negative row into a huge unsigned
    // one. half_screening indexes the data with these numbers, so they must pass here first.
    if (row < 0 || static_cast<std::size_t>(row) >= data.rows()) {
      return refusal(RefusalCode::invalid_argument, "working row " + std::to_string(row) +
                                                        " lies outside the data's " +
                                                        std::to_string(data.rows()) + " rows");
    }
  }
  for (const std::int64_t column : variables) {
    if (column < 0 || static_cast<std::size_t>(column) >= data.columns()) {
      return refusal(RefusalCode::invalid_argument, "variable " + std::to_string(column) +
                                                        " lies outside the data's " +
                                                        std::to_string(data.columns()) + " columns");
    }
  }
  return std::nullopt;
}

std::optional<Refusal> halves_refusal(std::span<const HalfScreening> halves, std::size_t p) {
  std::set<std::size_t> indices;
  for (const HalfScreening& half : halves) {
    // insert reports false for an index already present; a half given twice would weigh double in
    // the fractions and the ranks.
    if (!indices.insert(half.index).second) {
      return refusal(RefusalCode::invalid_argument, "half " + std::to_string(half.index) + " given twice");
    }
    // stability_of_halves reads ranks[k] for every k below p and reports a single object count for
    // all halves, so both must agree. front() is reached only inside the loop, so an empty span
    // does no harm.
    if (half.objects != halves.front().objects || half.ranks.size() != p) {
      return refusal(RefusalCode::invalid_argument, "half " + std::to_string(half.index) +
                                                        " is not one of the same screening's halves (" +
                                                        std::to_string(half.ranks.size()) + " ranks for " +
                                                        std::to_string(p) + " variables)");
    }
    for (const std::int64_t rank : half.ranks) {
      if (rank < 1 || static_cast<std::size_t>(rank) > p) {
        return refusal(RefusalCode::invalid_argument, "rank " + std::to_string(rank) + " in half " +
                                                          std::to_string(half.index) + "; ranks are 1 to " +
                                                          std::to_string(p));
      }
    }
    for (const std::int64_t k : half.selected) {
      // A selected variable is used as an index into a table of p counters.
      if (k < 0 || static_cast<std::size_t>(k) >= p) {
        return refusal(RefusalCode::invalid_argument, "variable " + std::to_string(k) + " selected in half " +
                                                          std::to_string(half.index) + " of " +
                                                          std::to_string(p) + " variables");
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::int32_t automatic_resamples(std::size_t n, std::size_t p) {
  // Computed in double, where large tables cannot overflow an integer product. 500 objects on 20
  // variables cost 500 * 20 * 20 * 100 = 2e7. The answer is all or nothing: 100 halves within the
  // budget, otherwise none.
  const double cost = static_cast<double>(n) * static_cast<double>(p) * static_cast<double>(p) * 100.0;
  return cost <= kStabilityBudget ? 100 : 0;
}

Outcome<HalfScreening> half_screening(Screener& screener, const MatrixView& data, std::int32_t clusters,
                                      std::span<const std::int64_t> working_rows,
                                      std::span<const std::int64_t> variables, std::size_t index,
                                      const ScreenOptions& options) {
  if (auto why = half_refusal(data, working_rows, variables)) return std::move(*why);
  const std::size_t n = working_rows.size();
  const std::size_t p = variables.size();
  const std::size_t half = n / 2;

  // The half is screened whole, without a further draw. The chance level and the stability are
  // off, or each half would start halves of its own, and one thread is enough because
  // add_stability already spreads the halves over workers. Options not set here keep their
  // defaults rather than the caller's values.
  ScreenOptions inner;
  inner.working_objects = WorkingObjects::all;
  inner.chance_level = false;
  inner.scale = options.scale;
  inner.stability_resamples = 0;
  inner.threads = 1;
  inner.cancel = options.cancel;

  const std::vector<std::size_t> objects = half_of(n, half, options.seed, index);
  std::vector<double> values(half * p);
  for (std::size_t i = 0; i < half; ++i) {
    const auto row = static_cast<std::size_t>(working_rows[objects[i]]);
    // Copies the half into a dense row-major table: with p = 3, object 2 and variable 1 land at 7.
    // Columns are renumbered 0..p-1 on the way, so the ranks and selected variables of a half are
    // positions in `variables`, not columns of the data.
    for (std::size_t k = 0; k < p; ++k) values[i * p + k] = data(row, static_cast<std::size_t>(variables[k]));
  }
  auto outcome = screener.screen(MatrixView::row_major(values, p), clusters, inner);
  if (!outcome) return outcome.refusal();
  HalfScreening screened;
  screened.index = index;
  screened.objects = static_cast<std::int64_t>(half);
  screened.ranks.assign(p, 0);
  // Inverts the ranking, from the variable at each rank to the rank of each variable, from 1: the
  // order 2, 0, 1 gives the ranks 2, 3, 1.
  for (std::size_t rank = 0; rank < p; ++rank)
    screened.ranks[static_cast<std::size_t>(outcome->ranking[rank].variable)] =
        static_cast<std::int64_t>(rank) + 1;
  const ChanceSettings normal_only;  // no permutations: the normal approximation
  const ChanceLevel chance = chance_level(outcome->labels.data(), half, p, outcome->totals, normal_only);
  screened.selected = select_beyond_chance(outcome->kept, chance.p_adjusted, options.level);
  return screened;
}

Outcome<Stability> stability_of_halves(std::span<const HalfScreening> halves, std::size_t p) {
  if (auto why = halves_refusal(halves, p)) return std::move(*why);
  Stability stability;
  // No halves is not an error: the default Stability comes back, and the divisions by m below are
  // never reached.
  if (halves.empty()) return stability;
  const std::size_t m = halves.size();
  stability.resamples = static_cast<std::int32_t>(m);
  stability.objects = halves.front().objects;
  std::vector<std::size_t> times(p, 0);
  for (const HalfScreening& half : halves) {
    for (const std::int64_t k : half.selected) ++times[static_cast<std::size_t>(k)];
  }
  // The position of a quantile among m sorted ranks, rounded up and held to the 1..m that
  // order_statistic needs. For 100 halves, 0.05 and 0.95 give the 5th and the 95th; for 10, the
  // 1st and the 10th.
  const auto at = [m](double fraction) {
    return std::clamp<std::size_t>(static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(m))), 1,
                                   m);
  };
  for (std::size_t k = 0; k < p; ++k) {
    std::vector<std::int64_t> of_k;
    of_k.reserve(m);
    for (const HalfScreening& half : halves) of_k.push_back(half.ranks[k]);
    stability.selected_fraction.push_back(static_cast<double>(times[k]) / static_cast<double>(m));
    // The median of an even count: the mean of the two middle ranks.
    const auto low_middle = static_cast<double>(order_statistic(of_k, (m + 1) / 2));
    // With m = 4 the two positions are 2 and 3, so ranks 1, 2, 4, 9 have the median 3.0. With m =
    // 5 both are 3.
    const auto high_middle = static_cast<double>(order_statistic(of_k, m / 2 + 1));
    stability.median_rank.push_back(m % 2 == 1 ? low_middle : (low_middle + high_middle) / 2.0);
    stability.rank_low.push_back(order_statistic(of_k, at(0.05)));
    stability.rank_high.push_back(order_statistic(of_k, at(0.95)));
  }
  return stability;
}

bool add_stability(ScreenResult& result, const MatrixView& data, const ScreenOptions& options) {
  const std::int32_t resamples = stability_halves(result.objects(), result.variable_count(), options);
  // No halves to screen counts as success and leaves the result's stability as it was.
  if (resamples == 0) return true;
  const auto count = static_cast<std::size_t>(resamples);
  // One slot per half, written only by the task of that half, so the workers need no lock; a slot
  // left empty marks a refused half.
  std::vector<std::optional<HalfScreening>> screened(count);
  const std::size_t workers = worker_count(options.threads, count);
  // One Screener per worker: its tables serve one call at a time and are reused for that worker's
  // next half.
  std::vector<Screener> screeners(workers);
  const bool finished = run_tasks(count, workers, options.cancel, [&](std::size_t b, std::size_t worker) {
    auto half = half_screening(screeners[worker], data, result.clusters, result.working_rows,
                               result.variables, b, options);
    // A half whose screening is refused is left out of the measure.
    if (half) screened[b] = std::move(*half);
  });
  // Nothing has been written to the result yet; the tasks only read its rows and variables.
  if (!finished) return false;
  std::vector<HalfScreening> halves;
  // Gathered in index order, not in order of completion. The fractions and ranks are then taken
  // over the halves present: if 2 of 100 are refused, resamples says 98 and each fraction is out
  // of 98.
  for (std::optional<HalfScreening>& half : screened) {
    if (half) halves.push_back(std::move(*half));
  }
  auto stability = stability_of_halves(halves, result.variable_count());
  if (!stability) return false;
  result.stability = std::move(*stability);
  return true;
}

}  // namespace varscreen

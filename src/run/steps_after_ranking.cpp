// The public calls for the chance level and the stability of a screening
// made in steps: each checks what it is given and calls the same functions
// as screen(), so that the bits are the same wherever the steps ran.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "run/agreement_step.hpp"
#include "run/chance_step.hpp"
#include "run/refusals.hpp"
#include "varscreen/screener.hpp"

namespace varscreen {

namespace {

// Nothing when the ranking fits a data set of p variables: exactly one total for each variable,
// and every kept index in 0..p-1. An empty kept list passes, and repeated indices are not looked
// for.
std::optional<Refusal> ranking_refusal(const RankingResult& ranking, std::size_t p) {
  if (ranking.totals.size() != p) {
    return refusal(RefusalCode::invalid_argument,
                   std::to_string(ranking.totals.size()) + " totals for " + std::to_string(p) + " variables");
  }
  for (const std::int64_t k : ranking.kept) {
    // The sign is tested before the cast, so the comparison with p is made on the true value. With
    // p = 20, index 19 passes while 20 and -1 are refused.
    if (k < 0 || static_cast<std::size_t>(k) >= p) {
      return refusal(RefusalCode::invalid_argument,
                     "kept variable " + std::to_string(k) + " of " + std::to_string(p) + " variables");
    }
  }
  return std::nullopt;
}

}  // namespace

Outcome<ChanceResult> chance_level(const Partitions& partitions, const RankingResult& ranking,
                                   const ScreenOptions& options) noexcept {
  return guarded([&]() -> Outcome<ChanceResult> {
    // The first refusal found is the one returned. The partitions are checked before the ranking
    // because ranking_refusal takes its p from them.
    if (auto why = chance_options_refusal(options)) return std::move(*why);
    if (auto why = partitions_refusal(partitions, options)) return std::move(*why);
    if (auto why = ranking_refusal(ranking, partitions.variable_count())) return std::move(*why);
    std::optional<ChanceResult> chance =
        chance_result(partitions.labels.data(), partitions.objects(), partitions.variables, ranking.totals,
                      ranking.kept, options);
    // An empty optional is taken as a cancelled measurement and reaches the caller as a refusal.
    if (!chance) return refusal(RefusalCode::cancelled, "cancelled while measuring the chance level");
    return std::move(*chance);
  });
}

std::int32_t stability_halves(std::size_t objects, std::size_t variables,
                              const ScreenOptions& options) noexcept {
  // Each half needs 2 objects: 3 objects give 3 / 2 = 1 and so no halves, 4 give 2. This comes
  // before the options are read, so data this small yield 0 even when a number of resamples was
  // asked for.
  if (variables < 2 || objects / 2 < 2) return 0;
  if (options.stability_resamples == -1) return automatic_resamples(objects, variables);
  // A positive request is taken as it stands; 0 and anything below -1 mean no halves.
  return options.stability_resamples > 0 ? options.stability_resamples : 0;
}

Outcome<HalfScreening> Screener::screen_half(const MatrixView& data, std::int32_t clusters,
                                             std::span<const std::int64_t> working_rows,
                                             std::span<const std::int64_t> variables, std::size_t index,
                                             const ScreenOptions& options) noexcept {
  return guarded(
      [&] { return half_screening(*this, data, clusters, working_rows, variables, index, options); });
}

Outcome<Stability> combine_halves(std::span<const HalfScreening> halves, std::size_t variables) noexcept {
  return guarded([&] { return stability_of_halves(halves, variables); });
}

}  // namespace varscreen

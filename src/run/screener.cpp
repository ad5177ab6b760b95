// The public calls: each guards its step, so that nothing thrown inside
// crosses the library's surface, and the whole screening is the three
// steps composed.

#include "varscreen/screener.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

#include "cluster/engines/column_clustering.hpp"
#include "core/capacities.hpp"
#include "ranking/pair_counts.hpp"
#include "run/agreement_step.hpp"
#include "run/chance_step.hpp"
#include "run/identical_partitions.hpp"
#include "run/partition_step.hpp"
#include "run/refusals.hpp"
#include "run/screener_state.hpp"

namespace varscreen {

// The bounds callers can check before a screening. The row limit is the largest std::int32_t,
// 2147483647.
Limits limits() noexcept {
  Limits limit;
  limit.max_rows = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  // The smaller of the clustering's capacity and the pair counting's, so that a number of objects
  // within it fits both steps.
  limit.max_working_objects =
      std::min(static_cast<std::size_t>(column_capacity()), static_cast<std::size_t>(kMaxPairCountObjects));
  limit.max_variables = 1000000;
  limit.max_clusters = kMaxClusters;
  return limit;
}

Screener::Screener() noexcept = default;
// Defaulted here, where detail::ScreenerState is a complete type: the public header only declares
// it, and destroying the state needs its definition.
Screener::~Screener() = default;
Screener::Screener(Screener&&) noexcept = default;
Screener& Screener::operator=(Screener&&) noexcept = default;

Outcome<Partitions> Screener::cluster(const MatrixView& data, std::int32_t clusters,
                                      const ScreenOptions& options) noexcept {
  return guarded([&]() -> Outcome<Partitions> {
    // Made on first use, so that construction allocates nothing and a failed allocation is caught
    // by the guard. Later calls reuse the tables without any lock, so calls that run at once need
    // a Screener each.
    if (!state_) state_ = std::make_unique<detail::ScreenerState>();
    return partition_step(data, clusters, options, *state_);
  });
}

Outcome<AgreementBlock> Screener::agreement_block(const Partitions& partitions, VariableRange rows,
                                                  VariableRange columns,
                                                  const ScreenOptions& options) noexcept {
  // Works from the partitions alone and leaves state_ untouched.
  return guarded([&] { return agreement_block_step(partitions, rows, columns, options); });
}

Outcome<ScreenResult> Screener::screen(const MatrixView& data, std::int32_t clusters,
                                       const ScreenOptions& options) noexcept {
  return guarded([&]() -> Outcome<ScreenResult> {
    // Checked before the clustering, so that options bound to be refused cost no work.
    if (auto why = chance_options_refusal(options)) return std::move(*why);
    auto partitions = cluster(data, clusters, options);
    if (!partitions) return partitions.refusal();
    auto agreement = agreement_matrix_step(*partitions, options);
    if (!agreement) return agreement.refusal();
    // Has to come before the moves below, which empty the partitions that variable_count() is read
    // from.
    auto ranked = rank_by_agreement(*agreement, partitions->variable_count());
    if (!ranked) return ranked.refusal();

    ScreenResult result;
    result.clusters = partitions->clusters;
    result.working_rows = std::move(partitions->working_rows);
    result.variables = std::move(partitions->variables);
    result.labels = std::move(partitions->labels);
    result.agreement = std::move(*agreement);
    result.totals = std::move(ranked->totals);
    result.ranking = std::move(ranked->ranking);
    result.kept = std::move(ranked->kept);
    result.largest_drop = ranked->largest_drop;
    result.warnings = std::move(partitions->warnings);
    result.copies = std::move(partitions->copies);
    // Appended after the partitions' warnings were moved in; the other order would lose these to
    // that assignment.
    for (Warning& warning : ranked->warnings) result.warnings.push_back(std::move(warning));
    // Among the variables left once copies are grouped, identical
    // partitions are a fact of the data, not of its storage.
    if (options.group_copies) {
      if (auto identical = identical_partitions(result.agreement, result.variables))
        result.warnings.push_back(std::move(*identical));
    }
    const Refusal cancelled{RefusalCode::cancelled, "cancelled while measuring the chance level", -1, -1};
    // Both measures add to the finished result, and a cancelled one discards all of it rather than
    // return a part. The stability calls screen again on each half, with both measures switched
    // off there, which ends the recursion.
    if (options.chance_level && !add_chance_level(result, options)) return cancelled;
    if (!add_stability(result, data, options)) return cancelled;
    return result;
  });
}

Outcome<ScreenResult> screen(const MatrixView& data, std::int32_t clusters,
                             const ScreenOptions& options) noexcept {
  // The working tables live for this one call; a caller with many data sets keeps a Screener to
  // reuse them.
  Screener screener;
  return screener.screen(data, clusters, options);
}

}  // namespace varscreen

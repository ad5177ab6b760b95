// The public calls of the first step in pieces: the plan, one variable's
// clustering and the partitions from them. Each checks what it is given
// and calls the functions cluster() calls, so the bits are the same
// wherever the variables were clustered.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "run/partition_step.hpp"
#include "run/refusals.hpp"
#include "run/screener_state.hpp"
#include "run/view_check.hpp"
#include "varscreen/screener.hpp"

namespace varscreen {

namespace {

// Checks one variable's values before they are clustered: their count first, then the number of
// clusters, then each value. The first NaN or infinity ends the scan, and its index goes into the
// refusal beside the message, counted from 0 among the working objects.
std::optional<Refusal> values_refusal(std::span<const double> values, std::int32_t clusters) {
  if (values.size() < 2 || values.size() > limits().max_working_objects) {
    return refusal(RefusalCode::invalid_argument,
                   std::to_string(values.size()) + " working values; from 2 to " +
                       std::to_string(limits().max_working_objects) + " are allowed");
  }
  if (auto why = clusters_refusal(clusters)) return why;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values[i])) {
      return Refusal{RefusalCode::non_finite_value,
                     "working object " + std::to_string(i) + " holds " + std::to_string(values[i]),
                     static_cast<std::int64_t>(i), -1};
    }
  }
  return std::nullopt;
}

// Checks one clustering against the plan it claims to belong to. `j` must index plan.variables,
// which holds once plan_refusal() has found as many clusterings as variables.
std::optional<Refusal> clustering_refusal(const ClusteringPlan& plan, const VariableClustering& clustering,
                                          std::size_t j) {
  const std::size_t n = plan.working_rows.size();
  const std::string which = "the clustering of variable " + std::to_string(plan.variables[j]);
  if (clustering.labels.size() != n) {
    return refusal(RefusalCode::invalid_argument,
                   which + " holds " + std::to_string(clustering.labels.size()) + " labels for " +
                       std::to_string(n) + " working objects");
  }
  for (const std::int32_t label : clustering.labels) {
    if (label < 1 || label > plan.clusters) {
      return refusal(RefusalCode::invalid_argument, which + " holds label " + std::to_string(label) +
                                                        "; labels are 1 to " + std::to_string(plan.clusters));
    }
  }
  // Starting from -1 lets one comparison refuse negative, repeated and descending objects, and the
  // cast after it then sees only numbers from 0 up. With n = 5, {1, 3, 3} is refused at the second
  // 3 and {4, 5} at the 5. An empty list passes.
  std::int64_t previous = -1;
  for (const std::int64_t object : clustering.undecided) {
    if (object <= previous || static_cast<std::size_t>(object) >= n) {
      return refusal(RefusalCode::invalid_argument,
                     which + " names working object " + std::to_string(object) + " out of order or range");
    }
    previous = object;
  }
  return std::nullopt;
}

// Checks the plan as a whole; the labels and objects of each clustering are left to
// clustering_refusal().
std::optional<Refusal> plan_refusal(const ClusteringPlan& plan, std::size_t clusterings) {
  if (auto why = clusters_refusal(plan.clusters)) return why;
  if (plan.working_rows.size() < 2 || clusterings != plan.variables.size()) {
    return refusal(RefusalCode::invalid_argument,
                   std::to_string(clusterings) + " clusterings for a plan of " +
                       std::to_string(plan.variables.size()) + " variables on " +
                       std::to_string(plan.working_rows.size()) + " working objects");
  }
  return std::nullopt;
}

}  // namespace

Outcome<ClusteringPlan> Screener::plan_clustering(const MatrixView& data, std::int32_t clusters,
                                                  const ScreenOptions& options) noexcept {
  // The function is noexcept, so an exception leaving it would end the program; all the work, the
  // allocation of the state included, therefore runs inside guarded().
  return guarded([&]() -> Outcome<ClusteringPlan> {
    // The state is made on first need and kept, so later calls on the same Screener,
    // cluster_variable() included, work with the same one.
    if (!state_) state_ = std::make_unique<detail::ScreenerState>();
    return plan_step(data, clusters, options, *state_);
  });
}

Outcome<VariableClustering> Screener::cluster_variable(std::span<const double> values, std::int32_t clusters,
                                                       const ScreenOptions& options) noexcept {
  return guarded([&]() -> Outcome<VariableClustering> {
    if (auto why = values_refusal(values, clusters)) return std::move(*why);
    if (!state_) state_ = std::make_unique<detail::ScreenerState>();
    // Worker 0's storage must exist before columns[0] and clustering[0] are touched below. One
    // worker is enough for one variable.
    state_->reserve_workers(1);
    std::vector<double>& column = state_->columns[0];
    // The clustering works on this copy because the caller's values are read-only; assign() also
    // reuses the capacity left by an earlier call.
    column.assign(values.begin(), values.end());
    VariableClustering clustering;
    // Sized beforehand, since the labels are written through a bare pointer that cannot grow the
    // vector.
    clustering.labels.resize(values.size());
    ColumnFacts facts = cluster_gathered_column(column, clusters, options.scale, state_->clustering[0],
                                                clustering.labels.data());
    // The facts are flattened into the public structure here, and partitions_of() puts them back
    // into a ColumnFacts field by field. A fact added to one side has to be added to the other, or
    // it is lost between the two calls.
    clustering.constant = facts.constant;
    clustering.formed = facts.formed;
    clustering.small_values = facts.scale.small_values;
    clustering.large_values = facts.scale.large_values;
    clustering.undecided.assign(facts.scale.undecided.begin(), facts.scale.undecided.end());
    return clustering;
  });
}

// Joins clusterings made one at a time, perhaps by different Screeners, into one Partitions.
// clusterings[j] must belong to plan.variables[j]: counts, labels and undecided objects are
// checked, but two clusterings that changed places would pass unnoticed.
Outcome<Partitions> partitions_of(const ClusteringPlan& plan, std::span<const VariableClustering> clusterings,
                                  const ScreenOptions& options) noexcept {
  return guarded([&]() -> Outcome<Partitions> {
    // The counts come first because the loop below looks up plan.variables[j] for every
    // clustering.
    if (auto why = plan_refusal(plan, clusterings.size())) return std::move(*why);
    for (std::size_t j = 0; j < clusterings.size(); ++j) {
      // All clusterings are checked before any is joined, so each adds exactly as many labels as
      // there are working objects.
      if (auto why = clustering_refusal(plan, clusterings[j], j)) return std::move(*why);
    }
    Partitions partitions;
    partitions.clusters = plan.clusters;
    partitions.working_rows = plan.working_rows;
    partitions.variables = plan.variables;
    partitions.warnings = plan.warnings;
    partitions.copies = plan.copies;
    const std::size_t n = partitions.objects();
    partitions.labels.reserve(n * clusterings.size());
    std::vector<ColumnFacts> facts;
    facts.reserve(clusterings.size());
    for (const VariableClustering& clustering : clusterings) {
      // Appending variable after variable gives the column-major layout: with 3 working objects,
      // variable 1 fills places 3 to 5. One clustering of another length would shift all that
      // follow.
      partitions.labels.insert(partitions.labels.end(), clustering.labels.begin(), clustering.labels.end());
      ColumnFacts fact;
      fact.constant = clustering.constant;
      fact.formed = clustering.formed;
      fact.scale.small_values = clustering.small_values;
      fact.scale.large_values = clustering.large_values;
      fact.scale.undecided.assign(clustering.undecided.begin(), clustering.undecided.end());
      facts.push_back(std::move(fact));
    }
    // Runs last, as it needs every label in place and one entry of `facts` per variable, in the
    // same order.
    finish_partitions(partitions, facts, options);
    return partitions;
  });
}

}  // namespace varscreen

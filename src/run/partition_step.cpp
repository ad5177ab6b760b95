// Every variable is clustered on its own column of the working objects,
// gathered into the worker's buffer: the same values in the same order
// whatever the layout and stride of the data, so the same bits.

#include "run/partition_step.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/capacities.hpp"
#include "run/copy_and_scale_warnings.hpp"
#include "run/copy_groups.hpp"
#include "run/parallel_tasks.hpp"
#include "run/refusals.hpp"
#include "run/scale_facts.hpp"
#include "run/screening_warnings.hpp"
#include "run/view_check.hpp"
#include "run/working_objects.hpp"
#include "varscreen/standardise.hpp"

namespace varscreen {

namespace {

// An empty column counts as all equal, since front() is read only inside the loop. A NaN differs
// even from itself, so a column holding one is never constant.
bool all_equal(const std::vector<double>& values) {
  for (const double value : values) {
    if (value != values.front()) return false;
  }
  return true;
}

// Labels index the table unchecked, so each must lie in 0..kMaxClusters. The labels 1, 3, 3, 1
// give 2.
std::int32_t distinct_labels(const std::int32_t* labels, std::size_t n) {
  std::array<bool, kMaxClusters + 1> seen{};
  std::int32_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!seen[static_cast<std::size_t>(labels[i])]) {
      seen[static_cast<std::size_t>(labels[i])] = true;
      ++count;
    }
  }
  return count;
}

// The first check that fails gives the refusal. The copy tolerance is checked even when
// group_copies is off.
std::optional<Refusal> call_refusal(const MatrixView& data, std::int32_t clusters,
                                    const ScreenOptions& options) {
  if (auto why = shape_refusal(data)) return why;
  if (auto why = clusters_refusal(clusters)) return why;
  if (options.threads < 0) {
    return refusal(RefusalCode::invalid_argument,
                   std::to_string(options.threads) + " threads asked; 0 (one per hardware thread) or more");
  }
  // Written as a negated range so that a NaN tolerance, which fails both comparisons, is refused
  // too.
  if (!(options.copy_tolerance >= 0.0 && options.copy_tolerance < 1.0)) {
    return refusal(
        RefusalCode::invalid_argument,
        "a copy tolerance of " + std::to_string(options.copy_tolerance) + "; 0 up to, not including, 1");
  }
  return std::nullopt;
}

}  // namespace

Outcome<ClusteringPlan> plan_step(const MatrixView& data, std::int32_t clusters, const ScreenOptions& options,
                                  detail::ScreenerState& state) {
  if (auto why = call_refusal(data, clusters, options)) return std::move(*why);
  auto choice = choose_working_objects(data, options, state.draw);
  if (!choice) return choice.refusal();

  ClusteringPlan plan;
  plan.clusters = clusters;
  plan.working_rows = std::move(choice->rows);
  plan.warnings = std::move(choice->warnings);
  const std::size_t n = plan.working_rows.size();
  const std::size_t p = data.columns();
  // Asking for as many clusters as there are working objects, or more, only adds a warning; the
  // plan goes on.
  if (static_cast<std::size_t>(clusters) >= n) plan.warnings.push_back(clusters_warning(clusters, n));
  // Without group_copies the search is skipped, plan.copies stays empty and every column is
  // clustered. A false return means cancelled, so a partial list of copies never reaches the plan.
  if (options.group_copies &&
      !find_copies(data, plan.working_rows, options.copy_tolerance, options, plan.copies)) {
    return refusal(RefusalCode::cancelled, "cancelled while looking for copies among the variables");
  }
  // The columns that are no copies keep their ascending input order: with 4 columns, of which 2 is
  // a copy of 0, plan.variables is 0, 1, 3. A position in this list, not the input column, later
  // picks the block of labels.
  std::vector<bool> is_copy(p, false);
  for (const Copy& copy : plan.copies) is_copy[static_cast<std::size_t>(copy.variable)] = true;
  for (std::size_t k = 0; k < p; ++k) {
    if (!is_copy[k]) plan.variables.push_back(static_cast<std::int64_t>(k));
  }
  return plan;
}

ColumnFacts cluster_gathered_column(std::vector<double>& column, std::int32_t clusters, bool scale,
                                    ColumnScratch& scratch, std::int32_t* labels) {
  const std::size_t n = column.size();
  // Standardising overwrites the buffer, so it must come before the clustering, and the facts
  // below describe the values as they were clustered.
  if (scale) standardise(column);
  cluster_column(column.data(), 1, static_cast<std::int32_t>(n), clusters, scratch, labels);
  return ColumnFacts{all_equal(column), distinct_labels(labels, n),
                     scale_facts(column.data(), labels, n, clusters)};
}

// Sorts the variables into wanted and dropped, adds the warnings, then closes the gaps that
// dropped variables leave in the labels. facts[j] must belong to partitions.variables[j], and the
// scale facts of the wanted variables are moved out, so facts is spent afterwards.
void finish_partitions(Partitions& partitions, std::vector<ColumnFacts>& facts,
                       const ScreenOptions& options) {
  const std::size_t n = partitions.objects();
  const std::size_t m = partitions.variable_count();
  std::vector<std::int64_t> constant;
  std::vector<std::int64_t> fewer;
  std::vector<std::int32_t> formed;
  std::vector<std::size_t> wanted;
  for (std::size_t j = 0; j < m; ++j) {
    const std::int64_t column = partitions.variables[j];
    // A constant column is reported only as constant, not also as forming fewer clusters. When
    // dropped it never enters wanted, so it gets no scale warning either.
    if (facts[j].constant) {
      constant.push_back(column);
      if (options.drop_constant_variables) continue;
    } else if (facts[j].formed < partitions.clusters) {
      fewer.push_back(column);
      formed.push_back(facts[j].formed);
    }
    wanted.push_back(j);
  }
  if (!constant.empty()) {
    partitions.warnings.push_back(constant_variables_warning(constant, options.drop_constant_variables));
  }
  if (!fewer.empty())
    partitions.warnings.push_back(fewer_clusters_warning(fewer, formed, partitions.clusters));
  if (!partitions.copies.empty()) partitions.warnings.push_back(copies_warning(partitions.copies));
  std::vector<ScaleFacts> scale;
  std::vector<std::int64_t> scale_columns;
  for (const std::size_t j : wanted) {
    scale.push_back(std::move(facts[j].scale));
    scale_columns.push_back(partitions.variables[j]);
  }
  for (Warning& warning : scale_warnings(scale, scale_columns, partitions.working_rows))
    partitions.warnings.push_back(std::move(warning));
  // Nothing was dropped, so the labels and variables already stand as they should.
  if (wanted.size() == m) return;
  // The labels of the variables still wanted move to the front, in order.
  std::vector<std::int64_t> variables;
  variables.reserve(wanted.size());
  for (std::size_t k = 0; k < wanted.size(); ++k) {
    const std::size_t from = wanted[k];
    // wanted ascends, so from is never below k and a block only moves forward into space already
    // dealt with, without overlap. With n = 3 and variable 1 of 4 dropped, labels 6..8 go to 3..5
    // and 9..11 to 6..8, and the resize then keeps 9.
    if (from != k) {
      std::copy_n(partitions.labels.begin() + static_cast<std::ptrdiff_t>(from * n), n,
                  partitions.labels.begin() + static_cast<std::ptrdiff_t>(k * n));
    }
    variables.push_back(partitions.variables[from]);
  }
  partitions.labels.resize(wanted.size() * n);
  partitions.variables = std::move(variables);
}

Outcome<Partitions> partition_step(const MatrixView& data, std::int32_t clusters,
                                   const ScreenOptions& options, detail::ScreenerState& state) {
  auto plan = plan_step(data, clusters, options, state);
  if (!plan) return plan.refusal();
  Partitions partitions;
  partitions.clusters = clusters;
  partitions.working_rows = std::move(plan->working_rows);
  partitions.variables = std::move(plan->variables);
  partitions.warnings = std::move(plan->warnings);
  partitions.copies = std::move(plan->copies);
  const std::size_t n = partitions.objects();
  const std::size_t m = partitions.variable_count();
  // One block of n labels per variable, sized before any thread starts: the tasks hold pointers
  // into it, so it must not be reallocated while they run.
  partitions.labels.resize(n * m);
  std::vector<ColumnFacts> facts(m);

  const std::size_t workers = worker_count(options.threads, m);
  state.reserve_workers(workers);
  // Every worker's buffer gets its length n here, because cluster_gathered_column takes the number
  // of objects from the column's size.
  for (std::size_t w = 0; w < workers; ++w) state.columns[w].resize(n);
  // Task j writes only facts[j] and its own n labels, while the gathering buffer and the
  // clustering scratch belong to the worker, which runs one task at a time. No locking is needed
  // for these.
  const bool finished = run_tasks(m, workers, options.cancel, [&](std::size_t j, std::size_t worker) {
    std::vector<double>& column = state.columns[worker];
    const auto k = static_cast<std::size_t>(partitions.variables[j]);
    for (std::size_t i = 0; i < n; ++i)
      column[i] = data(static_cast<std::size_t>(partitions.working_rows[i]), k);
    facts[j] = cluster_gathered_column(column, clusters, options.scale, state.clustering[worker],
                                       partitions.labels.data() + j * n);
  });
  // After a cancel some variables may have no labels or facts, so the partitions are given up
  // whole.
  if (!finished) return refusal(RefusalCode::cancelled, "cancelled while clustering the variables");
  finish_partitions(partitions, facts, options);
  return partitions;
}

}  // namespace varscreen

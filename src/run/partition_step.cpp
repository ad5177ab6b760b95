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

// What the clustering of one variable shows besides its labels.
struct ColumnFacts {
  bool constant = false;
  std::int32_t formed = 0;  // distinct labels
  ScaleFacts scale;
};

bool all_equal(const std::vector<double>& values) {
  for (const double value : values) {
    if (value != values.front()) return false;
  }
  return true;
}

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

// Moves the labels of the variables still wanted to the front, in order.
void keep_columns(Partitions& partitions, const std::vector<std::size_t>& wanted) {
  const std::size_t n = partitions.objects();
  std::vector<std::int64_t> variables;
  variables.reserve(wanted.size());
  for (std::size_t k = 0; k < wanted.size(); ++k) {
    const std::size_t from = wanted[k];
    if (from != k) {
      std::copy_n(partitions.labels.begin() + static_cast<std::ptrdiff_t>(from * n), n,
                  partitions.labels.begin() + static_cast<std::ptrdiff_t>(k * n));
    }
    variables.push_back(partitions.variables[from]);
  }
  partitions.labels.resize(wanted.size() * n);
  partitions.variables = std::move(variables);
}

std::optional<Refusal> call_refusal(const MatrixView& data, std::int32_t clusters,
                                    const ScreenOptions& options) {
  if (auto why = shape_refusal(data)) return why;
  if (auto why = clusters_refusal(clusters)) return why;
  if (options.threads < 0) {
    return refusal(RefusalCode::invalid_argument,
                   std::to_string(options.threads) + " threads asked; 0 (one per hardware thread) or more");
  }
  if (!(options.copy_tolerance >= 0.0 && options.copy_tolerance < 1.0)) {
    return refusal(
        RefusalCode::invalid_argument,
        "a copy tolerance of " + std::to_string(options.copy_tolerance) + "; 0 up to, not including, 1");
  }
  return std::nullopt;
}

// Whether input column k is a copy left out; copies are in input order.
std::vector<bool> copy_flags(const std::vector<Copy>& copies, std::size_t p) {
  std::vector<bool> flags(p, false);
  for (const Copy& copy : copies) flags[static_cast<std::size_t>(copy.variable)] = true;
  return flags;
}

}  // namespace

Outcome<Partitions> partition_step(const MatrixView& data, std::int32_t clusters,
                                   const ScreenOptions& options, detail::ScreenerState& state) {
  if (auto why = call_refusal(data, clusters, options)) return std::move(*why);
  auto choice = choose_working_objects(data, options, state.draw);
  if (!choice) return choice.refusal();

  Partitions partitions;
  partitions.clusters = clusters;
  partitions.working_rows = std::move(choice->rows);
  partitions.warnings = std::move(choice->warnings);
  const std::size_t n = partitions.objects();
  const std::size_t p = data.columns();
  if (static_cast<std::size_t>(clusters) >= n) partitions.warnings.push_back(clusters_warning(clusters, n));
  if (options.group_copies &&
      !find_copies(data, partitions.working_rows, options.copy_tolerance, options, partitions.copies)) {
    return refusal(RefusalCode::cancelled, "cancelled while looking for copies among the variables");
  }
  const std::vector<bool> is_copy = copy_flags(partitions.copies, p);

  partitions.variables.resize(p);
  for (std::size_t k = 0; k < p; ++k) partitions.variables[k] = static_cast<std::int64_t>(k);
  partitions.labels.resize(n * p);
  std::vector<ColumnFacts> facts(p);

  const std::size_t workers = worker_count(options.threads, p);
  state.reserve_workers(workers);
  for (std::size_t w = 0; w < workers; ++w) state.columns[w].resize(n);
  const bool finished = run_tasks(p, workers, options.cancel, [&](std::size_t k, std::size_t worker) {
    if (is_copy[k]) return;  // left out
    std::vector<double>& column = state.columns[worker];
    for (std::size_t i = 0; i < n; ++i)
      column[i] = data(static_cast<std::size_t>(partitions.working_rows[i]), k);
    if (options.scale) standardise(column);
    std::int32_t* labels = partitions.labels.data() + k * n;
    cluster_column(column.data(), 1, static_cast<std::int32_t>(n), clusters, state.clustering[worker],
                   labels);
    facts[k] = ColumnFacts{all_equal(column), distinct_labels(labels, n),
                           scale_facts(column.data(), labels, n, clusters)};
  });
  if (!finished) return refusal(RefusalCode::cancelled, "cancelled while clustering the variables");

  std::vector<std::int64_t> constant;
  std::vector<std::int64_t> fewer;
  std::vector<std::int32_t> formed;
  std::vector<std::size_t> wanted;
  for (std::size_t k = 0; k < p; ++k) {
    if (is_copy[k]) continue;
    if (facts[k].constant) {
      constant.push_back(static_cast<std::int64_t>(k));
      if (options.drop_constant_variables) continue;
    } else if (facts[k].formed < clusters) {
      fewer.push_back(static_cast<std::int64_t>(k));
      formed.push_back(facts[k].formed);
    }
    wanted.push_back(k);
  }
  if (!constant.empty()) {
    partitions.warnings.push_back(constant_variables_warning(constant, options.drop_constant_variables));
  }
  if (!fewer.empty()) partitions.warnings.push_back(fewer_clusters_warning(fewer, formed, clusters));
  if (!partitions.copies.empty()) partitions.warnings.push_back(copies_warning(partitions.copies));
  std::vector<ScaleFacts> scale;
  std::vector<std::int64_t> scale_columns;
  for (const std::size_t k : wanted) {
    scale.push_back(std::move(facts[k].scale));
    scale_columns.push_back(static_cast<std::int64_t>(k));
  }
  for (Warning& warning : scale_warnings(scale, scale_columns, partitions.working_rows))
    partitions.warnings.push_back(std::move(warning));
  if (wanted.size() < p) keep_columns(partitions, wanted);
  return partitions;
}

}  // namespace varscreen

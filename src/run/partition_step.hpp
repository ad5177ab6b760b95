#pragma once
// The first step of a screening: the working objects and the clustering of
// every variable on them.

#include <cstdint>
#include <vector>

#include "run/scale_facts.hpp"
#include "run/screener_state.hpp"
#include "varscreen/matrix_view.hpp"
#include "varscreen/options.hpp"
#include "varscreen/outcome.hpp"
#include "varscreen/results.hpp"

namespace varscreen {

// What the clustering of one variable shows besides its labels.
struct ColumnFacts {
  bool constant = false;
  std::int32_t formed = 0;  // distinct labels
  ScaleFacts scale;
};

// Checks the call (shape, clusters, threads, values), then chooses the
// working objects and finds the copies. May throw std::bad_alloc, as the
// others here; the public calls guard them.
Outcome<ClusteringPlan> plan_step(const MatrixView& data, std::int32_t clusters, const ScreenOptions& options,
                                  detail::ScreenerState& state);

// Clusters one variable's values on the working objects (standardised
// first when `scale`, in place) into labels[0..n-1].
ColumnFacts cluster_gathered_column(std::vector<double>& column, std::int32_t clusters, bool scale,
                                    ColumnScratch& scratch, std::int32_t* labels);

// Partitions holding the plan's working rows, variables, copies and
// warnings and every variable's labels: adds the clusterings' warnings and
// leaves out the constant variables the options drop.
void finish_partitions(Partitions& partitions, std::vector<ColumnFacts>& facts, const ScreenOptions& options);

// The three above: the plan, every variable clustered on options.threads
// threads, and the partitions finished.
Outcome<Partitions> partition_step(const MatrixView& data, std::int32_t clusters,
                                   const ScreenOptions& options, detail::ScreenerState& state);

}  // namespace varscreen

#pragma once
// The first step of a screening: the working objects and the clustering of
// every variable on them.

#include <cstdint>

#include "run/screener_state.hpp"
#include "varscreen/matrix_view.hpp"
#include "varscreen/options.hpp"
#include "varscreen/outcome.hpp"
#include "varscreen/results.hpp"

namespace varscreen {

// Checks the call (shape, clusters, threads, values), then clusters. May
// throw std::bad_alloc; the public calls guard it.
Outcome<Partitions> partition_step(const MatrixView& data, std::int32_t clusters,
                                   const ScreenOptions& options, detail::ScreenerState& state);

}  // namespace varscreen

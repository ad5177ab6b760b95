#pragma once
// The rows a screening clusters: every complete row, or the method's draw
// of 100 among them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "run/screener_state.hpp"
#include "varscreen/matrix_view.hpp"
#include "varscreen/options.hpp"
#include "varscreen/outcome.hpp"
#include "varscreen/results.hpp"

namespace varscreen {

struct WorkingObjectChoice {
  std::vector<std::int64_t> rows;  // input rows, in the order clustered
  std::vector<Warning> warnings;
};

// Checks the values (non-finite ones refused, or their rows left out) and
// the counts, then chooses the rows. The view must pass shape_refusal.
Outcome<WorkingObjectChoice> choose_working_objects(const MatrixView& data, const ScreenOptions& options,
                                                    DrawTables& draw);

}  // namespace varscreen

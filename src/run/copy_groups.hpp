#pragma once
// Variables stored more than once: the same values in other units (cm,
// inches, mm) or rounded to other digits. Each copy would add its
// partner's agreement of about 1 to both totals and push the rest of the
// ranking down, so copies are grouped and only the first screened.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "run/screener_state.hpp"
#include "varscreen/matrix_view.hpp"
#include "varscreen/options.hpp"
#include "varscreen/results.hpp"

namespace varscreen {

// Pearson's correlation of x and y (n values each), from their deviations
// from their means (two passes), clamped to [-1, 1]; NaN when either is
// constant.
double pearson_correlation(const double* x, const double* y, std::size_t n);

// The copies among the columns of `data` on the rows `rows`: column j is a
// copy of column i < j when |r| >= 1 - tolerance, i is itself no copy, and
// no earlier such i exists. Constant columns are nobody's copy. In input
// order of j. Spread over options.threads; false when cancelled.
bool find_copies(const MatrixView& data, const std::vector<std::int64_t>& rows, double tolerance,
                 const ScreenOptions& options, std::vector<Copy>& copies);

}  // namespace varscreen

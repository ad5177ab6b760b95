#pragma once
// Standardising the variables before a screening (--scale).

#include <cstddef>
#include <string>
#include <vector>

namespace varscreen::explain {

// Standardises each of the `columns` columns of the row-major `values`
// over all its rows: (x - mean) / s, with s the sample standard deviation
// (n - 1). A constant column is left as it is. Returns a warning naming
// the constant columns (by `names`, one per column), or none.
std::vector<std::string> standardise_columns(std::vector<double>& values, std::size_t columns,
                                             const std::vector<std::string>& names);

}  // namespace varscreen::explain

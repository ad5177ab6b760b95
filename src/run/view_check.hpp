#pragma once
// The checks of a data set passed to the library: its shape against its
// data and the limits, and its values (finite or not), row by row.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "varscreen/matrix_view.hpp"
#include "varscreen/outcome.hpp"

namespace varscreen {

// Why the view cannot be read, or nothing: empty, ragged, reaching outside
// its data, overlapping rows or columns, or past limits() (as
// rows_refusal and variables_refusal say).
std::optional<Refusal> shape_refusal(const MatrixView& data);

// The library's limits on the sizes alone, which a caller that reads its
// data from a file can check before reading the values: at most
// limits().max_rows rows; 1 to limits().max_variables variables; 1 to
// limits().max_clusters clusters. (At least 2 objects are needed too, which
// the screening checks on the complete rows.)
std::optional<Refusal> rows_refusal(std::size_t rows);
std::optional<Refusal> variables_refusal(std::size_t variables);
std::optional<Refusal> clusters_refusal(std::int32_t clusters);

// complete[i] is 1 when row i holds only finite values, else 0. The view
// must pass shape_refusal.
std::vector<std::uint8_t> complete_rows(const MatrixView& data);

// The refusal for the first non-finite value of row `row`, which must have
// one.
Refusal non_finite_refusal(const MatrixView& data, std::size_t row);

}  // namespace varscreen

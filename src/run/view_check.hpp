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
// its data, overlapping rows or columns, or past limits().
std::optional<Refusal> shape_refusal(const MatrixView& data);

// complete[i] is 1 when row i holds only finite values, else 0. The view
// must pass shape_refusal.
std::vector<std::uint8_t> complete_rows(const MatrixView& data);

// The refusal for the first non-finite value of row `row`, which must have
// one.
Refusal non_finite_refusal(const MatrixView& data, std::size_t row);

}  // namespace varscreen

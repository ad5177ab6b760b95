// A view is checked before any value is read: its extent must lie inside
// the span it was given, so that no data, however shaped, makes the
// library read outside the caller's memory.

#include "run/view_check.hpp"

#include <cmath>
#include <string>

#include "run/refusals.hpp"
#include "varscreen/screener.hpp"

namespace varscreen {

namespace {

const char* layout_line(Layout layout) {
  return layout == Layout::row_major ? "row" : "column";
}

// Whether (lines - 1) * stride + length <= size, without overflow; lines
// and length are at least 1.
bool fits(std::size_t lines, std::size_t length, std::size_t stride, std::size_t size) {
  // This test comes first because size - length is unsigned and would wrap below zero. The next
  // return takes a single line, whose stride is irrelevant, and keeps lines - 1 from being a zero
  // divisor.
  if (length > size) return false;
  if (lines == 1) return true;
  // The division rounds down, which leaves the answer exact for whole strides. For 3 lines of 4
  // values with stride 5, the extent is 2 * 5 + 4 = 14: size 14 gives 10 / 2 = 5 and fits, size 13
  // gives 9 / 2 = 4 and does not.
  return stride <= (size - length) / (lines - 1);
}

// Only for values that are not finite: whatever is not NaN is named as an infinity by its sign.
std::string value_text(double value) {
  if (std::isnan(value)) return "NaN";
  return value > 0 ? "+infinity" : "-infinity";
}

}  // namespace

// The order of the tests matters: the empty test gives fits the lines and length of at least 1
// that it relies on, and the limits are compared last, once the view is known to lie inside its
// data.
std::optional<Refusal> shape_refusal(const MatrixView& data) {
  const std::size_t rows = data.rows();
  const std::size_t columns = data.columns();
  const bool row_major = data.layout() == Layout::row_major;
  // The lines laid out one after another (rows of a row-major view), each
  // of `length` values.
  const std::size_t lines = row_major ? rows : columns;
  const std::size_t length = row_major ? columns : rows;
  const char* line = layout_line(data.layout());

  if (data.ragged()) {
    return refusal(RefusalCode::ragged_input, "the data hold " + std::to_string(data.data().size()) +
                                                  " values: not a whole number of " + line + "s of " +
                                                  std::to_string(length));
  }
  if (rows == 0 || columns == 0) {
    return refusal(RefusalCode::empty_input, "the data are empty: " + std::to_string(rows) + " rows, " +
                                                 std::to_string(columns) + " columns");
  }
  // A single line has no next line to overlap, so its stride may be anything, 0 included. With
  // more lines, a stride equal to length packs them without a gap, and a larger one leaves unused
  // values between them.
  if (lines > 1 && data.stride() < length) {
    return refusal(RefusalCode::ragged_input, std::string("the ") + line + " stride " +
                                                  std::to_string(data.stride()) + " is less than the " +
                                                  std::to_string(length) + " values of a " + line + ": " +
                                                  line + "s would overlap");
  }
  if (!fits(lines, length, data.stride(), data.data().size())) {
    return refusal(RefusalCode::ragged_input, std::to_string(rows) + " rows by " + std::to_string(columns) +
                                                  " columns with " + line + " stride " +
                                                  std::to_string(data.stride()) + " reach past the " +
                                                  std::to_string(data.data().size()) + " values of the data");
  }
  if (auto why = rows_refusal(rows)) return why;
  return variables_refusal(columns);
}

// Only the upper limit is tested, so 0 rows pass here; shape_refusal turns them away itself as
// empty input.
std::optional<Refusal> rows_refusal(std::size_t rows) {
  const std::size_t most = limits().max_rows;
  if (rows > most) {
    return refusal(RefusalCode::too_large,
                   std::to_string(rows) + " rows; at most " + std::to_string(most) + " are allowed");
  }
  return std::nullopt;
}

std::optional<Refusal> variables_refusal(std::size_t variables) {
  const std::size_t most = limits().max_variables;
  if (variables == 0) {
    return refusal(RefusalCode::empty_input,
                   "0 variables; from 1 to " + std::to_string(most) + " are allowed");
  }
  if (variables > most) {
    return refusal(RefusalCode::too_large, std::to_string(variables) + " variables; at most " +
                                               std::to_string(most) + " are allowed");
  }
  return std::nullopt;
}

std::optional<Refusal> clusters_refusal(std::int32_t clusters) {
  const std::int32_t most = limits().max_clusters;
  if (clusters < 1 || clusters > most) {
    return refusal(
        RefusalCode::clusters_out_of_range,
        std::to_string(clusters) + " clusters asked; from 1 to " + std::to_string(most) + " are allowed");
  }
  return std::nullopt;
}

// Each flag starts at 1 and can only be cleared, so the result does not depend on the order in
// which values are met. A column-major sweep comes back to each row once per column, and one bad
// value is enough to mark it.
std::vector<std::uint8_t> complete_rows(const MatrixView& data) {
  std::vector<std::uint8_t> complete(data.rows(), 1);
  const double* values = data.data().data();
  // In the order of memory, so that either layout is read in one sweep.
  if (data.layout() == Layout::row_major) {
    for (std::size_t i = 0; i < data.rows(); ++i) {
      // Lines start a stride apart, not a line length apart, and the inner loop stops at the
      // column count, so a NaN in the gap between two rows does not mark either of them.
      const double* row = values + i * data.stride();
      for (std::size_t j = 0; j < data.columns(); ++j) {
        if (!std::isfinite(row[j])) complete[i] = 0;
      }
    }
  } else {
    for (std::size_t j = 0; j < data.columns(); ++j) {
      const double* column = values + j * data.stride();
      for (std::size_t i = 0; i < data.rows(); ++i) {
        if (!std::isfinite(column[i])) complete[i] = 0;
      }
    }
  }
  return complete;
}

Refusal non_finite_refusal(const MatrixView& data, std::size_t row) {
  // The scan never tests the last column: it stops there at the latest, which keeps the index
  // inside the row and relies on the caller passing a row with a non-finite value. A row of 1,
  // NaN, infinity is reported at column 1.
  std::size_t column = 0;
  while (column + 1 < data.columns() && std::isfinite(data(row, column))) ++column;
  Refusal why =
      refusal(RefusalCode::non_finite_value,
              "row " + std::to_string(row) + ", column " + std::to_string(column) +
                  " (counted from 0) holds " + value_text(data(row, column)) +
                  "; every value must be finite, or set drop_incomplete_rows to leave such rows out");
  // The position is also stored as numbers, counted from 0 as in the message, so a caller need not
  // parse the text.
  why.row = static_cast<std::int64_t>(row);
  why.column = static_cast<std::int64_t>(column);
  return why;
}

}  // namespace varscreen

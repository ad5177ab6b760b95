/*
 * Turns a 2-D float64 numpy array into a MatrixView that points at the array's own memory, so the
 * array must outlive the view. The byte strides decide the layout: contiguous rows give a
 * row-major view, otherwise contiguous columns give a column-major one, and other layouts are
 * refused.
 */
#include "array_view.hpp"

#include <cstddef>
#include <span>

namespace py = pybind11;

namespace varscreen::python {

MatrixView matrix_view_of(const py::array& data) {
  if (!py::isinstance<py::array_t<double>>(data) || data.dtype().kind() != 'f' || data.itemsize() != 8) {
    throw py::type_error("the data must be a float64 array");
  }
  if (data.ndim() != 2) throw py::value_error("the data must be a 2-D array (objects x variables)");
  const auto rows = static_cast<std::size_t>(data.shape(0));
  const auto columns = static_cast<std::size_t>(data.shape(1));
  const auto* first = static_cast<const double*>(data.data());
  if (rows == 0 || columns == 0) return MatrixView::row_major(std::span<const double>(), columns);
  const py::ssize_t item = sizeof(double);
  const py::ssize_t row_step = data.strides(0);
  const py::ssize_t column_step = data.strides(1);
  // A single row or column has a stride numpy may set to anything.
  const bool row_contiguous = column_step == item || columns == 1;
  const bool column_contiguous = row_step == item || rows == 1;
  // numpy counts strides in bytes, the view in doubles: 80 bytes become 10. Negative (reversed) or
  // misaligned steps are refused.
  const auto steps = [&](py::ssize_t stride, std::size_t count) -> std::size_t {
    if (count == 1) return 0;
    if (stride <= 0 || stride % item != 0) throw py::value_error("the data's strides are not supported");
    return static_cast<std::size_t>(stride / item);
  };
  if (row_contiguous && (rows == 1 || row_step != item)) {
    const std::size_t row_stride = rows == 1 ? columns : steps(row_step, rows);
    // Columns 0 to 3 of a 3 x 10 row-major array have strides 80 and 8: the row stride is 10 and
    // the extent 2 * 10 + 4 = 24, ending at the last value.
    const std::size_t extent = (rows - 1) * row_stride + columns;
    return MatrixView::row_major(std::span<const double>(first, extent), rows, columns, row_stride);
  }
  if (column_contiguous) {
    const std::size_t column_stride = columns == 1 ? rows : steps(column_step, columns);
    const std::size_t extent = (columns - 1) * column_stride + rows;
    return MatrixView::column_major(std::span<const double>(first, extent), rows, columns, column_stride);
  }
  throw py::value_error("the data's strides are not supported");
}

}  // namespace varscreen::python

#pragma once
// numpy arrays as the library's views: float64 matrices are read where
// they lie, in either order, never copied.

#include <pybind11/numpy.h>

#include <varscreen/matrix_view.hpp>

namespace varscreen::python {

// A view of a 2-D float64 array whose rows or columns are contiguous
// (row-major or column-major, or a slice of one); anything else raises
// TypeError or ValueError, the Python layer having converted what it can.
MatrixView matrix_view_of(const pybind11::array& data);

}  // namespace varscreen::python

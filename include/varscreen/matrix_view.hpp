#pragma once
// A read-only view of a data set held by the caller: objects (rows) by
// variables (columns) of doubles, row-major or column-major, never copied.

#include <cstddef>
#include <span>

namespace varscreen {

enum class Layout { row_major, column_major };

class MatrixView {
 public:
  // An empty view (0 x 0); a screening refuses it. Every view is checked
  // by the call that takes it (see the refusals in screener.hpp): one
  // that reaches outside its data, or a stride that makes rows (columns)
  // overlap, is refused, never read.
  MatrixView() noexcept = default;

  // Row-major: object i, variable j is data[i * row_stride + j] (numpy's
  // default order). The two-argument form takes contiguous rows of
  // `columns` values; its row count is data.size() / columns.
  static MatrixView row_major(std::span<const double> data, std::size_t columns) noexcept;
  static MatrixView row_major(std::span<const double> data, std::size_t rows, std::size_t columns,
                              std::size_t row_stride) noexcept;

  // Column-major: object i, variable j is data[j * column_stride + i]
  // (R matrices, numpy's order="F", pandas' float blocks).
  static MatrixView column_major(std::span<const double> data, std::size_t rows) noexcept;
  static MatrixView column_major(std::span<const double> data, std::size_t rows, std::size_t columns,
                                 std::size_t column_stride) noexcept;

  std::size_t rows() const noexcept { return rows_; }
  std::size_t columns() const noexcept { return columns_; }
  Layout layout() const noexcept { return layout_; }
  std::size_t stride() const noexcept { return stride_; }
  std::span<const double> data() const noexcept { return data_; }
  // True for a two-argument view whose data end inside a row: the last
  // row is incomplete, and a screening refuses the view.
  bool ragged() const noexcept { return ragged_; }

  // Object i, variable j, from 0. Only for a view that a screening accepts
  // (it checks that every entry lies inside data()).
  double operator()(std::size_t i, std::size_t j) const noexcept {
    return layout_ == Layout::row_major ? data_[i * stride_ + j] : data_[j * stride_ + i];
  }

 private:
  MatrixView(std::span<const double> data, std::size_t rows, std::size_t columns, Layout layout,
             std::size_t stride, bool ragged) noexcept
      : data_(data), rows_(rows), columns_(columns), layout_(layout), stride_(stride), ragged_(ragged) {}

  std::span<const double> data_;
  std::size_t rows_ = 0;
  std::size_t columns_ = 0;
  Layout layout_ = Layout::row_major;
  std::size_t stride_ = 0;  // between rows (row-major) or columns (column-major)
  bool ragged_ = false;
};

// The inline forms: nothing to link for a view.
inline MatrixView MatrixView::row_major(std::span<const double> data, std::size_t columns) noexcept {
  const std::size_t rows = columns == 0 ? 0 : data.size() / columns;
  return MatrixView(data, rows, columns, Layout::row_major, columns,
                    columns != 0 && data.size() % columns != 0);
}
inline MatrixView MatrixView::row_major(std::span<const double> data, std::size_t rows, std::size_t columns,
                                        std::size_t row_stride) noexcept {
  return MatrixView(data, rows, columns, Layout::row_major, row_stride, false);
}
inline MatrixView MatrixView::column_major(std::span<const double> data, std::size_t rows) noexcept {
  const std::size_t columns = rows == 0 ? 0 : data.size() / rows;
  return MatrixView(data, rows, columns, Layout::column_major, rows, rows != 0 && data.size() % rows != 0);
}
inline MatrixView MatrixView::column_major(std::span<const double> data, std::size_t rows,
                                           std::size_t columns, std::size_t column_stride) noexcept {
  return MatrixView(data, rows, columns, Layout::column_major, column_stride, false);
}

}  // namespace varscreen

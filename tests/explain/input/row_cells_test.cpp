// The cells of a row, reused from row to row: each row reads back as it
// was pushed, whatever the rows before it held, whether its cells were
// copied or borrowed, and a long cell's buffer is not kept for the rows
// after it.

#include "explain/input/row_cells.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace varscreen::explain {
namespace {

TEST(RowCells, EachRowReadsBackAsPushedAndALongCellIsNotKept) {
  const std::vector<std::vector<std::string>> rows = {
      {"1.5", "-0.10000000000000001", "NA"},
      {"", "2.2250738585072014e-308"},
      {std::string(100000, 'x'), "3"},
      {"a", "b", "c", "d"},
      {},
  };
  RowCells cells;
  for (const auto& row : rows) {
    cells.clear();
    for (const std::string& cell : row) cells.push_back(cell);
    ASSERT_EQ(cells.size(), row.size());
    EXPECT_EQ(cells.empty(), row.empty());
    EXPECT_EQ(cells.copy(), row);
    for (std::size_t i = 0; i < row.size(); ++i) EXPECT_EQ(cells[i], row[i]);
  }
  // The row after the long cell holds it no more: its first cell's buffer
  // is back to a number's size.
  cells.clear();
  cells.push_back(std::string(100000, 'y'));
  cells.clear();
  cells.push_back("1");
  EXPECT_EQ(cells.front(), "1");
  EXPECT_LT(cells.kept_capacity(0), 1000U);
}

// Borrowed cells read back from where they are, copies from the row's own
// strings, mixed in one row and over rows: a short copy is read where it
// is when asked, not where it was when pushed, as the slots move when
// they grow.
TEST(RowCells, BorrowedAndCopiedCellsMixedReadBackAsPushed) {
  const std::string line = "0.25,NA,-1e-300,x";
  const std::vector<std::string_view> borrowed = {std::string_view(line).substr(0, 4),
                                                  std::string_view(line).substr(5, 2),
                                                  std::string_view(line).substr(8, 7), std::string_view()};
  RowCells cells;
  for (const std::size_t width : {3U, 50U, 7U, 200U}) {
    SCOPED_TRACE(width);
    cells.clear();
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < width; ++i) {
      if (i % 3 == 1) {
        cells.push_borrowed(borrowed[i % borrowed.size()]);
        expected.emplace_back(borrowed[i % borrowed.size()]);
      } else {
        // Short enough to live inside its string; every fifth one longer.
        std::string copy = std::to_string(i) + (i % 5 == 0 ? std::string(40, 'z') : "");
        cells.push_back(copy);
        expected.push_back(copy);
        copy.assign(copy.size(), '#');  // the pushed text is not kept by reference
      }
    }
    ASSERT_EQ(cells.size(), width);
    for (std::size_t i = 0; i < width; ++i) EXPECT_EQ(cells[i], expected[i]) << i;
    EXPECT_EQ(cells.copy(), expected);
  }
}

}  // namespace
}  // namespace varscreen::explain

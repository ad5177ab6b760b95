// The cells of a row, reused from row to row: each row reads back as it
// was pushed, whatever the rows before it held, and a long cell's buffer
// is not kept for the rows after it.

#include "explain/input/row_cells.hpp"

#include <gtest/gtest.h>

#include <string>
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
    EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.end()), row);
    for (std::size_t i = 0; i < row.size(); ++i) EXPECT_EQ(cells[i], row[i]);
  }
  // The row after the long cell holds it no more: its first cell's buffer
  // is back to a number's size.
  cells.clear();
  cells.push_back(std::string(100000, 'y'));
  cells.clear();
  cells.push_back("1");
  EXPECT_EQ(cells.front(), "1");
  EXPECT_LT(cells.front().capacity(), 1000U);
}

}  // namespace
}  // namespace varscreen::explain

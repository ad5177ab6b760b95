#pragma once
// A table as read from a file, of any width: the screened columns' names
// and numbers, row by row, and the names of the rows when the file has them.

#include <cstdint>
#include <string>
#include <vector>

#include "explain/input/table_text.hpp"

namespace varscreen::explain {

struct Table {
  std::vector<std::string> names;            // of the kept columns
  std::vector<std::int32_t> source_columns;  // each kept column's number in the file, from 1
  std::vector<std::string> row_names;        // one per row, or none
  std::vector<std::int64_t> row_lines;       // the line each row starts on
  std::vector<double> values;                // row by row, names.size() per row
  std::int64_t first_line = 1;               // the line of the first row (names or data)
  std::int64_t last_line = 1;                // the last line read
  TableText text;                            // the file's own text, when the layout keeps it
  std::vector<std::string> warnings;         // what makes the screening doubtful (a column of identifiers)

  std::size_t width() const { return names.size(); }
  std::size_t rows() const { return row_lines.size(); }
  double value(std::size_t row, std::size_t column) const { return values[row * width() + column]; }
};

}  // namespace varscreen::explain

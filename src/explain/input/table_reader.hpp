#pragma once
// Reads a table (CSV, TSV, blank-separated) as a stream, the way R, pandas,
// numpy and spreadsheets write them, within fixed limits.

#include <string>
#include <vector>

#include "explain/input/input_stream.hpp"
#include "explain/input/table.hpp"
#include "explain/input/table_layout.hpp"

namespace varscreen::explain {

// Reads `input` (named `file` in messages) as `layout` says, guessing what
// it leaves open:
// - the separator, from the first lines (see detect_separator);
// - the header: the first row names the columns when one of its cells is
//   text (neither a number nor missing);
// - row names: the first column names the rows when the header's first
//   cell is empty (R's write.csv, pandas' to_csv) or the header is one cell
//   short of the rows (R's write.table).
// Quoting as in RFC 4180; a UTF-8 byte-order mark, empty lines and blanks
// around an unquoted cell are skipped; a first line starting with '#' (the
// header numpy's savetxt writes) is read without it.
//
// A guess that could be wrong, and the columns or rows left out, are told
// in `notices`, one sentence each. Throws InputError naming the line (and
// the column, for a cell) at the first cell, row or line that breaks
// `limits` or cannot be read, and after the whole input for missing values
// (unless layout.drop_incomplete) and an empty table.
Table read_table(InputStream& input, const std::string& file, const TableLayout& layout,
                 const TableLimits& limits, std::vector<std::string>& notices);

}  // namespace varscreen::explain

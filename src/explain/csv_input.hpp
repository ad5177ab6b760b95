#pragma once
// A data set in a CSV file (RFC 4180): one object per row, one variable per
// column, and optionally a first row of variable names.

#include <optional>
#include <string>
#include <string_view>

#include "explain/data_set.hpp"

namespace varscreen::explain {

enum class CsvHeader {
  Detect,  // the first row holds names when any of its cells is not a number
  Absent,  // every row is data
};

struct CsvOptions {
  int clusters = 0;  // required: CSV has no place for it
  CsvHeader header = CsvHeader::Detect;
};

// Reads `bytes` (the content of `file`). Comma-separated fields, quoted
// fields with embedded commas, doubled quotes and line ends, LF or CR LF
// line ends, a UTF-8 byte-order mark skipped, empty lines skipped, blanks
// around an unquoted field dropped. A data cell is a number in the form
// std::from_chars reads in the C locale, the whole cell (so "inf", "nan",
// "-1.5e3", but not "+1", "0x10", "1,5" or a value beyond the range of a
// double). Throws InputError naming the line a row starts on, and the column
// (number and name) of a bad cell.
DataSet read_csv(const std::string& file, std::string_view bytes, const CsvOptions& options);

// The cell as a number, or nothing when it is not one (exposed for tests).
std::optional<double> parse_cell(std::string_view cell);

}  // namespace varscreen::explain

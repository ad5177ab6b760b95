#pragma once
// What one data cell of a table holds: a number, a missing value, or text.

#include <optional>
#include <string_view>

namespace varscreen::explain {

enum class CellKind { Number, Missing, Text };

struct Cell {
  CellKind kind = CellKind::Text;
  double value = 0.0;  // the number, when kind is Number
};

// Reads a cell the way the tables of R, pandas, numpy and spreadsheets
// write them. A number is the whole cell in the form std::from_chars reads
// in the C locale ("-1.5e3", ".5", "5."; not "+1", "0x10" or a value beyond
// the range of a double); with `decimal_comma`, a comma stands for the
// point ("1,5"). Missing: an empty cell, a cell that would read as NaN or
// an infinity ("nan", "-inf", "Infinity", "NaN(1)"), and the words that
// mark a missing value ("NA", "N/A", "#N/A", "NULL", "None", "."; any case).
Cell read_cell(std::string_view text, bool decimal_comma = false);

// The number a cell holds, or nothing (missing or text).
std::optional<double> cell_number(std::string_view text, bool decimal_comma = false);

}  // namespace varscreen::explain

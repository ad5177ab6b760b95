#pragma once
// A whole line without quotes, cut into cells the way the CSV parser cuts
// it, without going through the parser byte by byte: most lines of a
// table of numbers are such lines, and the parser's state machine costs
// several times more than finding the separators.

#include <cstddef>
#include <string_view>

namespace varscreen::explain {

// The parser's callbacks, as csv_parse takes them.
using FieldCallback = void (*)(void* text, std::size_t length, void* data);
using RowCallback = void (*)(int terminator, void* data);

// Whether `line` can be cut here: it holds no '"', ends with its only line
// end (LF, CR or CR LF) and the separator is neither a blank nor a tab.
bool is_unquoted_line(std::string_view line, char separator);

// For a line that is_unquoted_line takes, with the parser at the start of
// a row (left there too): calls `field` and `row` exactly as csv_parse
// with CSV_EMPTY_IS_NULL and the default blanks would. The blanks and tabs
// around a cell are not part of it, an empty cell is handed over as a
// null pointer, a line of nothing but blanks is no row, and a row is
// handed over with the line end that ends it.
void split_unquoted_line(std::string_view line, char separator, FieldCallback field, RowCallback row,
                         void* data);

}  // namespace varscreen::explain

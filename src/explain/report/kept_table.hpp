#pragma once
// The next step of the analysis: the rows screened, with only the
// variables selected beyond chance (above the largest gap, adjusted
// p-value below the level), as CSV that R, pandas and spreadsheets read as they are.

#include <functional>
#include <string>
#include <string_view>

#include "explain/input/table_text.hpp"
#include "explain/report/explanation.hpp"

namespace varscreen::explain {

// Writes every row that `explanation` screened (all of them, not only the
// working objects): the row names first when the table has them, then the
// selected variables in the order of the input's columns, each cell as the
// input wrote it (`text`). The header holds the row names' header cell as
// the input had it (empty under R's and pandas' row names) and the
// variables' names; a variable the input does not name (a table without a
// header, an empty header cell, CLUSDAT) is V and its number, as R names
// unnamed columns. A field is quoted as RFC 4180 says when it holds a
// comma, a quote or a line end, and also when blanks start or end it or it
// starts with '#', so that every reader takes it as it is. Lines end with
// LF. Handed to `write` in pieces of moderate size.
//
// Nothing is written when no variable is selected; the caller tells why.
void write_kept_table(const Explanation& explanation, const TableText& text,
                      const std::function<void(std::string_view)>& write);

// The same table as one string.
std::string kept_table(const Explanation& explanation, const TableText& text);

}  // namespace varscreen::explain

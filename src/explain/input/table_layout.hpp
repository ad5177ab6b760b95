#pragma once
// How a table is to be read: what the user forced, what is left to guess,
// which columns are screened, and the limits of what is accepted.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "explain/input/decoded_input.hpp"
#include "explain/input/separator.hpp"

namespace varscreen::explain {

// The numbers read at most unless --max-numbers says otherwise: 800 MB of
// doubles, a million rows of 100 columns.
inline constexpr std::size_t kDefaultMaxNumbers = 100'000'000;

// Forced either way, or guessed from the file.
enum class Choice { Guess, Yes, No };

struct TableLayout {
  std::optional<Separator> separator;  // found from the first lines when not given
  bool decimal_comma = false;          // "1,5" is 1.5
  Choice header = Choice::Guess;       // the first row names the columns
  Choice row_names = Choice::Guess;    // the first column names the rows
  std::int64_t skip_lines = 0;         // lines before the header, not read
  // Columns screened (--columns) and left out (--drop), each a column's
  // name or its number from 1 (the row-name column not counted).
  std::vector<std::string> columns;
  std::vector<std::string> drop;
  bool skip_text = false;        // leave out columns that hold text, instead of refusing
  bool drop_incomplete = false;  // leave out rows that hold a missing value, instead of refusing
  bool keep_text = false;        // keep the text of the screened cells and the names (--kept)
  char other_separator = '|';    // the separator when it is Separator::Other
  Encoding encoding = Encoding::Guess;
  char thousands = 0;                  // a thousands separator dropped from numbers ("55,635.6"), or 0
  std::vector<std::string> na_values;  // more cells that mark a missing value ("-99"), as text or number
};

// What a table may hold. Every limit is enforced while the input is read,
// so a run's memory is bounded by them, not by the input's size.
struct TableLimits {
  std::int32_t rows = 10000;           // data rows read (the program asks for the library's most)
  std::int32_t columns = 10000;        // cells in any row of the file
  std::int32_t kept_columns = 10000;   // columns whose numbers are kept
  std::size_t cells = 1U << 23U;       // numbers kept (rows x kept columns): 64 MiB of doubles
  std::size_t number_length = 1100;    // bytes of a cell in a column of numbers
  std::size_t text_length = 65536;     // bytes of any other cell
  std::size_t name_length = 1024;      // bytes of a column's or a row's name
  std::size_t row_length = 1U << 22U;  // bytes of the cells of one row
  // Bytes of the screened cells' text kept (keep_text): 24 a number at the
  // count of numbers, room for the shortest form of any double.
  std::size_t kept_text = std::size_t{24} << 23U;
  // Bytes of the rows' names kept, with 32 for each name besides its text:
  // a table of one column and long names stays within the memory that its
  // numbers may take.
  std::size_t name_bytes = std::size_t{8} << 23U;
  // The option that raises cells, named in its refusal; none when empty.
  std::string numbers_option;
};

}  // namespace varscreen::explain

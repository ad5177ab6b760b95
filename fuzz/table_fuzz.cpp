// The table reader of varscreen-explain on bytes in memory, in two ways
// chosen by the first byte.
//
// Any bytes, read under a layout the first byte (and the input's length)
// chooses, with small limits:
// a refusal is an expected outcome when it names a line of the input and
// its message is one line of printable text; an accepted table must have
// the shape it announces, finite numbers only, rows in the order of their
// lines, and, when the cells' text is kept, a text for every value that
// reads back as it.
//
// Rows of number-like cells (bytes mapped to digits, signs, points,
// exponents and the letters of nan and inf), written as a comma-separated
// table under a header: every number the table reader accepts must be read
// to the same bits by varscreen's own reader from the same text.
//
// A crash, a sanitizer report, any other exception or a broken invariant
// is a finding.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.hpp"
#include "explain/input/data_set.hpp"
#include "explain/input/input_stream.hpp"
#include "explain/input/table_cell.hpp"
#include "explain/input/table_reader.hpp"
#include "io/diagnostics.hpp"
#include "io/list_reader.hpp"
#include "io/statements.hpp"

namespace {

using varscreen::explain::Choice;
using varscreen::explain::InputError;
using varscreen::explain::Separator;
using varscreen::explain::Table;
using varscreen::explain::TableLayout;
using varscreen::explain::TableLimits;

varscreen::InputMatrix one_value;

[[noreturn]] void finding(const std::string& what) {
  std::fprintf(stderr, "table_fuzz: %s\n", what.c_str());
  std::abort();
}

// The lines of `text` as the reader counts them: LF, CR LF and a lone CR
// end a line; a last line without an end counts too.
std::int64_t lines_in(std::string_view text) {
  std::int64_t lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
  }
  return lines;
}

TableLimits small_limits() {
  TableLimits limits;
  limits.rows = 300;
  limits.columns = 64;
  limits.kept_columns = 32;
  limits.text_length = 3000;
  limits.name_length = 200;
  limits.row_length = 6000;
  return limits;
}

TableLayout layout_of(std::uint8_t choice) {
  TableLayout layout;
  constexpr Choice kChoices[] = {Choice::Guess, Choice::Yes, Choice::No, Choice::Guess};
  layout.header = kChoices[choice & 3U];
  layout.row_names = kChoices[(choice >> 2U) & 3U];
  layout.skip_text = (choice & 16U) != 0;
  layout.drop_incomplete = (choice & 32U) != 0;
  layout.decimal_comma = (choice & 64U) != 0;
  if (layout.decimal_comma) layout.separator = Separator::Semicolon;
  layout.keep_text = (choice & 128U) != 0;
  return layout;
}

// The options the choice byte has no room for, by the input's length: a
// thousands separator, words for missing values, a separator of the
// user's, an encoding.
void vary_by_length(TableLayout& layout, std::size_t length) {
  switch (length % 5) {
    case 1:
      if (!layout.decimal_comma) layout.thousands = ',';
      break;
    case 2:
      layout.na_values = {"-99", "x"};
      break;
    case 3:
      if (!layout.decimal_comma) {
        layout.separator = Separator::Other;
        layout.other_separator = '|';
      }
      break;
    case 4:
      layout.encoding = varscreen::explain::Encoding::Latin1;
      break;
    default:
      break;
  }
}

// The text kept for --kept is each screened cell as the file wrote it: read
// again, it is the same double.
void kept_text_reads_back(const Table& table, const TableLayout& layout) {
  const varscreen::explain::CellTexts& cells = table.text.cells;
  if (cells.rows() != table.rows() || (table.rows() > 0 && cells.width() != table.width())) {
    finding("the kept text does not fit the table");
  }
  for (std::size_t i = 0; i < table.rows(); ++i) {
    for (std::size_t k = 0; k < table.width(); ++k) {
      const auto again = varscreen::explain::cell_number(cells.at(i, k), layout.decimal_comma);
      const double value = table.values[i * table.width() + k];
      if (!again || std::bit_cast<std::uint64_t>(*again) != std::bit_cast<std::uint64_t>(value)) {
        finding("kept text '" + std::string(cells.at(i, k)) + "' does not read back as its value");
      }
    }
  }
}

void any_bytes(std::uint8_t choice, std::string_view text) {
  TableLayout layout = layout_of(choice);
  vary_by_length(layout, text.size());
  std::vector<std::string> notices;
  const auto input = varscreen::explain::memory_input(text);
  const std::int64_t lines = lines_in(text);
  try {
    const Table table = read_table(*input, "in.csv", layout, small_limits(), notices);
    if (table.values.size() != table.rows() * table.width()) finding("values do not fill the rows");
    if (!table.row_names.empty() && table.row_names.size() != table.rows()) finding("row names do not fit");
    if (table.source_columns.size() != table.width()) finding("source columns do not fit");
    for (const double value : table.values) {
      if (!std::isfinite(value)) finding("a value that is not finite was accepted");
    }
    if (layout.keep_text) kept_text_reads_back(table, layout);
    for (std::size_t i = 0; i < table.rows(); ++i) {
      if (table.row_lines[i] < 1 || table.row_lines[i] > lines) finding("a row's line outside the input");
      if (i > 0 && table.row_lines[i] <= table.row_lines[i - 1]) finding("rows out of the order of lines");
    }
  } catch (const InputError& error) {
    const std::string message = error.what();
    // An encoding's refusal concerns the whole file: no line.
    const bool whole_file = error.line() == 0 && message.rfind("UTF-16: ", 0) == 0;
    if (!whole_file && (error.line() < 1 || error.line() > lines)) {
      finding("refusal at line " + std::to_string(error.line()) + " of " + std::to_string(lines) + ": " +
              message);
    }
    if (message.empty()) finding("an empty refusal");
    for (const char c : message) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7f) finding("a control character in the refusal: " + message);
    }
  }
}

// varscreen's reader on one value: nothing when it refuses it.
bool clusdat_value(const std::string& cell, double& value) {
  const std::string text = "1 1 1\n" + cell + "\n";
  varscreen::ListReader reader(text, varscreen::kInputUnit, "CLUSDAT");
  try {
    const varscreen::Header header = reader.read_header();
    reader.read_matrix(header, one_value);
  } catch (const varscreen::IoError&) {
    return false;
  }
  value = one_value(1, 1);
  return true;
}

void numbers(std::string_view bytes) {
  constexpr std::string_view kAlphabet = "0123456789.eE-+naifINF0123456789";
  std::vector<std::string> cells(1);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0xF0 && !cells.back().empty()) {
      cells.emplace_back();
    } else {
      cells.back().push_back(kAlphabet[byte % kAlphabet.size()]);
    }
  }
  // Two columns under a header; a cell left over is dropped.
  std::string text = "a,b\n";
  for (std::size_t k = 0; k + 1 < cells.size(); k += 2) text += cells[k] + "," + cells[k + 1] + "\n";
  TableLayout layout;
  layout.header = Choice::Yes;
  std::vector<std::string> notices;
  const auto input = varscreen::explain::memory_input(text);
  Table table;
  try {
    table = read_table(*input, "in.csv", layout, small_limits(), notices);
  } catch (const InputError&) {
    return;
  }
  // A column of empty cells only is left out: the others keep their place
  // in the file.
  for (std::size_t i = 0; i < table.rows(); ++i) {
    for (std::size_t j = 0; j < table.width(); ++j) {
      const auto column = static_cast<std::size_t>(table.source_columns[j] - 1);
      const std::string& cell = cells[2 * i + column];
      double expected = 0.0;
      if (!clusdat_value(cell, expected)) finding("'" + cell + "' is a number in a table only");
      if (std::bit_cast<std::uint64_t>(expected) != std::bit_cast<std::uint64_t>(table.value(i, j))) {
        finding("'" + cell + "' reads to other bits in a table than in CLUSDAT");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 128U) != 0) {
    numbers(rest);
  } else {
    any_bytes(data[0], rest);
  }
  return 0;
}

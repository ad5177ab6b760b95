#include "explain/input/table_reader.hpp"

#include <csv.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <variant>

#include "explain/input/column_selection.hpp"
#include "explain/input/data_set.hpp"
#include "explain/input/decoded_input.hpp"
#include "explain/input/line_feeder.hpp"
#include "explain/input/printable.hpp"
#include "explain/input/row_cells.hpp"
#include "explain/input/table_cell.hpp"
#include "explain/input/unquoted_line.hpp"

namespace varscreen::explain {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The parser is fed at most this much at a time, so that a cell's length
// is checked while it grows, not after the parser has buffered all of it.
constexpr std::size_t kPieceSize = 4096;
constexpr std::size_t kLookAhead = 65536;
constexpr std::size_t kMissingShown = 5;
// A column of distinct whole numbers increasing down at least this many
// rows is taken for an identifier; fewer rows say too little.
constexpr std::size_t kLeastIdentifierRows = 10;

// Blanks around a cell, except the separator itself.
extern "C" int blank_or_tab(unsigned char c) {
  return c == ' ' || c == '\t' ? 1 : 0;
}
extern "C" int blank_only(unsigned char c) {
  return c == ' ' ? 1 : 0;
}

// The line ends within a cell's text: LF, CR LF, or a lone CR, as the
// input is cut into lines.
std::int64_t line_breaks(std::string_view text) {
  std::int64_t breaks = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') ++breaks;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) ++breaks;
  }
  return breaks;
}

std::string count_of(std::size_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::vector<double> numbers_of(const std::vector<std::string>& words) {
  std::vector<double> numbers;
  for (const std::string& word : words) {
    if (const auto number = cell_number(word)) numbers.push_back(*number);
  }
  return numbers;
}

// "lines 4, 9, 12, ..." for the first few of `lines`.
std::string lines_list(const std::vector<std::int64_t>& lines) {
  constexpr std::size_t kShown = 5;
  std::string text = lines.size() == 1 ? "line " : "lines ";
  for (std::size_t i = 0; i < lines.size() && i < kShown; ++i)
    text.append(i > 0 ? ", " : "").append(std::to_string(lines[i]));
  if (lines.size() > kShown) text += ", ...";
  return text;
}

// A column name that says it numbers or names the rows: R's "X" and
// "...1", pandas' "Unnamed: 0" and "index", and "id" (any case).
bool index_name(std::string_view name) {
  std::string lower;
  for (const char c : name) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return lower == "id" || lower == "index" || lower == "unnamed: 0" || lower == "x" || lower == "...1" ||
         lower == "row" || lower == "rownames";
}

// A name that says the column identifies something ("id", "subject_id",
// "Patient ID"): an identifier, not a measurement. ("x", R's name for a
// written index, is also a common variable's name: not one of them.)
bool identifier_name(std::string_view name) {
  std::string lower;
  for (const char c : name) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (lower == "id" || lower == "index" || lower == "unnamed: 0" || lower == "...1" || lower == "rownames")
    return true;
  const auto ends = [&](std::string_view tail) {
    return lower.size() > tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
  };
  return ends("_id") || ends(" id") || ends(".id");
}

bool all_whole(const std::vector<Cell>& cells) {
  return std::all_of(cells.begin(), cells.end(), [](const Cell& c) {
    return c.kind == CellKind::Number && c.value == std::floor(c.value);
  });
}

// Owns the parser's buffers.
class CsvParser {
 public:
  CsvParser(Separator separator, char other) {
    const unsigned char options = CSV_STRICT | CSV_STRICT_FINI | CSV_EMPTY_IS_NULL;
    if (csv_init(&parser_, options) != 0) throw std::bad_alloc();
    switch (separator) {
      case Separator::Comma:
        csv_set_delim(&parser_, ',');
        break;
      case Separator::Semicolon:
        csv_set_delim(&parser_, ';');
        break;
      case Separator::Tab:
        csv_set_delim(&parser_, '\t');
        csv_set_space_func(&parser_, blank_only);
        break;
      case Separator::Blanks:
        csv_set_delim(&parser_, ' ');
        csv_set_space_func(&parser_, blank_or_tab);
        break;
      case Separator::Other:
        csv_set_delim(&parser_, static_cast<unsigned char>(other));
        break;
    }
  }
  ~CsvParser() { csv_free(&parser_); }
  CsvParser(const CsvParser&) = delete;
  CsvParser& operator=(const CsvParser&) = delete;
  csv_parser* get() { return &parser_; }
  // The length of the cell being read.
  std::size_t open_cell_length() const { return parser_.entry_pos; }
  // Whether the parser is between rows, nothing of a row begun (its state
  // ROW_NOT_BEGUN, 0): only then may a whole line be cut without it.
  bool at_row_start() const { return parser_.pstate == 0 && parser_.entry_pos == 0; }

 private:
  csv_parser parser_{};
};

// What the parser's callbacks build. The callbacks are called from C code,
// so they never throw: the first failure is kept and thrown afterwards.
class TableBuilder {
 public:
  TableBuilder(const std::string& file, const TableLayout& layout, const TableLimits& limits,
               Separator separator, std::vector<std::string>& notices)
      : file_(file), layout_(layout), limits_(limits), separator_(separator), notices_(notices) {}

  std::int64_t line = 1;  // the line being fed to the parser

  bool failed() const { return failure_.has_value(); }

  void start_at(std::int64_t first_line) {
    line = first_line;
    next_row_line_ = first_line;
  }

  void fail(std::int64_t at, const std::string& message) {
    if (!failure_) failure_.emplace(file_, at, message);
  }

  // The part of a message that locates the cell being read in its row.
  std::string open_cell() const { return describe_column(cells_.size()); }

  // Checks the cell and the row being read against the limits while they
  // grow.
  void check_open_cell(std::size_t length) {
    if (failed()) return;
    const std::size_t cap = cell_cap(cells_.size());
    if (length > cap) {
      fail(line, open_cell() + ": a cell of more than " + std::to_string(cap) + " bytes");
    } else if (row_bytes_ + length > limits_.row_length) {
      fail(row_start(), "a row of more than " + std::to_string(limits_.row_length) + " bytes");
    }
  }

  // A borrowed cell stays where it is until its row is taken.
  void on_field(const char* text, std::size_t length, bool borrowed) {
    if (failed()) return;
    // Runs of blanks separate one cell: the empty cells between them are
    // not cells.
    if (text == nullptr && separator_ == Separator::Blanks) return;
    const std::string_view cell = text == nullptr ? std::string_view() : std::string_view(text, length);
    check_open_cell(cell.size());
    if (failed()) return;
    // A cell is handed over where it ends: on the line being fed, less the
    // line ends it holds itself.
    if (cells_.empty()) row_line_ = line - line_breaks(cell);
    if (static_cast<std::int64_t>(cells_.size()) >= limits_.columns) {
      fail(row_line_, "a row of more than " + std::to_string(limits_.columns) + " cells");
      return;
    }
    row_bytes_ += cell.size();
    if (borrowed) {
      cells_.push_borrowed(cell);
    } else {
      cells_.push_back(cell);
    }
  }

  void on_row() {
    next_row_line_ = line + 1;
    if (failed()) return;
    if (!cells_.empty()) take_row();
    cells_.clear();
    row_bytes_ = 0;
  }

  void parse_error(int error) {
    fail(line, open_cell() + ": " +
                   (error == CSV_EPARSE ? "a quote inside an unquoted cell, or text after a closing quote"
                                        : std::string(csv_strerror(error))));
  }

  void unclosed_quote() {
    fail(cells_.empty() ? next_row_line_ : row_line_,
         open_cell() + ": a quoted cell is not closed by the end of the file");
  }

  Table finish();

 private:
  std::int64_t row_start() const { return cells_.empty() ? line : row_line_; }

  std::size_t cell_cap(std::size_t index) const {
    if (!settled_) return limits_.text_length;
    if (row_names_ && index == 0) return limits_.name_length;
    const std::int32_t kept = index < kept_index_.size() ? kept_index_[index] : -1;
    if (kept >= 0 && !layout_.skip_text) return limits_.number_length;
    return limits_.text_length;
  }

  // "column 3 (name)", numbered as the user numbers the columns: the
  // row-name column is not counted.
  std::string describe_column(std::size_t index) const {
    if (!settled_) {
      // The header's names, before the first data row tells whether there
      // are row names.
      std::string text = "column " + std::to_string(index + 1);
      if (index < header_.size()) text += " (" + printable(header_[index]) + ")";
      return text;
    }
    if (row_names_ && index == 0) return "the row names' column";
    const std::size_t number = index + (row_names_ ? 0 : 1);
    std::string text = "column " + std::to_string(number);
    if (number <= names_.size()) text += " (" + printable(names_[number - 1]) + ")";
    return text;
  }

  void take_row() {
    if (empty_row()) {
      empty_rows_.push_back(row_line_);
      return;
    }
    if (!first_seen_) {
      first_row();
    } else if (!settled_) {
      settle(cells_.size(), row_line_);
      if (!failed()) data_row();
    } else {
      data_row();
    }
  }

  std::vector<Cell> read_cells() const {
    std::vector<Cell> read;
    for (std::size_t i = 0; i < cells_.size(); ++i) read.push_back(cell_of(cells_[i]));
    return read;
  }

  // A cell read as the layout says: --na-values, then --thousands, then
  // the usual reading.
  Cell cell_of(std::string_view text) const {
    for (const std::string& word : layout_.na_values) {
      if (text == word) return {CellKind::Missing, 0.0};
    }
    Cell cell = layout_.thousands != 0 && text.find(layout_.thousands) != std::string_view::npos
                    ? read_cell(without_thousands(text), layout_.decimal_comma)
                    : read_cell(text, layout_.decimal_comma);
    if (cell.kind == CellKind::Number && !na_numbers_.empty() &&
        std::find(na_numbers_.begin(), na_numbers_.end(), cell.value) != na_numbers_.end()) {
      return {CellKind::Missing, 0.0};
    }
    return cell;
  }

  std::string without_thousands(std::string_view text) const {
    std::string plain;
    for (const char c : text) {
      if (c != layout_.thousands) plain.push_back(c);
    }
    return plain;
  }

  // Whether every cell of the row being read is empty: a spreadsheet's
  // blank row (";;;;"), which holds no data.
  bool empty_row() const {
    if (cells_.size() < 2) return false;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
      if (!cells_[i].empty()) return false;
    }
    return true;
  }

  void first_row() {
    first_seen_ = true;
    first_line_ = row_line_;
    first_cells_ = read_cells();
    bool header = layout_.header == Choice::Yes;
    if (layout_.header == Choice::Guess) {
      header = std::any_of(first_cells_.begin(), first_cells_.end(),
                           [](const Cell& c) { return c.kind == CellKind::Text; });
      if (!header) header = numbered_header();
    }
    if (header) {
      header_ = cells_.copy();
      return;
    }
    settle(cells_.size(), row_line_);
    if (!failed()) data_row();
  }

  // Whether the first row, all numbers, names the columns all the same: a
  // first cell left empty above a column of row names (pandas' to_csv of a
  // frame with numbered columns: ",0,1,2"), or the numbers 0, 1, 2, ...
  // in order (pandas' default names, with index=False). Said in a notice.
  bool numbered_header() {
    const std::size_t size = first_cells_.size();
    if (size < 2) return false;
    const bool empty_corner = cells_[0].empty();
    const std::size_t from = empty_corner ? 1 : 0;
    bool numbered = true;
    bool filled = true;
    for (std::size_t i = from; i < size; ++i) {
      filled = filled && first_cells_[i].kind == CellKind::Number;
      numbered = numbered && first_cells_[i].kind == CellKind::Number &&
                 first_cells_[i].value == static_cast<double>(i - from);
    }
    const std::string line = "line " + std::to_string(first_line_);
    if (empty_corner && filled) {
      numbered_header_ = true;
      notices_.push_back(line + " is read as the columns' names, numbers under an empty first cell (as " +
                         "pandas writes a frame with its row index); --no-header reads it as data");
      return true;
    }
    if (numbered && size - from >= 2) {
      numbered_header_ = true;
      notices_.push_back(line + " is read as the columns' names, as it holds 0, 1, 2, ... in order (the " +
                         "names pandas gives the columns); --no-header reads it as data");
      return true;
    }
    return false;
  }

  // When the header was guessed, says so if the second row makes the guess
  // doubtful.
  void check_header_guess() {
    if (layout_.header != Choice::Guess || rows_seen_ != 1 || numbered_header_) return;
    const std::vector<Cell> second = read_cells();
    const bool second_text =
        std::any_of(second.begin(), second.end(), [](const Cell& c) { return c.kind == CellKind::Text; });
    const std::string first = "line " + std::to_string(first_line_);
    if (has_header_) {
      const auto numbers = std::count_if(first_cells_.begin(), first_cells_.end(),
                                         [](const Cell& c) { return c.kind == CellKind::Number; });
      if (numbers > 0 && !second_text) {
        notices_.push_back(first + " is read as the columns' names, though " +
                           count_of(static_cast<std::size_t>(numbers), "of its cells is a number",
                                    "of its cells are numbers") +
                           "; --no-header reads it as data");
      }
    } else if (second_text) {
      notices_.push_back(first + " is read as data, as its cells are numbers, though line " +
                         std::to_string(row_line_) + " holds text; --header reads it as the columns' names");
    } else if (all_whole(first_cells_) && !all_whole(second)) {
      notices_.push_back(first + " is read as data, as its cells are numbers (whole numbers above " +
                         "fractions); if they name the columns (years, say), --header reads them as names");
    }
  }

  // Fixes the columns once the width of the data rows is known.
  void settle(std::size_t width, std::int64_t at) {
    settled_ = true;
    width_ = width;
    has_header_ = !header_.empty();
    const std::size_t named = header_.size();
    if (layout_.row_names == Choice::Guess) {
      row_names_ = has_header_ && (named + 1 == width || (named == width && header_.front().empty()));
      if (row_names_) {
        notices_.push_back(
            std::string("the first column is read as the rows' names, not screened (the header ") +
            (named + 1 == width ? "is one cell short of the rows" : "leaves its first cell empty") +
            "); --no-row-names screens it");
      }
    } else {
      row_names_ = layout_.row_names == Choice::Yes;
    }
    if (row_names_ && width < 2) {
      fail(at, "a row of " + std::to_string(width) + " cell: no column is left beside the row names");
      return;
    }
    const std::size_t columns = width - (row_names_ ? 1 : 0);
    if (has_header_) {
      if (named != width && !(row_names_ && named + 1 == width)) {
        fail(at, "a row of " + count_of(width, "cell", "cells") + "; the header (line " +
                     std::to_string(first_line_) + ") has " + std::to_string(named) +
                     bad_width_hint(width, named));
        return;
      }
      // The header's first cell names the row names' column, if it is there.
      const std::size_t skipped = named == width && row_names_ ? 1 : 0;
      for (std::size_t j = 0; j < columns; ++j) {
        const std::string& name = header_[j + skipped];
        if (name.size() > limits_.name_length) {
          fail(first_line_, "column " + std::to_string(j + 1) + ": a name of more than " +
                                std::to_string(limits_.name_length) + " bytes");
          return;
        }
        // An empty name keeps the column's number.
        names_.push_back(name.empty() ? std::to_string(j + 1) : name);
      }
    } else {
      names_ = numbered_names(static_cast<std::int32_t>(columns));
    }
    auto selection = select_columns(names_, layout_.columns, layout_.drop);
    if (const auto* refusal = std::get_if<std::string>(&selection)) {
      fail(first_line_, *refusal);
      return;
    }
    kept_ = std::get<std::vector<std::int32_t>>(std::move(selection));
    if (static_cast<std::int64_t>(kept_.size()) > limits_.kept_columns) {
      fail(first_line_, count_of(kept_.size(), "column", "columns") + " to read; at most " +
                            std::to_string(limits_.kept_columns) +
                            " can be: choose them with --columns or --drop");
      return;
    }
    kept_index_.assign(width, -1);
    for (std::size_t k = 0; k < kept_.size(); ++k) {
      kept_index_[static_cast<std::size_t>(kept_[k]) + (row_names_ ? 1 : 0)] = static_cast<std::int32_t>(k);
    }
    text_seen_.assign(kept_.size(), std::string());
    filled_.assign(kept_.size(), false);
    if (layout_.keep_text) texts_ = CellTexts(kept_.size(), limits_.kept_text);
  }

  // Decimal commas in a table separated by commas make rows too long.
  std::string bad_width_hint(std::size_t cells, std::size_t expected) const {
    if (cells > expected && separator_ == Separator::Comma && !layout_.decimal_comma) {
      return "; if commas are decimal marks here, the cells are separated by something else: try --sep";
    }
    return "";
  }

  std::string text_hint(std::string_view cell) const {
    if (cell.front() == '+' && cell_number(cell.substr(1), layout_.decimal_comma)) {
      return " (write it without the '+')";
    }
    if (!layout_.decimal_comma && cell_number(cell, true)) {
      return "; --decimal-comma reads a comma as the decimal mark";
    }
    // A thousands separator: "55,635.6", "1.234,5" (with a decimal comma),
    // "1 234" or "1'234".
    for (const char mark : {',', '.', ' ', '\''}) {
      if (mark == layout_.thousands || cell.find(mark) == std::string_view::npos) continue;
      std::string plain;
      for (const char c : cell) {
        if (c != mark) plain.push_back(c);
      }
      if (cell_number(plain, layout_.decimal_comma)) {
        return std::string("; --thousands '") + mark + "' reads '" + mark + "' as a thousands separator";
      }
    }
    return "; --skip-text leaves out the columns that hold text";
  }

  void data_row() {
    if (cells_.size() != width_) {
      fail(row_line_, "a row of " + count_of(cells_.size(), "cell", "cells") + "; the rows above have " +
                          std::to_string(width_) + bad_width_hint(cells_.size(), width_));
      return;
    }
    if (static_cast<std::int64_t>(row_lines_.size()) >= limits_.rows) {
      fail(row_line_, "more than " + std::to_string(limits_.rows) + " data rows");
      return;
    }
    if ((row_lines_.size() + 1) * kept_.size() > limits_.cells) {
      fail(row_line_,
           "more than " + std::to_string(limits_.cells) + " numbers to screen (" +
               count_of(kept_.size(), "column", "columns") +
               " in each data row): choose fewer columns with --columns or --drop" +
               (limits_.numbers_option.empty() ? std::string() : ", or raise " + limits_.numbers_option));
      return;
    }
    check_header_guess();
    ++rows_seen_;
    row_lines_.push_back(row_line_);
    if (row_names_) {
      // The first data row is read before the cap of the row names is known.
      if (cells_.front().size() > limits_.name_length) {
        fail(row_line_,
             describe_column(0) + ": a cell of more than " + std::to_string(limits_.name_length) + " bytes");
        return;
      }
      row_name_bytes_ += kNameOverhead + cells_.front().size();
      if (row_name_bytes_ > limits_.name_bytes) {
        fail(row_line_,
             "more than " + std::to_string(limits_.name_bytes) + " bytes of row names" +
                 (limits_.numbers_option.empty() ? std::string()
                                                 : " (8 a number): raise " + limits_.numbers_option));
        return;
      }
      row_names_read_.emplace_back(cells_.front());
    }
    for (std::size_t k = 0; k < kept_.size(); ++k) {
      const std::size_t index = static_cast<std::size_t>(kept_[k]) + (row_names_ ? 1 : 0);
      const std::string_view text = cells_[index];
      const Cell cell = cell_of(text);
      if (!text.empty()) filled_[k] = true;
      double value = cell.value;
      if (cell.kind == CellKind::Missing) value = std::numeric_limits<double>::quiet_NaN();
      if (cell.kind == CellKind::Text) {
        if (!layout_.skip_text) {
          fail(row_line_,
               describe_column(index) + ": '" + printable(text) + "' is not a number" + text_hint(text));
          return;
        }
        if (text_seen_[k].empty()) text_seen_[k] = text;
        value = std::numeric_limits<double>::quiet_NaN();
      }
      values_.push_back(value);
      if (layout_.keep_text && !keep_text(text, cell.kind)) return;
    }
  }

  // Keeps a screened cell's text for --kept; a decimal comma becomes a
  // point, so that a reader with default settings reads the same number.
  bool keep_text(std::string_view text, CellKind kind) {
    const std::size_t comma = text.find(',');
    bool kept = false;
    if (kind == CellKind::Number && layout_.thousands != 0 &&
        text.find(layout_.thousands) != std::string_view::npos) {
      std::string plain = without_thousands(text);
      if (layout_.decimal_comma && plain.find(',') != std::string::npos) plain[plain.find(',')] = '.';
      kept = texts_.push_back(plain);
    } else if (kind == CellKind::Number && layout_.decimal_comma && comma != std::string_view::npos) {
      std::string pointed(text);
      pointed[comma] = '.';
      kept = texts_.push_back(pointed);
    } else {
      kept = texts_.push_back(text);
    }
    if (!kept) {
      fail(row_line_,
           "more than " + std::to_string(limits_.kept_text) +
               " bytes of numbers to keep for --kept: choose fewer columns with --columns or --drop");
    }
    return kept;
  }

  // The header's cells are the names from this one on: 1 when the header
  // names the row names' column too.
  std::size_t header_offset() const { return has_header_ && row_names_ && header_.size() == width_ ? 1 : 0; }

  // The file's own text of the screened columns and rows, for --kept.
  TableText kept_text(const std::vector<bool>& rows, const std::vector<std::size_t>& columns) {
    TableText text;
    texts_.retain(rows, columns);
    text.cells = std::move(texts_);
    if (header_offset() == 1) text.row_names_header = header_.front();
    for (const std::size_t k : columns) {
      text.named.push_back(has_header_ &&
                           !header_[static_cast<std::size_t>(kept_[k]) + header_offset()].empty());
    }
    return text;
  }

  Table build();

  const std::string& file_;
  const TableLayout& layout_;
  const TableLimits& limits_;
  Separator separator_;
  std::vector<std::string>& notices_;
  std::optional<InputError> failure_;

  RowCells cells_;  // of the row being read
  std::size_t row_bytes_ = 0;
  std::int64_t row_line_ = 1;
  std::int64_t next_row_line_ = 1;  // the first line after the last complete row

  bool first_seen_ = false;
  std::int64_t first_line_ = 1;
  std::vector<Cell> first_cells_;
  std::vector<std::string> header_;  // kept until the width of the rows is known
  bool settled_ = false;
  bool has_header_ = false;
  bool row_names_ = false;
  std::size_t width_ = 0;
  std::vector<std::string> names_;        // of the file's columns, row names not counted
  std::vector<std::int32_t> kept_;        // the columns read, from 0
  std::vector<std::int32_t> kept_index_;  // for each cell of a row, its kept column or -1
  std::vector<std::string> text_seen_;    // the first text of each kept column (--skip-text)
  std::vector<bool> filled_;              // whether a kept column has a cell that is not empty
  std::int64_t rows_seen_ = 0;
  bool numbered_header_ = false;          // the header was guessed from numbers
  std::vector<std::int64_t> empty_rows_;  // the lines of blank rows, left out
  std::vector<double> na_numbers_ = numbers_of(layout_.na_values);
  std::vector<std::int64_t> row_lines_;
  std::vector<std::string> row_names_read_;
  // Counted against limits_.name_bytes: each name's text and what a string
  // holds besides.
  static constexpr std::size_t kNameOverhead = 32;
  std::size_t row_name_bytes_ = 0;
  std::vector<double> values_;
  CellTexts texts_;  // of the screened cells, row by row, when the layout keeps them
};

Table TableBuilder::finish() {
  if (!failed() && !first_seen_) fail(1, "no rows: the file is empty");
  if (!failed() && !settled_) settle(header_.size(), first_line_);
  if (failure_) throw InputError(failure_->file(), failure_->line(), failure_->what());
  return build();
}

Table TableBuilder::build() {
  Table table;
  table.first_line = first_line_;
  table.last_line = std::max<std::int64_t>(1, line);
  // The columns that hold text are left out (--skip-text), and named.
  std::vector<std::size_t> columns;
  std::string left_out;
  std::size_t text_columns = 0;
  for (std::size_t k = 0; k < kept_.size(); ++k) {
    const std::string& name = names_[static_cast<std::size_t>(kept_[k])];
    if (!text_seen_[k].empty()) {
      left_out +=
          (text_columns++ == 0 ? "" : ", ") + printable(name) + " ('" + printable(text_seen_[k], 20) + "')";
      continue;
    }
    columns.push_back(k);
  }
  if (text_columns > 0) {
    notices_.push_back("left out " + count_of(text_columns, "column that holds", "columns that hold") +
                       " text: " + left_out);
  }
  if (!empty_rows_.empty()) {
    notices_.push_back("left out " + count_of(empty_rows_.size(), "empty row", "empty rows") + " (" +
                       lines_list(empty_rows_) + ")");
  }
  const std::size_t stride = kept_.size();
  const std::size_t rows = row_lines_.size();
  const auto column_values = [&](std::size_t k) {
    std::vector<double> column(rows);
    for (std::size_t i = 0; i < rows; ++i) column[i] = values_[i * stride + k];
    return column;
  };
  // Columns of nothing but empty cells (a spreadsheet's trailing
  // separators, "a;b;c;;") hold no data: left out, not refused. (A column
  // of NA or NaN says that its values are missing: refused as such.)
  std::string empty_named;
  std::size_t empty_columns = 0;
  for (auto k = columns.begin(); rows > 0 && k != columns.end();) {
    if (filled_[*k]) {
      ++k;
      continue;
    }
    empty_named += (empty_columns++ == 0 ? "" : ", ") +
                   describe_column(static_cast<std::size_t>(kept_[*k]) + (row_names_ ? 1 : 0));
    k = columns.erase(k);
  }
  if (empty_columns > 0) {
    notices_.push_back("left out " + count_of(empty_columns, "empty column", "empty columns") +
                       " (every cell empty): " + empty_named);
  }
  // A first column named as an index ("id", "X", "Unnamed: 0") that holds
  // the row numbers 0..n-1 or 1..n names the rows: R's and pandas' written
  // row index.
  std::vector<std::string> index_names;
  if (layout_.row_names == Choice::Guess && !row_names_ && has_header_ && !columns.empty() &&
      kept_[columns.front()] == 0 && rows > 0 && index_name(names_[0])) {
    const std::vector<double> column = column_values(columns.front());
    const double start = column.front();
    bool numbered = start == 0.0 || start == 1.0;
    for (std::size_t i = 0; i < rows && numbered; ++i) numbered = column[i] == start + static_cast<double>(i);
    if (numbered) {
      for (const double v : column) index_names.push_back(std::to_string(static_cast<std::int64_t>(v)));
      notices_.push_back("column 1 (" + printable(names_[0]) + ") holds the row numbers " +
                         std::to_string(static_cast<std::int64_t>(start)) + " to " +
                         std::to_string(static_cast<std::int64_t>(column.back())) +
                         " and is read as the rows' names, not screened; --no-row-names screens it");
      columns.erase(columns.begin());
    }
  }
  // Any other column that looks like an identifier is screened, but said.
  for (const std::size_t k : columns) {
    const std::string& name = names_[static_cast<std::size_t>(kept_[k])];
    const std::vector<double> column = column_values(k);
    bool increasing = rows >= kLeastIdentifierRows;
    for (std::size_t i = 0; i < rows && increasing; ++i) {
      increasing = column[i] == std::floor(column[i]) && (i == 0 || column[i] > column[i - 1]);
    }
    if (!increasing && !identifier_name(name)) continue;
    table.warnings.push_back(
        describe_column(static_cast<std::size_t>(kept_[k]) + (row_names_ ? 1 : 0)) +
        " looks like an identifier (" +
        (increasing ? std::string("distinct whole numbers increasing down the rows") : "by its name") +
        "), not a measurement, yet it is screened as a variable; --drop " + printable(name) +
        " leaves it out");
  }

  for (const std::size_t k : columns) {
    table.names.push_back(names_[static_cast<std::size_t>(kept_[k])]);
    table.source_columns.push_back(kept_[k] + 1);
  }

  // Missing values: refused, with the first few located, or their rows
  // left out.
  std::size_t missing = 0;
  std::size_t incomplete_rows = 0;
  std::string located;
  std::vector<bool> complete(row_lines_.size(), true);
  for (std::size_t i = 0; i < row_lines_.size(); ++i) {
    for (const std::size_t k : columns) {
      if (!std::isnan(values_[i * stride + k])) continue;
      if (missing < kMissingShown) {
        located += (missing == 0 ? "" : "; ") + std::string("line ") + std::to_string(row_lines_[i]) + ", " +
                   describe_column(static_cast<std::size_t>(kept_[k]) + (row_names_ ? 1 : 0));
      }
      ++missing;
      complete[i] = false;
    }
    if (!complete[i]) ++incomplete_rows;
  }
  if (missing > 0 && !layout_.drop_incomplete) {
    const std::int64_t first = row_lines_[static_cast<std::size_t>(
        std::find(complete.begin(), complete.end(), false) - complete.begin())];
    throw InputError(file_, first,
                     count_of(missing, "missing value", "missing values") +
                         " (empty, NA, NaN or infinite cells) in " +
                         count_of(incomplete_rows, "row", "rows") + ": " + located +
                         (missing > kMissingShown ? "; ..." : "") +
                         "; --drop-incomplete leaves out the rows that hold one");
  }
  std::vector<std::int64_t> incomplete_lines;
  for (std::size_t i = 0; i < row_lines_.size(); ++i) {
    if (!complete[i]) incomplete_lines.push_back(row_lines_[i]);
  }
  if (incomplete_rows == 0 && columns.size() == stride) {
    // Every row and every column read is screened: the values are already
    // in place, and a copy of them would be the largest one of the reading.
    table.row_lines = std::move(row_lines_);
    table.row_names = std::move(row_names_read_);
    table.values = std::move(values_);
  } else {
    table.values.reserve((row_lines_.size() - incomplete_rows) * columns.size());
    for (std::size_t i = 0; i < row_lines_.size(); ++i) {
      if (!complete[i]) continue;
      table.row_lines.push_back(row_lines_[i]);
      if (row_names_) table.row_names.push_back(std::move(row_names_read_[i]));
      if (!index_names.empty()) table.row_names.push_back(std::move(index_names[i]));
      for (const std::size_t k : columns) table.values.push_back(values_[i * stride + k]);
    }
  }
  if (layout_.keep_text) {
    table.text = kept_text(complete, columns);
    if (!index_names.empty()) table.text.row_names_header = names_[0];
  }
  if (incomplete_rows > 0) {
    notices_.push_back("left out " + count_of(incomplete_rows, "row", "rows") + " with missing values (" +
                       count_of(missing, "cell", "cells") + ", " + lines_list(incomplete_lines) + "); " +
                       count_of(table.rows(), "row remains", "rows remain"));
  }
  return table;
}

extern "C" void table_field_callback(void* text, std::size_t length, void* builder) {
  static_cast<TableBuilder*>(builder)->on_field(static_cast<const char*>(text), length, false);
}

// A line cut in place: its cells stay in the line feeder's buffer, which
// holds the whole line until the row is taken at its end.
extern "C" void borrowed_field_callback(void* text, std::size_t length, void* builder) {
  static_cast<TableBuilder*>(builder)->on_field(static_cast<const char*>(text), length, true);
}

extern "C" void table_row_callback(int /*terminator*/, void* builder) {
  static_cast<TableBuilder*>(builder)->on_row();
}

// Skips the byte-order mark, the lines before the header and the '#' that
// starts numpy's header line; returns the number of lines skipped.
std::int64_t skip_prelude(LineFeeder& feeder, const TableLayout& layout) {
  if (feeder.look_ahead(kByteOrderMark.size()) == kByteOrderMark) feeder.take(kByteOrderMark.size());
  std::int64_t skipped = 0;
  while (skipped < layout.skip_lines) {
    const auto piece = feeder.next(kPieceSize);
    if (!piece) break;
    if (piece->ends_line) ++skipped;
  }
  if (layout.header == Choice::No) return skipped;
  const std::string_view start = feeder.look_ahead(kPieceSize);
  if (!start.empty() && start.front() == '#') {
    const std::size_t text = start.find_first_not_of(" \t", 1);
    feeder.take(text == std::string_view::npos ? start.size() : text);
  }
  return skipped;
}

}  // namespace

Table read_table(InputStream& input, const std::string& file, const TableLayout& layout,
                 const TableLimits& limits, std::vector<std::string>& notices) {
  const std::unique_ptr<InputStream> decoded = decoded_input(input, file, layout.encoding, notices);
  LineFeeder feeder(*decoded);
  const std::int64_t first_line = 1 + skip_prelude(feeder, layout);
  const Separator separator =
      layout.separator ? *layout.separator : detect_separator(feeder.look_ahead(kLookAhead));
  if (separator == Separator::Comma && layout.decimal_comma) {
    throw InputError(file, first_line,
                     "--decimal-comma needs cells separated by something else than commas ("
                     "semicolons, tabs or blanks); the cells here are separated by commas");
  }

  TableBuilder builder(file, layout, limits, separator, notices);
  builder.start_at(first_line);
  CsvParser parser(separator, layout.other_separator);
  // Commas and semicolons leave the parser its default blanks, which
  // split_unquoted_line follows; tabs and blanks give it blanks of its own.
  const bool cut_unquoted =
      separator == Separator::Comma || separator == Separator::Semicolon || separator == Separator::Other;
  const char delimiter = separator == Separator::Semicolon ? ';'
                         : separator == Separator::Other   ? layout.other_separator
                                                           : ',';
  bool line_ended = false;
  while (!builder.failed()) {
    const auto piece = feeder.next(kPieceSize);
    if (!piece) break;
    line_ended = piece->ends_line;
    if (cut_unquoted && parser.at_row_start() && is_unquoted_line(piece->bytes, delimiter)) {
      split_unquoted_line(piece->bytes, delimiter, borrowed_field_callback, table_row_callback, &builder);
    } else {
      const std::size_t taken = csv_parse(parser.get(), piece->bytes.data(), piece->bytes.size(),
                                          table_field_callback, table_row_callback, &builder);
      if (taken != piece->bytes.size()) builder.parse_error(csv_error(parser.get()));
    }
    builder.check_open_cell(parser.open_cell_length());
    if (piece->ends_line && !builder.failed()) ++builder.line;
  }
  if (!builder.failed()) {
    // The line after the last line end has nothing on it: the last line
    // read is the one before.
    if (line_ended && builder.line > 1) --builder.line;
    if (csv_fini(parser.get(), table_field_callback, table_row_callback, &builder) != 0) {
      builder.unclosed_quote();
    }
  }
  return builder.finish();
}

}  // namespace varscreen::explain

#include "explain/csv_input.hpp"

#include <csv.h>

#include <algorithm>
#include <charconv>
#include <new>
#include <optional>
#include <system_error>
#include <vector>

#include "core/capacities.hpp"
#include "explain/limits.hpp"
#include "explain/printable.hpp"

namespace varscreen::explain {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The line ends within a field's text: LF, CR LF, or a lone CR, as the
// bytes are cut into lines below.
std::int64_t line_breaks(std::string_view text) {
  std::int64_t breaks = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') ++breaks;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) ++breaks;
  }
  return breaks;
}

// The length of the line that starts at `from`, its line end included.
std::size_t line_length(std::string_view bytes, std::size_t from) {
  const std::size_t end = bytes.find_first_of("\r\n", from);
  if (end == std::string_view::npos) return bytes.size() - from;
  if (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') return end + 2 - from;
  return end + 1 - from;
}

// What the parser's callbacks build. The callbacks are called from C code,
// so they never throw: the first failure is kept and thrown afterwards.
struct CsvReading {
  CsvReading(const std::string& file_name, const CsvOptions& csv_options)
      : file(file_name), options(csv_options) {}

  const std::string& file;
  const CsvOptions& options;
  DataSet data;
  std::int64_t line = 1;           // the line being fed to the parser
  std::int64_t row_line = 0;       // the line the current row starts on
  std::int64_t next_row_line = 1;  // the first line after the last complete row
  std::vector<std::string> cells;  // of the current row
  bool first_row_seen = false;
  std::int32_t columns = 0;
  std::int32_t data_rows = 0;
  std::optional<InputError> failure;

  void fail(std::int64_t at, const std::string& message) {
    if (!failure) failure.emplace(file, at, message);
  }

  void on_field(std::string_view text) {
    if (failure) return;
    // A field is handed over where it ends: on the line being fed, less the
    // line ends it holds itself.
    if (cells.empty()) row_line = line - line_breaks(text);
    cells.emplace_back(text);
  }

  void on_row() {
    next_row_line = line + 1;
    if (failure) return;
    if (!first_row_seen) {
      first_row(row_line);
    } else {
      data_row(row_line);
    }
    cells.clear();
  }

  void first_row(std::int64_t at) {
    first_row_seen = true;
    columns = static_cast<std::int32_t>(cells.size());
    if (columns > kMaxVariables) {
      fail(at, std::to_string(columns) + " columns; from 1 to " + std::to_string(kMaxVariables) +
                   " variables are allowed");
      return;
    }
    data.header.nvar = columns;
    data.names = numbered_names(columns);
    bool names = false;
    if (options.header == CsvHeader::Detect) {
      for (const std::string& cell : cells) names = names || !parse_cell(cell);
    }
    if (names) {
      for (std::int32_t j = 0; j < columns; ++j) {
        const std::size_t at_j = static_cast<std::size_t>(j);
        // An empty name (a column of row labels, often) keeps its number.
        if (!cells[at_j].empty()) data.names[at_j] = cells[at_j];
      }
    } else {
      data_row(at);
    }
  }

  void data_row(std::int64_t at) {
    if (static_cast<std::int32_t>(cells.size()) != columns) {
      fail(at, "a row of " + std::to_string(cells.size()) + " cells; the first row has " +
                   std::to_string(columns));
      return;
    }
    if (data_rows == kMaxInputObjects) {
      fail(at, "more than " + std::to_string(kMaxInputObjects) + " data rows; from 2 to " +
                   std::to_string(kMaxInputObjects) + " objects are allowed");
      return;
    }
    ++data_rows;
    for (std::int32_t j = 1; j <= columns; ++j) {
      const std::string& cell = cells[static_cast<std::size_t>(j - 1)];
      const std::string column =
          "column " + std::to_string(j) + " (" + printable(data.names[static_cast<std::size_t>(j - 1)]) + ")";
      if (cell.empty()) {
        fail(at, column + " is empty; every data cell must be a number");
        return;
      }
      const std::optional<double> value = parse_cell(cell);
      if (!value) {
        std::string message = column + ": '" + printable(cell) + "' is not a number";
        if (cell.front() == '+') message += " (write it without the '+')";
        fail(at, message);
        return;
      }
      (*data.values)(data_rows, j) = *value;
    }
  }
};

extern "C" void csv_field_callback(void* text, std::size_t length, void* reading) {
  const char* begin = text == nullptr ? "" : static_cast<const char*>(text);
  static_cast<CsvReading*>(reading)->on_field(std::string_view(begin, length));
}

extern "C" void csv_row_callback(int /*terminator*/, void* reading) {
  static_cast<CsvReading*>(reading)->on_row();
}

// Owns the parser's buffers.
class CsvParser {
 public:
  CsvParser() {
    if (csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI) != 0) throw std::bad_alloc();
  }
  ~CsvParser() { csv_free(&parser_); }
  CsvParser(const CsvParser&) = delete;
  CsvParser& operator=(const CsvParser&) = delete;
  csv_parser* get() { return &parser_; }

 private:
  csv_parser parser_{};
};

}  // namespace

std::optional<double> parse_cell(std::string_view cell) {
  double value = 0.0;
  const char* const end = cell.data() + cell.size();
  const auto [stop, error] = std::from_chars(cell.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

DataSet read_csv(const std::string& file, std::string_view bytes, const CsvOptions& options) {
  CsvReading reading(file, options);
  reading.data.file = file;
  reading.data.values = std::make_unique<InputMatrix>();
  reading.data.header.ncl = options.clusters;
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());

  CsvParser parser;
  // Fed a line at a time, so that every row ends where a piece ends and the
  // line of each field is known.
  for (std::size_t at = 0; at < bytes.size() && !reading.failure; ++reading.line) {
    const std::size_t length = line_length(bytes, at);
    const std::size_t taken =
        csv_parse(parser.get(), bytes.data() + at, length, csv_field_callback, csv_row_callback, &reading);
    if (taken != length && !reading.failure) {
      const int error = csv_error(parser.get());
      reading.fail(reading.line, error == CSV_EPARSE
                                     ? "a quote inside an unquoted field, or text after a closing quote"
                                     : csv_strerror(error));
    }
    at += length;
  }
  if (!reading.failure) {
    --reading.line;  // the last line fed
    if (csv_fini(parser.get(), csv_field_callback, csv_row_callback, &reading) != 0 && !reading.failure) {
      reading.fail(reading.next_row_line, "a quoted field is not closed by the end of the file");
    }
  }
  if (reading.failure) {
    const InputError& failure = *reading.failure;
    throw InputError(failure.file(), failure.line(), failure.what());
  }

  const std::int64_t last_line = std::max<std::int64_t>(1, reading.line);
  if (!reading.first_row_seen) throw InputError(file, 1, "no rows: the file is empty");
  reading.data.header.nobj = reading.data_rows;
  if (const auto refusal = size_refusal(reading.data.header, "data rows")) {
    throw InputError(file, last_line, *refusal);
  }
  return std::move(reading.data);
}

}  // namespace varscreen::explain

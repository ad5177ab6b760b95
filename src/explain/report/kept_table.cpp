/*
 * Renders the selected variables' input columns as CSV. The columns are found first and sorted,
 * and an empty set ends the work before the header. Header and rows then gather in one buffer,
 * passed to the caller's `write` at line ends once it is large enough. The string version runs the
 * same path with an appending `write`.
 */
#include "explain/report/kept_table.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace varscreen::explain {

namespace {

constexpr std::size_t kPieceSize = 65536;

bool needs_quotes(std::string_view field) {
  // front() and back() below are undefined on an empty field, so it leaves here, unquoted.
  if (field.empty()) return false;
  if (field.find_first_of(",\"\r\n") != std::string_view::npos) return true;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  return blank(field.front()) || blank(field.back()) || field.front() == '#';
}

void append_field(std::string& line, std::string_view field) {
  if (!needs_quotes(field)) {
    line.append(field);
    return;
  }
  line.push_back('"');
  for (const char c : field) {
    // A quote inside the field is doubled: a"b becomes "a""b".
    if (c == '"') line.push_back('"');
    line.push_back(c);
  }
  line.push_back('"');
}

// The columns of the variables selected beyond chance, in the input's
// order.
std::vector<std::size_t> kept_columns(const Explanation& explanation) {
  std::vector<std::size_t> columns;
  // `selected` holds positions among the screened variables, and `variables` maps them to input
  // columns: with variables {0, 2, 5}, selected {2, 1} gives 5, 2, sorted to 2, 5.
  for (const std::int64_t position : explanation.result.selected) {
    columns.push_back(
        static_cast<std::size_t>(explanation.result.variables[static_cast<std::size_t>(position)]));
  }
  std::sort(columns.begin(), columns.end());
  return columns;
}

}  // namespace

void write_kept_table(const Explanation& explanation, const TableText& text,
                      const std::function<void(std::string_view)>& write) {
  const std::vector<std::size_t> columns = kept_columns(explanation);
  if (columns.empty()) return;
  const bool row_names = !explanation.row_names.empty();
  std::string piece;
  const auto end_line = [&] {
    piece.push_back('\n');
    // Tested after whole lines, so no row is split and a piece may exceed kPieceSize. The buffer
    // is reused, so `write` must not keep the view.
    if (piece.size() >= kPieceSize) {
      write(piece);
      piece.clear();
    }
  };

  if (row_names) {
    append_field(piece, text.row_names_header);
    piece.push_back(',');
  }
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const std::size_t column = columns[c];
    if (c > 0) piece.push_back(',');
    const bool named = column < text.named.size() && text.named[column];
    append_field(piece, named ? explanation.names[column] : "V" + explanation.names[column]);
  }
  end_line();

  for (std::size_t row = 0; row < text.cells.rows(); ++row) {
    if (row_names) {
      append_field(piece, explanation.row_names[row]);
      piece.push_back(',');
    }
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (c > 0) piece.push_back(',');
      append_field(piece, text.cells.at(row, columns[c]));
    }
    end_line();
  }
  // The rest, unless the last line has just emptied the buffer.
  if (!piece.empty()) write(piece);
}

std::string kept_table(const Explanation& explanation, const TableText& text) {
  std::string table;
  write_kept_table(explanation, text, [&](std::string_view piece) { table.append(piece); });
  return table;
}

}  // namespace varscreen::explain

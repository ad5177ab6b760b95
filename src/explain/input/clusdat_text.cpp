/*
 * Formats each number of a data set in turn as text and appends it to a table's cells, ending in
 * an InputError as soon as the cells refuse one.
 */
#include "explain/input/clusdat_text.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

#include "explain/input/table_layout.hpp"

namespace varscreen::explain {

namespace {

// The result may point into `buffer`, so it holds only until the next call with that buffer. The
// shortest form of a double takes at most 24 characters, which is why to_chars has room enough in
// 32.
std::string_view shortest_text(double value, char (&buffer)[32]) {
  if (std::isnan(value)) return "NA";
  if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return {buffer, static_cast<std::size_t>(result.ptr - buffer)};
}

}  // namespace

TableText clusdat_text(const DataSet& data) {
  const TableLimits limits;
  TableText text;
  text.cells = CellTexts(static_cast<std::size_t>(data.header.nvar), limits.kept_text);
  char buffer[32];
  for (const double value : data.values) {
    if (!text.cells.push_back(shortest_text(value, buffer))) {
      throw InputError(
          data.file, 0,
          "more than " + std::to_string(limits.kept_text) + " bytes of numbers to keep for --kept");
    }
  }
  return text;
}

}  // namespace varscreen::explain

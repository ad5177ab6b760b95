/*
 * Bridges the table reader and the screening: one number budget is turned into reading limits, the
 * table is read within them, and its contents are moved into a data set once its sizes are
 * accepted.
 */
#include "explain/input/table_data_set.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "explain/input/limits.hpp"
#include "explain/input/table_reader.hpp"
#include "varscreen/screener.hpp"

namespace varscreen::explain {

DataSet table_data_set(const std::string& file, Table table, int clusters) {
  // Taken before the moves below, since width() counts the names and would give 0 once they are
  // gone.
  const auto columns = static_cast<std::int32_t>(table.width());
  DataSet data;
  data.file = file;
  data.header.nobj = static_cast<std::int32_t>(table.rows());
  data.header.nvar = columns;
  data.header.ncl = clusters;
  if (const auto refusal = size_refusal(data.header, "data rows")) {
    throw InputError(file, table.last_line, *refusal);
  }
  data.values = std::move(table.values);
  data.names = std::move(table.names);
  data.row_names = std::move(table.row_names);
  data.text = std::move(table.text);
  data.warnings = std::move(table.warnings);
  return data;
}

TableLimits table_limits(std::size_t max_numbers) {
  TableLimits limits;
  // The library's row limit is capped at the largest int32 first, so the narrowing cast cannot
  // change it.
  limits.rows = static_cast<std::int32_t>(std::min<std::size_t>(
      varscreen::limits().max_rows, static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
  limits.cells = max_numbers;
  // 24 bytes a number: room for the shortest form of any double.
  limits.kept_text = max_numbers * 24;
  // A budget of 1000 numbers allows 8000 bytes of row names, as much as the doubles themselves
  // take.
  limits.name_bytes = max_numbers * sizeof(double);
  limits.numbers_option = "--max-numbers";
  return limits;
}

DataSet read_table_data_set(InputStream& input, const std::string& file, const TableLayout& layout,
                            int clusters, std::size_t max_numbers, std::vector<std::string>& notices) {
  const TableLimits limits = table_limits(max_numbers);
  return table_data_set(file, read_table(input, file, layout, limits, notices), clusters);
}

}  // namespace varscreen::explain

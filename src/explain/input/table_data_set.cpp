#include "explain/input/table_data_set.hpp"

#include "core/capacities.hpp"
#include "explain/input/limits.hpp"
#include "explain/input/table_reader.hpp"

namespace varscreen::explain {

DataSet table_data_set(const std::string& file, Table table, int clusters) {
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

DataSet read_table_data_set(InputStream& input, const std::string& file, const TableLayout& layout,
                            int clusters, std::vector<std::string>& notices) {
  TableLimits limits;
  limits.rows = kMaxInputObjects;
  return table_data_set(file, read_table(input, file, layout, limits, notices), clusters);
}

}  // namespace varscreen::explain

#pragma once
// A table as varscreen-explain screens it: within the screening's sizes.

#include <string>
#include <vector>

#include "explain/input/data_set.hpp"
#include "explain/input/input_stream.hpp"
#include "explain/input/table.hpp"
#include "explain/input/table_layout.hpp"

namespace varscreen::explain {

// The data set of `table` (read from `file`), with `clusters` clusters;
// throws InputError when its sizes are not screened (see size_refusal).
DataSet table_data_set(const std::string& file, Table table, int clusters);

// The limits a table is read within: as many rows as the screening library
// takes, and at most `max_numbers` numbers (and the text and row names
// that they bound).
TableLimits table_limits(std::size_t max_numbers);

// Reads `input` as a table (see read_table) and makes its data set.
DataSet read_table_data_set(InputStream& input, const std::string& file, const TableLayout& layout,
                            int clusters, std::size_t max_numbers, std::vector<std::string>& notices);

}  // namespace varscreen::explain

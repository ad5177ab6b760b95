#pragma once
// The text of a CLUSDAT data set's numbers, for writing its kept variables
// as a table.

#include "explain/input/data_set.hpp"
#include "explain/input/table_text.hpp"

namespace varscreen::explain {

// Each value of `data` in the shortest form that reads back as the same
// double: CLUSDAT's own forms (repeat counts, null values, "1.5d0",
// "1.5+3") are read by no other program. A NaN is written NA and an
// infinity Inf or -Inf, as R writes them. No variable is named. Throws
// InputError (without a line) when the text passes the cap of a table's
// kept text.
TableText clusdat_text(const DataSet& data);

}  // namespace varscreen::explain

#pragma once
// A table's own text beside its numbers, for writing the kept variables
// back as the file has them: the header's cells and the text of every
// screened number.

#include <string>
#include <vector>

#include "explain/input/cell_texts.hpp"

namespace varscreen::explain {

struct TableText {
  std::string row_names_header;  // the header's cell above the row names, or empty
  std::vector<bool> named;       // per screened column: whether the header gives it a name
  CellTexts cells;               // per screened row, the text of each screened column
};

}  // namespace varscreen::explain

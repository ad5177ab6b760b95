#pragma once
// The screening library's warnings said in this program's terms: a
// variable by its column number (from 1) and its name, the program's own
// option for every row as a working object.

#include <string>
#include <vector>

#include "varscreen/results.hpp"

namespace varscreen::explain {

// `names` holds one name per input column; a column named only by its
// number is shown by the number alone.
std::string warning_text(const Warning& warning, const std::vector<std::string>& names);

}  // namespace varscreen::explain

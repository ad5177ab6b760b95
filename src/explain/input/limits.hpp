#pragma once
// The sizes varscreen-explain screens a table at: at least 2 rows, and the
// rows, variables and clusters the screening library takes (its own
// checks, in its words). How many numbers a table may hold is --max-numbers'
// bound, kept while it is read.

#include <optional>
#include <string>

#include "core/workspace.hpp"

namespace varscreen::explain {

// Why a data set of these sizes is refused, naming the limit it breaks, or
// nothing. `objects_word` names what counts as an object in the input
// ("objects" in a header, "data rows" in a CSV file).
std::optional<std::string> size_refusal(const Header& header, const std::string& objects_word);

}  // namespace varscreen::explain

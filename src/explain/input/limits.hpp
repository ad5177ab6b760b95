#pragma once
// The sizes varscreen-explain screens a table at: varscreen's objects and
// clusters, and from one variable (a data set without variables has
// nothing to show) to as many as the screening library takes.

#include <optional>
#include <string>

#include "core/workspace.hpp"

namespace varscreen::explain {

// Why a data set of these sizes is refused, naming the limit it breaks, or
// nothing. `objects_word` names what counts as an object in the input
// ("objects" in a header, "data rows" in a CSV file).
std::optional<std::string> size_refusal(const Header& header, const std::string& objects_word);

}  // namespace varscreen::explain

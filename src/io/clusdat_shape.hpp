#pragma once
// The shape check of a data set in the input file's form: the header's
// counts against the fixed capacities, before any table is filled.

#include <optional>
#include <string>

#include "core/workspace.hpp"

namespace varscreen {

// How many variables a caller accepts. The batch program takes a header of
// 0 or fewer variables (nothing is clustered; the report is the time line
// alone); a caller with nothing to show for it asks for at least one.
enum class VariableCount { Any, AtLeastOne };

// Why a header is refused, or nothing when it is accepted: at least 2 and
// at most 10000 objects, at most 20 variables, and 1 to 20 clusters. The
// refusal of too few variables comes after all the others, so that a
// header the batch program refuses is refused in the same words.
std::optional<std::string> header_refusal(const Header& header, VariableCount variables = VariableCount::Any);

}  // namespace varscreen

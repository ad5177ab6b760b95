#pragma once
#include "core/workspace.hpp"

namespace varscreen {

// Adjusted Rand index of part1 against part2 over nsub objects, into rindex.
void randx(Workspace& ws);

}  // namespace varscreen

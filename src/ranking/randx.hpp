#pragma once
#include "run/workspace.hpp"

namespace varscreen {

// Adjusted Rand index of part1 against part2 over nsub objects, into rindex.
void randx(Workspace& ws);

namespace reference {
// The straight count over all pairs: the reference randx() must match bit
// for bit.
void randx(Workspace& ws);
}  // namespace reference

}  // namespace varscreen

#pragma once
#include "run/workspace.hpp"

namespace varscreen {

// Ward agglomeration of the working objects on cdata into
// L = min(ncl, nsub - 1) clusters; writes their centroids into rows 1..L
// of cent, numbered by smallest member object.
void ward(Workspace& ws);

namespace reference {
// The straight full-scan agglomeration: the reference ward() must match
// bit for bit.
void ward(Workspace& ws);
}  // namespace reference

}  // namespace varscreen

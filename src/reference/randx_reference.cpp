// The straight adjusted Rand index: every pair of objects counted once.

#include <algorithm>
#include <cstdint>

#include "ranking/rand_index.hpp"
#include "reference/routines.hpp"

namespace varscreen {

// nsub beyond the capacity of part1 and part2 is taken as 500, a negative
// one as 0 (the driver never passes either).
void reference::randx(Workspace& ws) {
  const int nsub = std::clamp(ws.nsub, 0, kMaxWorkingObjects);
  std::int32_t nboth = 0;
  std::int32_t nfirst = 0;
  std::int32_t nsecond = 0;
  std::int32_t nneither = 0;
  for (int i = 1; i <= nsub - 1; ++i) {
    for (int j = i + 1; j <= nsub; ++j) {
      const bool same1 = ws.part1(i) == ws.part1(j);
      const bool same2 = ws.part2(i) == ws.part2(j);
      if (same1 && same2) {
        ++nboth;
      } else if (same1) {
        ++nfirst;
      } else if (same2) {
        ++nsecond;
      } else {
        ++nneither;
      }
    }
  }
  const std::int32_t npairs = nsub * (nsub - 1) / 2;
  ws.rindex = adjusted_rand_index(nboth, nfirst, nsecond, nneither, npairs);
}

}  // namespace varscreen

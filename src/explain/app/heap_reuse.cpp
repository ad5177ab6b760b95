#include "explain/app/heap_reuse.hpp"

#include <cstdlib>  // defines __GLIBC__ under glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace varscreen::explain {

void keep_freed_memory_for_reuse() {
#if defined(__GLIBC__)
  // Allocations below this come from the heap and are reused there.
  constexpr int kMappedFrom = 8 << 20;
  // The heap keeps up to this much free memory at its top.
  constexpr int kKeptFree = 64 << 20;
  (void)mallopt(M_MMAP_THRESHOLD, kMappedFrom);
  (void)mallopt(M_TRIM_THRESHOLD, kKeptFree);
#endif
}

}  // namespace varscreen::explain

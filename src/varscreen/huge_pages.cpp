#include "varscreen/huge_pages.hpp"

#include <sys/mman.h>

namespace varscreen {

void advise_huge_pages(void* begin, std::size_t size) {
#ifdef MADV_HUGEPAGE
  // The answer does not matter: a refusal leaves ordinary pages.
  (void)::madvise(begin, size, MADV_HUGEPAGE);
#else
  (void)begin;
  (void)size;
#endif
}

}  // namespace varscreen

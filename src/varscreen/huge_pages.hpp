#pragma once
// The run's tables (about 2 MB) in one region that the kernel may back
// with a single huge page: the first write to them then costs one page
// fault instead of one for every 4 KiB page that the run reaches.

#include <cstddef>

namespace varscreen {

// The huge page size of x86-64 and of AArch64 with 4 KiB pages.
inline constexpr std::size_t kHugePageSize = std::size_t{2} * 1024 * 1024;

// Asks for huge pages on [begin, begin + size), which should start on a
// kHugePageSize boundary and span whole huge pages. Where the kernel has
// no huge pages, or refuses, nothing changes: the pages stay ordinary ones
// and the run is the same.
void advise_huge_pages(void* begin, std::size_t size);

}  // namespace varscreen

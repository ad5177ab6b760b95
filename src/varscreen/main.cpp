// varscreen: ranks the variables of "CLUSDAT" by how far their one-variable
// cluster structures agree, and writes the ranking to "SOLCLUS".
// The command line is ignored.

#include <cerrno>
#include <cstdio>
#include <new>

#include "core/system_error.hpp"
#include "varscreen/driver.hpp"
#include "varscreen/huge_pages.hpp"

namespace {

// The run's tables alone in whole huge pages: aligned to one, and padded
// to its size, so that the kernel can map the region with huge pages.
struct alignas(varscreen::kHugePageSize) TableRegion {
  varscreen::RunTables tables;
};

}  // namespace

// The region goes in a zero-filled section of its own, ".lbss", which the
// x86-64 linkers place after ".bss". Left in ".bss", its alignment
// moved the whole of ".bss" to a huge page boundary, away from the
// initialised data, and split the C library's own variables around the
// region: every run then paid for two more page tables and a page more
// (measured: 0.12 ms per run of 3 objects, 0.13-0.18 ms for large runs).
// GCC marks ".lbss" zero-filled on x86-64 only, Clang only through its
// pragma; elsewhere the region stays in ".bss".
#if defined(__x86_64__) && defined(__clang__)
#pragma clang section bss = ".lbss"
#define VARSCREEN_TABLE_SECTION
#elif defined(__x86_64__) && defined(__GNUC__)
#define VARSCREEN_TABLE_SECTION __attribute__((section(".lbss")))
#else
#define VARSCREEN_TABLE_SECTION
#endif

int main() {
  // The run's tables: constant-initialised to zeros, so they sit in the
  // zero-filled part of the program's static storage and cost no page
  // until the run writes it (see RunTables); with huge pages, the first
  // write (the input's first read) costs one fault for the whole region.
  VARSCREEN_TABLE_SECTION static constinit TableRegion region;
  varscreen::advise_huge_pages(&region, sizeof region);
  try {
    return varscreen::run(region.tables);
  } catch (const std::bad_alloc&) {
    // No allocation here: memory has just run out.
    varscreen::ErrorTextBuffer buffer;
    (void)std::fprintf(stderr, "Operating system error: %s\nMemory allocation failed\n",
                       varscreen::system_error_text(ENOMEM, buffer));
    return 1;
  }
}

#if defined(__x86_64__) && defined(__clang__)
#pragma clang section bss = ""
#endif

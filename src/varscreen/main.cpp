// varscreen: ranks the variables of "CLUSDAT" by how far their one-variable
// cluster structures agree, and writes the ranking to "SOLCLUS".
// The command line is ignored, but for --help and --version, which print a
// short text and touch no file.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/system_error.hpp"
#include "varscreen/driver.hpp"
#include "varscreen/huge_pages.hpp"

#ifndef VARSCREEN_VERSION
#define VARSCREEN_VERSION "unknown"
#endif

namespace {

constexpr const char* kUsage =
    "Usage: varscreen\n"
    "Screens the variables of a data set for a cluster analysis. varscreen takes no arguments:\n"
    "it reads the data set from the file CLUSDAT in the current folder and writes the ranking of\n"
    "the variables to the file SOLCLUS there. See the manual page, varscreen(1), for CLUSDAT's\n"
    "layout; varscreen-explain shows the same results as a summary, JSON or a picture report.\n";

// Whether the first argument asks for the usage or the version, which are
// then printed. Any other command line is ignored, as it always was.
bool answered_first_argument(int argc, char** argv) {
  if (argc < 2) return false;
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    (void)std::fputs(kUsage, stdout);
    return true;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    (void)std::fputs("varscreen " VARSCREEN_VERSION "\n", stdout);
    return true;
  }
  return false;
}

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

int main(int argc, char** argv) {
  // A look at the arguments before anything else: a plain run pays one
  // comparison.
  if (answered_first_argument(argc, argv)) return std::fflush(stdout) == 0 ? 0 : 1;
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

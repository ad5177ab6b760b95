#pragma once
// The C library's heap set up for a batch of data sets of about the same
// size, screened one after another.

namespace varscreen::explain {

// Keeps memory freed after one data set for the next one: by default the
// heap is handed back to the system whenever its free top passes 128 KB,
// and an allocation of that size is mapped afresh, so that every data set
// paid for growing the heap and for the page faults of its fresh pages
// (about a tenth of the time of a small data set). Allocations of many MB
// are still mapped and unmapped on their own. Does nothing outside glibc.
void keep_freed_memory_for_reuse();

}  // namespace varscreen::explain

#pragma once
// The run driver: one whole run in the current working directory, from
// opening the two files to the time line.

#include <array>
#include <cstdint>

#include "core/workspace.hpp"
#include "io/byte_source.hpp"
#include "io/clusdat_load.hpp"
#include "io/diagnostics.hpp"
#include "run/screening.hpp"
#include "varscreen/huge_pages.hpp"

namespace varscreen {

// Every table of a run, about 2 MB; nothing else is allocated while the
// data are clustered. The program keeps one in zero-initialised static
// storage, which costs nothing until a run touches it: the kernel hands
// out its pages zeroed as they are first used, so a run pays only for the
// pages its data reach. Runs one after the other may share one (the tests
// do): of all the tables only the input matrix must read as zeros where a
// run does not write it (a read ended early by a slash leaves entries
// alone), and the load of each run clears the rows the run before it may
// have written; a screening writes every other entry it reads.
struct RunTables {
  InputMatrix input;
  std::int32_t input_rows_written = 0;
  ScreeningScratch scratch;
  Screening result;
};

// The input's read buffer: the room that the tables leave in their huge
// page, in whole KiB. The program keeps it there, right after the tables,
// so that a large input costs no page of its own: a 64 KiB buffer on the
// stack took 14 page faults on a full-capacity file, some 0.16 ms on a
// small virtual machine, where the 15 more read calls of a 15 KiB chunk
// cost about 0.02 ms. A short file reads all of it in one call either way.
inline constexpr std::size_t kInputChunkBytes =
    (kHugePageSize - sizeof(RunTables) - ByteSource::buffer_size(0)) / 1024 * 1024;
static_assert(sizeof(RunTables) + ByteSource::buffer_size(0) + 4096 <= kHugePageSize,
              "the tables leave no room for a read buffer in their huge page");
using InputReadBuffer = std::array<char, ByteSource::buffer_size(kInputChunkBytes)>;

// Runs the program on `tables`, reading the input through `input_buffer`,
// and returns its exit status: 0 after a normal run, 2 after a failed open,
// read or write (the diagnostic is on standard error). Runs one after the
// other may share the buffer: a run reads nothing in it that it has not
// written.
int run(RunTables& tables, InputReadBuffer& input_buffer);

// A failed load as the program reports it: the statement that failed, on
// the input unit.
IoError load_diagnostic(const LoadFailure& failure);

}  // namespace varscreen

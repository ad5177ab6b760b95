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

// The input's read buffer, one chunk of the reader. The program keeps it
// on its stack, not among the tables (they fill their huge page all but a
// few KiB): a short file then writes one page of it, where a buffer from
// the heap costs the heap's growth and shrinking and a page at each end.
using InputReadBuffer = std::array<char, ByteSource::buffer_size(ByteSource::kChunkSize)>;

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

#pragma once
// The run driver: one whole run in the current working directory, from
// opening the two files to the time line.

#include <cstdint>

#include "core/workspace.hpp"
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
// have written; a screening writes every other entry it reads, so its
// scratch may hold any bytes when it starts.
struct RunTables {
  InputMatrix input;
  std::int32_t input_rows_written = 0;
  ScreeningScratch scratch;
  Screening result;
};

// Runs the program on `tables` and returns its exit status: 0 after a
// normal run, 2 after a failed open, read or write (the diagnostic is on
// standard error).
int run(RunTables& tables);

// A failed load as the program reports it: the statement that failed, on
// the input unit.
IoError load_diagnostic(const LoadFailure& failure);

}  // namespace varscreen

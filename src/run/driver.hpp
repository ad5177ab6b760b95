#pragma once
// The run driver: one whole run in the current working directory, from
// opening the two files to the time line.

namespace varscreen {

// Runs the program and returns its exit status: 0 after a normal run, 2
// after a failed open, read or write (the diagnostic is on standard error).
int run();

}  // namespace varscreen

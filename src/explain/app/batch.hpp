#pragma once
// A run of varscreen-explain over every input of the command line.

#include "explain/app/options.hpp"

namespace varscreen::explain {

// Screens every input (options.jobs at once), writes the asked outputs in
// input order and reports each failed input on standard error, the others
// going on. Returns the exit status: 0 when every input was screened and
// every output written, 1 otherwise.
int run_batch(const Options& options);

}  // namespace varscreen::explain

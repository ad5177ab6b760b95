#pragma once
// The run driver: one whole run in the current working directory, from
// opening the two files to the time line.

#include <optional>
#include <string>

#include "run/workspace.hpp"

namespace varscreen {

// Runs the program and returns its exit status: 0 after a normal run, 2
// after a failed open, read or write (the diagnostic is on standard error).
int run();

// Why a header is refused, or nothing when it is accepted: at least 2 and
// at most 10000 objects, at most 20 variables (0 or fewer: nothing is
// clustered), and 1 to 20 clusters.
std::optional<std::string> header_refusal(const Workspace& ws);

// The computing routines a run calls. The program uses the fast ones; the
// straight ones are the reference they match bit for bit, kept for tests
// and benchmarks of whole runs.
struct Routines {
  void (*ward)(Workspace&);
  void (*kmeans)(Workspace&);
  void (*randx)(Workspace&);
};
extern const Routines kFastRoutines;
extern const Routines kReferenceRoutines;

// Clusters the working objects on each variable alone (ward, then kmeans)
// and keeps the labels in ebest(., l).
void cluster_variables(Workspace& ws, DriverTables& tables, const Routines& routines = kFastRoutines);

// Compares every pair of variables' partitions with randx and fills both
// halves of rmat.
void compare_partitions(Workspace& ws, DriverTables& tables, const Routines& routines = kFastRoutines);

}  // namespace varscreen

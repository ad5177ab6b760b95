#pragma once
// The clustering workspace: the one record through which the driver and
// the routines ward, kmeans and randx exchange every input and result.
// Fields are in their documented order; all start at zero.

#include <cstdint>

#include "run/capacities.hpp"
#include "run/tables.hpp"

namespace varscreen {

struct Workspace {
  std::int32_t nobj = 0;                                    // objects in the input file
  std::int32_t nvar = 0;                                    // variables
  std::int32_t ncl = 0;                                     // clusters requested
  Table1<std::int32_t, kMaxWorkingObjects> lab;             // label 1..ncl per working object
  Table2<double, kMaxWorkingObjects, kMaxVariables> cdata;  // masked data (object, variable)
  Table2<double, kMaxClusters, kMaxVariables> cent;         // centroids (cluster, variable)
  double rindex = 0.0;                                      // adjusted Rand index of part1, part2
  Table1<std::int32_t, kMaxWorkingObjects> part1;           // first partition for randx
  Table1<std::int32_t, kMaxWorkingObjects> part2;           // second partition for randx
  std::int32_t nsub = 0;                                    // working objects: nobj up to 500, else 100
};

// The driver's own tables, alive for the whole run.
struct DriverTables {
  Table2<double, kMaxInputObjects, kMaxVariables> a1;             // the data as read (object, variable)
  Table2<double, kMaxWorkingObjects, kMaxVariables> x;            // working objects, unmasked
  Table2<std::int32_t, kMaxWorkingObjects, kMaxVariables> ebest;  // final label (object, variable)
  Table1<double, kMaxVariables> w;                                // weight of each variable in a pass
  Table2<double, kMaxVariables, kMaxVariables> rmat;              // pairwise agreement
};

}  // namespace varscreen

#pragma once
// The clustering workspace: the one record through which the screening
// steps and the routines ward, kmeans and randx exchange every input and
// result, and the names of the fixed-capacity matrices that pass between
// the layers.

#include <cstdint>

#include "core/capacities.hpp"
#include "core/tables.hpp"

namespace varscreen {

// The three counts at the head of a data set, as read: objects, variables
// and clusters wanted.
struct Header {
  std::int32_t nobj = 0;
  std::int32_t nvar = 0;
  std::int32_t ncl = 0;
};

// The data as read: (object, variable), rows 1..nobj.
using InputMatrix = Table2<double, kMaxInputObjects, kMaxVariables>;
// The objects taken into the clustering, unmasked: (working row, variable).
using WorkingMatrix = Table2<double, kMaxWorkingObjects, kMaxVariables>;
// The input object number (from 1) of each working row.
using WorkingRows = Table1<std::int32_t, kMaxWorkingObjects>;
// Final cluster label of every working row on every variable:
// (working row, variable), labels 1..ncl.
using LabelMatrix = Table2<std::int32_t, kMaxWorkingObjects, kMaxVariables>;
// Adjusted Rand index of every pair of variables' partitions; the diagonal
// is never set.
using AgreementMatrix = Table2<double, kMaxVariables, kMaxVariables>;
// One real per variable (weights, totals, marks).
using VariableVector = Table1<double, kMaxVariables>;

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

}  // namespace varscreen

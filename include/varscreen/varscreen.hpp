#pragma once
// varscreen: which variables of a data set are worth clustering on?
//
// Each variable alone partitions the objects into k clusters (Ward's
// agglomeration for the start, then K-means relocation). Every pair of
// these partitions is compared with the adjusted Rand index; a variable's
// total (TOPRI) is the sum of its agreements with all the others. The
// variables are ranked by total, and the largest drop between consecutive
// totals cuts the ranking into the variables kept and the rest.
//
//   #include <varscreen/varscreen.hpp>
//
//   std::vector<double> values = ...;  // 120 objects x 8 variables, row by row
//   const auto data = varscreen::MatrixView::row_major(values, 8);
//   varscreen::ScreenOptions options;   // the defaults are the method's
//   options.threads = 2;
//   const auto outcome = varscreen::screen(data, 4, options);  // 4 clusters
//   if (!outcome) {
//     std::cerr << outcome.refusal().message << '\n';        // nothing thrown
//     return 1;
//   }
//   for (const varscreen::RankedVariable& v : outcome->ranking)  // best first
//     std::cout << outcome->variables[v.variable] << ' ' << v.total << '\n';
//   for (const varscreen::Warning& w : outcome->warnings) std::cerr << w.message << '\n';
//
// Data. A MatrixView points at the caller's doubles, row-major with a row
// stride or column-major with a column stride (numpy, pandas and R pass
// their arrays without a copy); it is read during the call only. Every
// value must be finite, or drop_incomplete_rows leaves such rows out.
//
// Working objects. The library's default is the method's rule, so that the
// defaults give the batch program's results: all objects of a data set of
// up to 500, otherwise a fixed draw of 100 (the same rows every time, by
// row position), told by a warning. The method drew 100 because its tables
// held 500 objects and its steps compared every pair of objects. The
// doors for data frames (varscreen-explain on a table, the Python and R
// packages) ask for WorkingObjects::all, which clusters every row, up to
// limits().max_working_objects: the clustering engine's capacity, within
// the 2^27 objects whose pair counts the agreements form exactly.
//
// Results. ScreenResult (results.hpp) holds 0-based vectors: the working
// rows, the labels (1..k, an n x p column-major matrix), the p x p
// agreement matrix (NaN on the diagonal and for 0/0), the totals, the
// ranking best first, the kept variables and the largest drop, and the
// warnings (codes with a message) about degenerate data. With the default
// options and at most 20 variables every bit is the batch program's.
//
// Copies, constants and scale. The defaults keep the method. group_copies
// leaves out variables whose values are an affine function of an earlier
// one's (|Pearson r| >= 1 - copy_tolerance on the working objects) and
// lists them in copies; drop_constant_variables leaves out constant ones;
// scale standardises each variable over the working objects (standardise()
// in standardise.hpp) before it is clustered. Warnings name the variables
// whose clusters the relocation's fixed margin decided (small_values,
// margin_decided_objects) and those whose squared distances overflow
// (large_values), so that a door can suggest scale.
//
// Refusals. No call throws. A call that cannot give a result returns a
// Refusal (outcome.hpp) with a code and a message: empty or ragged data,
// fewer than 2 objects, clusters outside 1..20 (a count at or above the
// number of objects is accepted, with a warning), a NaN or infinite value
// ("row 3, column 2", counted from 0), sizes past limits(), cancellation,
// or memory running out.
//
// Threads and cancellation. options.threads spreads the clusterings and
// the agreements over that many threads; the bits are the same on any
// count. Setting *options.cancel to true ends a running call with
// RefusalCode::cancelled.
//
// Repeated and very wide screenings. A Screener (screener.hpp) keeps its
// working tables between calls. For very wide data its three steps run
// apart: cluster() gives the Partitions, agreement_block() any block of
// the agreement matrix (spread the blocks over machines), and
// rank_by_agreement() the totals, ranking and cut from the whole matrix;
// chance_level() then gives the chance level and the selection beyond
// chance, and screen_half() (any half, anywhere) with combine_halves() the
// stability. For long data, cluster() comes in pieces too:
// plan_clustering() (the working objects and the copies), cluster_variable()
// on each variable's working values (anywhere) and partitions_of().
// Together they give the bits of screen(). The agreement matrix is p x p
// doubles: 200 MB at 5,000 variables.

#include "varscreen/matrix_view.hpp"  // IWYU pragma: export
#include "varscreen/options.hpp"      // IWYU pragma: export
#include "varscreen/outcome.hpp"      // IWYU pragma: export
#include "varscreen/results.hpp"      // IWYU pragma: export
#include "varscreen/screener.hpp"     // IWYU pragma: export
#include "varscreen/standardise.hpp"  // IWYU pragma: export

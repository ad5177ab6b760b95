#pragma once
// Screening a data set in memory: the whole method between reading the
// data and writing a report, with no file involved.
//
//   varscreen::Header header{nobj, nvar, ncl};
//   auto input = std::make_unique<varscreen::InputMatrix>();  // input(i, j), from 1
//   ... fill rows 1..nobj, columns 1..nvar ...
//   if (auto why = varscreen::header_refusal(header)) { /* tell the user *why */ }
//   const auto result = varscreen::screen(header, *input);
//   for (int rank = 1; rank <= header.nvar; ++rank)
//     use(result->ranking.order(rank), result->ranking.topri(rank));
//
// Every table is indexed from 1 and has the fixed capacity of the method
// (500 working objects, 20 variables); entries beyond the counts of the
// header and of working_objects are unspecified. The same data always give
// the same bits, on every thread.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "cluster/kernels/ward_scratch.hpp"
#include "core/workspace.hpp"
#include "io/clusdat_shape.hpp"
#include "ranking/ranking.hpp"
#include "sampling/subsample.hpp"

namespace varscreen {

// What a screening gives.
struct Screening {
  // Rows clustered: nobj when it is at most 500, else the 100 drawn.
  std::int32_t working_objects = 0;
  // input_object(i): the input object number (from 1) of working row i,
  // i = 1..working_objects; 1..nobj in order, or the drawn objects in the
  // order drawn.
  WorkingRows input_object;
  // labels(i, l): the final cluster (1..ncl) of working row i in the
  // partition made on variable l alone.
  LabelMatrix labels;
  // agreement(q, r) = agreement(r, q): the adjusted Rand index of the
  // partitions of variables q and r (q != r); NaN for 0/0. The diagonal is
  // not set.
  AgreementMatrix agreement;
  // totals(q): the TOPRI of variable q, the sum of its agreements with
  // every other variable, added in increasing r.
  VariableVector totals;
  // ranking.order(rank) and ranking.topri(rank): the variable at each
  // rank, best first, after the exchange ordering, and its TOPRI.
  Ranking ranking;
  // The largest-gap cut over the ordered totals: kept(v) is 1.0 for a
  // variable the cut keeps and 0.0 otherwise; the kept variables are
  // ranking.order(1..kept_count).
  VariableVector kept;
  std::int32_t kept_count = 0;
};

// The routines a screening calls. The program uses the fast ones; the
// straight ones (a library of their own, for tests and benchmarks) are the
// reference they match bit for bit.
struct Routines {
  void (*ward)(Workspace&, WardScratch&);
  void (*kmeans)(Workspace&);
  void (*randx)(Workspace&);
  // Optional: the labels that ward then kmeans give on the masked data of
  // one variable, computed from that variable's values alone (stride apart,
  // n of them, ncl clusters); called only when every working value is
  // finite, so that the masked columns hold zeros only.
  void (*column)(const double* values, std::ptrdiff_t stride, std::int32_t n, std::int32_t ncl,
                 WardScratch& scratch, std::int32_t* labels) = nullptr;
  // Optional: the indices that randx gives for every pair of the partitions
  // in labels (rows 1..nsub, columns 1..nvar), into both halves of the
  // agreement matrix; false, with nothing written, where it cannot give
  // them (randx then runs pair by pair).
  bool (*pairs)(const LabelMatrix& labels, int nsub, int nvar, AgreementMatrix& agreement) = nullptr;
};
extern const Routines kFastRoutines;

// The working tables of a screening. A caller that screens many data sets
// keeps one and passes it to every call, so that nothing is allocated
// while a screening runs; two calls at once need two.
struct ScreeningScratch {
  Workspace ws;
  WorkingMatrix working;
  SampleState sample;
  WardScratch ward;
};

// Screens rows 1..nobj, columns 1..nvar of `input` into `result`. The
// header must be accepted by header_refusal. Reentrant: calls with
// different scratch and result run at once safely.
void screen(const Header& header, const InputMatrix& input, ScreeningScratch& scratch, Screening& result,
            const Routines& routines = kFastRoutines);

// The same with scratch of its own; the result is on the heap (it is about
// 45 kB).
std::unique_ptr<Screening> screen(const Header& header, const InputMatrix& input);

}  // namespace varscreen

// The steps of a screening, in the order that decides every bit: the
// working objects, one clustering per variable, the comparison of every
// pair of partitions, the totals and their ordering, and the gap cut.

#include "run/screening.hpp"

#include <algorithm>

#include "cluster/kmeans.hpp"
#include "cluster/ward.hpp"
#include "ranking/gap_cut.hpp"
#include "ranking/randx.hpp"

namespace varscreen {

namespace {

// Clusters the working objects on each variable alone (ward, then kmeans)
// and keeps the labels of variable l in labels(., l).
void cluster_variables(ScreeningScratch& scratch, LabelMatrix& labels, const Routines& routines) {
  Workspace& ws = scratch.ws;
  VariableVector weight;
  for (int l = 1; l <= ws.nvar; ++l) {
    ws.cent.fill(0.0);
    for (int j = 1; j <= ws.nvar; ++j) weight(j) = 0.0;
    weight(l) = 1.0;
    // A product, not an overwrite: a negative value of another variable
    // becomes -0.0 and an infinite or NaN one becomes NaN.
    for (int i = 1; i <= ws.nsub; ++i) {
      for (int j = 1; j <= ws.nvar; ++j) ws.cdata(i, j) = scratch.working(i, j) * weight(j);
    }
    routines.ward(ws, scratch.ward);
    routines.kmeans(ws);
    for (int i = 1; i <= ws.nsub; ++i) labels(i, l) = ws.lab(i);
  }
}

// Compares every pair of variables' partitions, the lower-numbered one
// always first, and fills both halves of the agreement matrix.
void compare_partitions(Workspace& ws, const LabelMatrix& labels, AgreementMatrix& agreement,
                        const Routines& routines) {
  for (int q = 1; q <= ws.nvar - 1; ++q) {
    for (int i = 1; i <= ws.nsub; ++i) ws.part1(i) = labels(i, q);
    for (int r = q + 1; r <= ws.nvar; ++r) {
      for (int i = 1; i <= ws.nsub; ++i) ws.part2(i) = labels(i, r);
      routines.randx(ws);
      agreement(q, r) = ws.rindex;
      agreement(r, q) = ws.rindex;
    }
  }
}

}  // namespace

const Routines kFastRoutines{ward, kmeans, randx};

void screen(const Header& header, const InputMatrix& input, ScreeningScratch& scratch, Screening& result,
            const Routines& routines) {
  Workspace& ws = scratch.ws;
  ws.nobj = header.nobj;
  ws.nvar = header.nvar;
  ws.ncl = header.ncl;
  const std::int32_t nvar = std::clamp(header.nvar, 0, kMaxVariables);

  generate_stream(scratch.sample.stream);
  fill_working_matrix(ws, input, scratch.working, result.input_object, scratch.sample);
  result.working_objects = ws.nsub;
  cluster_variables(scratch, result.labels, routines);
  compare_partitions(ws, result.labels, result.agreement, routines);

  rank_variables(nvar, result.agreement, result.ranking);
  for (int rank = 1; rank <= nvar; ++rank)
    result.totals(result.ranking.order(rank)) = result.ranking.topri(rank);
  result.kept_count = cut_at_largest_gap(nvar, result.ranking, result.kept);
}

std::unique_ptr<Screening> screen(const Header& header, const InputMatrix& input) {
  const auto scratch = std::make_unique<ScreeningScratch>();
  auto result = std::make_unique<Screening>();
  screen(header, input, *scratch, *result);
  return result;
}

}  // namespace varscreen

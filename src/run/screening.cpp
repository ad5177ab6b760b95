// The steps of a screening, in the order that decides every bit: the
// working objects, one clustering per variable, the comparison of every
// pair of partitions, the totals and their ordering, and the gap cut.

#include "run/screening.hpp"

#include <algorithm>
#include <cmath>

#include "cluster/engines/column_clustering.hpp"
#include "cluster/engines/kmeans.hpp"
#include "cluster/engines/ward.hpp"
#include "ranking/gap_cut.hpp"
#include "ranking/label_matrix_agreement.hpp"
#include "ranking/randx.hpp"

namespace varscreen {

namespace {

// Whether every working value is finite: masking a variable then leaves
// exact zeros in every other column.
bool all_finite(const Workspace& ws, const WorkingMatrix& working) {
  for (int i = 1; i <= ws.nsub; ++i) {
    for (int j = 1; j <= ws.nvar; ++j) {
      if (!std::isfinite(working(i, j))) return false;
    }
  }
  return true;
}

bool any_nonzero(const Workspace& ws, const WorkingMatrix& working, int l) {
  for (int i = 1; i <= ws.nsub; ++i) {
    if (working(i, l) != 0.0) return true;
  }
  return false;
}

// Clusters the working objects on each variable alone (ward, then kmeans)
// and keeps the labels of variable l in labels(., l). A variable that
// holds some value other than zero, among finite values only, goes to the
// routine for one column, which gives the masked data's labels without
// the other columns' work.
void cluster_variables(ScreeningScratch& scratch, LabelMatrix& labels, const Routines& routines) {
  Workspace& ws = scratch.ws;
  const bool by_column = routines.column != nullptr && ws.nsub >= 2 && ws.nsub <= kMaxWorkingObjects &&
                         ws.nvar >= 1 && ws.nvar <= kMaxVariables && ws.ncl >= 1 && ws.ncl <= kMaxClusters &&
                         all_finite(ws, scratch.working);
  VariableVector weight;
  for (int l = 1; l <= ws.nvar; ++l) {
    if (by_column && any_nonzero(ws, scratch.working, l)) {
      routines.column(&scratch.working(1, l), kMaxVariables, ws.nsub, ws.ncl, scratch.ward, &ws.lab(1));
      for (int i = 1; i <= ws.nsub; ++i) labels(i, l) = ws.lab(i);
      continue;
    }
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
  if (routines.pairs != nullptr && routines.pairs(labels, ws.nsub, ws.nvar, agreement)) return;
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

const Routines kFastRoutines{ward, kmeans, randx, cluster_column, compare_label_columns};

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

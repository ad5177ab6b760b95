#include "run/driver.hpp"

#include <unistd.h>

#include <memory>
#include <string>
#include <type_traits>

#include "cluster/kmeans.hpp"
#include "cluster/ward.hpp"
#include "io/diagnostics.hpp"
#include "io/list_reader.hpp"
#include "io/report_lines.hpp"
#include "io/report_unit.hpp"
#include "io/statements.hpp"
#include "io/unit_open.hpp"
#include "ranking/randx.hpp"
#include "ranking/ranking.hpp"
#include "run/cpu_clock.hpp"
#include "sampling/subsample.hpp"

namespace varscreen {

namespace {

// Every table of a run, zero at start and allocated once, before the run
// begins; nothing else is allocated while the data are clustered.
struct RunState {
  Workspace ws;
  DriverTables tables;
  SampleState sample;
  Ranking ranking;
};
// Restarting a run constructs over the old tables without destroying them.
static_assert(std::is_trivially_destructible_v<RunState>);

// Closes the input file's descriptor when the run ends, however it ends.
class FdGuard {
 public:
  explicit FdGuard(int fd) : fd_(fd) {}
  ~FdGuard() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;

 private:
  int fd_;
};

}  // namespace

const Routines kFastRoutines{ward, kmeans, randx};
const Routines kReferenceRoutines{reference::ward, reference::kmeans, reference::randx};

std::optional<std::string> header_refusal(const Workspace& ws) {
  if (ws.nobj < 2 || ws.nobj > kMaxInputObjects) {
    return "Header gives " + std::to_string(ws.nobj) + " objects; from 2 to " +
           std::to_string(kMaxInputObjects) + " are allowed";
  }
  if (ws.nvar > kMaxVariables) {
    return "Header gives " + std::to_string(ws.nvar) + " variables; at most " +
           std::to_string(kMaxVariables) + " are allowed";
  }
  if (ws.ncl < 1 || ws.ncl > kMaxClusters) {
    return "Header gives " + std::to_string(ws.ncl) + " clusters; from 1 to " + std::to_string(kMaxClusters) +
           " are allowed";
  }
  return std::nullopt;
}

void cluster_variables(Workspace& ws, DriverTables& tables, const Routines& routines) {
  for (int l = 1; l <= ws.nvar; ++l) {
    ws.cent.fill(0.0);
    for (int j = 1; j <= ws.nvar; ++j) tables.w(j) = 0.0;
    tables.w(l) = 1.0;
    // A product, not an overwrite: a negative value of another variable
    // becomes -0.0 and an infinite or NaN one becomes NaN.
    for (int i = 1; i <= ws.nsub; ++i) {
      for (int j = 1; j <= ws.nvar; ++j) ws.cdata(i, j) = tables.x(i, j) * tables.w(j);
    }
    routines.ward(ws);
    routines.kmeans(ws);
    for (int i = 1; i <= ws.nsub; ++i) tables.ebest(i, l) = ws.lab(i);
  }
}

void compare_partitions(Workspace& ws, DriverTables& tables, const Routines& routines) {
  for (int q = 1; q <= ws.nvar - 1; ++q) {
    for (int i = 1; i <= ws.nsub; ++i) ws.part1(i) = tables.ebest(i, q);
    for (int r = q + 1; r <= ws.nvar; ++r) {
      for (int i = 1; i <= ws.nsub; ++i) ws.part2(i) = tables.ebest(i, r);
      routines.randx(ws);
      tables.rmat(q, r) = ws.rindex;
      tables.rmat(r, q) = ws.rindex;
    }
  }
}

int run() {
  // Allocated at the first run and kept: a later run in the same process
  // (the tests, the fuzzers) starts from zeros again without new pages.
  static const auto kept = std::make_unique<RunState>();
  RunState* const state = std::construct_at(kept.get());
  Workspace& ws = state->ws;
  DriverTables& tables = state->tables;

  std::unique_ptr<ReportUnit> report;
  try {
    const OpenedUnit input = open_unit(kInputFileName, kInputUnit, kStmtOpenInput);
    const FdGuard input_guard(input.fd);
    report = std::make_unique<ReportUnit>(kReportFileName);

    ListReader reader(input.fd, input.action, kInputUnit, kInputFileName);
    reader.read_header(ws);
    if (const auto refusal = header_refusal(ws)) {
      throw IoError(kStmtReadHeader, kInputUnit, kInputFileName, *refusal);
    }
    reader.read_matrix(ws, tables.a1);

    const double start = processor_seconds();
    generate_stream(state->sample.rnd);
    fill_working_matrix(ws, tables, state->sample);
    cluster_variables(ws, tables);
    compare_partitions(ws, tables);

    Ranking& ranking = state->ranking;
    rank_variables(ws.nvar, tables.rmat, ranking);
    for (int q = 1; q <= ws.nvar; ++q) {
      report->write_line(ranking_line(q, ranking.order(q), ranking.topri(q)), kStmtWriteRanking);
    }

    const double end = processor_seconds();
    report->write_line(time_line(end - start), kStmtWriteTime);
    report->finish(kStmtWriteTime);
    return 0;
  } catch (const IoError& error) {
    report_diagnostic(error);
    // The held lines are written out at the error exit too.
    if (report) report->close();
    return 2;
  }
}

}  // namespace varscreen

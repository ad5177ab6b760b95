#include "run/driver.hpp"

#include <cstdint>
#include <memory>

#include "io/clusdat_load.hpp"
#include "io/diagnostics.hpp"
#include "io/report_lines.hpp"
#include "io/report_unit.hpp"
#include "io/statements.hpp"
#include "io/unit_open.hpp"
#include "run/cpu_clock.hpp"
#include "run/screening.hpp"

namespace varscreen {

namespace {

// Every table of a run; nothing else is allocated while the data are
// clustered.
struct RunState {
  InputMatrix input;
  ScreeningScratch scratch;
  Screening result;
};

// The process's one copy of the run's tables. It is zero before the first
// run without costing anything: a zero-initialised static lives in pages
// that the kernel hands out zeroed when they are first touched, so a run
// pays only for the pages its data reach. Of all the tables only the input
// matrix must read as zeros where a run does not write it (a read ended
// early by a slash leaves entries alone); a screening writes every other
// entry it reads. So the load of a later run clears just the input rows
// the run before it may have written.
struct KeptTables {
  RunState state;
  std::int32_t input_rows_written = 0;
};

// A failed load in the diagnostic's terms: the statement that failed.
IoError load_error(const LoadFailure& failure) {
  const int statement = failure.stage == LoadStage::Header ? kStmtReadHeader : kStmtReadMatrix;
  return IoError(statement, kInputUnit, kInputFileName, failure.message);
}

}  // namespace

int run() {
  // Kept between runs in one process (the tests, the fuzzers).
  static constinit KeptTables kept;
  RunState* const state = &kept.state;

  std::unique_ptr<ReportUnit> report;
  try {
    // The input's descriptor is closed when the run ends, however it ends.
    const OpenedUnit input = open_unit(kInputFileName, kInputUnit, kStmtOpenInput);
    report = std::make_unique<ReportUnit>(kReportFileName);

    const LoadResult loaded =
        load_clusdat(input.fd.get(), input.action, state->input, kept.input_rows_written);
    if (loaded.failure) throw load_error(*loaded.failure);
    const Header& header = loaded.header;

    const double start = processor_seconds();
    screen(header, state->input, state->scratch, state->result);
    const Ranking& ranking = state->result.ranking;
    for (int rank = 1; rank <= header.nvar; ++rank) {
      report->write_line(ranking_line(rank, ranking.order(rank), ranking.topri(rank)), kStmtWriteRanking);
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

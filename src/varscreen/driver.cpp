#include "varscreen/driver.hpp"

#include <memory>

#include "io/report_lines.hpp"
#include "io/report_unit.hpp"
#include "io/statements.hpp"
#include "io/unit_open.hpp"
#include "varscreen/cpu_clock.hpp"

namespace varscreen {

IoError load_diagnostic(const LoadFailure& failure) {
  const int statement = failure.stage == LoadStage::Header ? kStmtReadHeader : kStmtReadMatrix;
  return IoError(statement, kInputUnit, kInputFileName, failure.message);
}

int run(RunTables& tables, InputReadBuffer& input_buffer) {
  std::unique_ptr<ReportUnit> report;
  try {
    // The input's descriptor is closed when the run ends, however it ends.
    const OpenedUnit input = open_unit(kInputFileName, kInputUnit, kStmtOpenInput);
    report = std::make_unique<ReportUnit>(kReportFileName);

    const LoadResult loaded =
        load_clusdat(input.fd.get(), input_buffer, input.action, tables.input, tables.input_rows_written);
    if (loaded.failure) throw load_diagnostic(*loaded.failure);
    const Header& header = loaded.header;

    const double start = processor_seconds();
    screen(header, tables.input, tables.scratch, tables.result);
    const Ranking& ranking = tables.result.ranking;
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

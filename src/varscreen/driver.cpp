#include "varscreen/driver.hpp"

#include <cstddef>
#include <memory>
#include <span>
#include <type_traits>

#include "io/byte_source.hpp"
#include "io/report_lines.hpp"
#include "io/report_unit.hpp"
#include "io/statements.hpp"
#include "io/unit_open.hpp"
#include "varscreen/cpu_clock.hpp"

namespace varscreen {

namespace {

// The input is read in chunks into the storage of the screening's scratch,
// which no run reads before its screening has written it, and which lies
// idle while the input is read: so a large input costs neither a page of
// its own nor many read calls. (A 64 KiB buffer on the stack took 14 page
// faults on a full-capacity file, some 0.16 ms on a small virtual machine;
// a 15 KiB one beside the tables took 200 more read calls on a 4 MB file,
// some 0.2 ms.) Its bytes are written as bytes of the scratch, which its
// type allows.
static_assert(std::is_trivially_copyable_v<ScreeningScratch>);
constexpr std::size_t kInputChunkBytes =
    (sizeof(ScreeningScratch) - ByteSource::buffer_size(0)) / 4096 * 4096;
static_assert(kInputChunkBytes >= std::size_t{64} * 1024);

std::span<char> input_buffer(RunTables& tables) {
  return {reinterpret_cast<char*>(&tables.scratch), ByteSource::buffer_size(kInputChunkBytes)};
}

}  // namespace

IoError load_diagnostic(const LoadFailure& failure) {
  const int statement = failure.stage == LoadStage::Header ? kStmtReadHeader : kStmtReadMatrix;
  return IoError(statement, kInputUnit, kInputFileName, failure.message);
}

int run(RunTables& tables) {
  std::unique_ptr<ReportUnit> report;
  try {
    // The input's descriptor is closed when the run ends, however it ends.
    const OpenedUnit input = open_unit(kInputFileName, kInputUnit, kStmtOpenInput);
    report = std::make_unique<ReportUnit>(kReportFileName);

    const LoadResult loaded = load_clusdat(input.fd.get(), input_buffer(tables), input.action, tables.input,
                                           tables.input_rows_written);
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
